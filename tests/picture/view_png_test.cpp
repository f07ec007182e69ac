// Saved pictures: the view read back exactly from the PNG's texts, every kind
// of bad file refused with its fault, and saving that never loses the old file.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include <gtest/gtest.h>
#include <zlib.h>

#include "core/version.h"
#include "engine/color_schemes.h"
#include "picture/view_png.h"
#include "support/case_name.h"
#include "support/temp_dir.h"
#include "support/throws.h"

namespace vortelia {
namespace {

namespace fs = std::filesystem;

// A small picture whose bytes differ from pixel to pixel.
struct Pixels {
  std::int32_t Width, Height;
  std::vector<std::uint8_t> Bytes;
  Pixels(std::int32_t width, std::int32_t height) : Width(width), Height(height) {
    // The value wraps modulo 256 in the cast. Bytes follow each other row by row without padding,
    // which is what the row length given by Rows relies on.
    for (std::int32_t i = 0; i < width * height * 3; ++i)
      Bytes.push_back(static_cast<std::uint8_t>(i * 7 + i / 3));
  }
  // This hands out a pointer into Bytes, so the Pixels object must outlive the use of the rows.
  // The second value is the length of a row in bytes, 18 for a width of 6.
  BgrRows Rows() const { return {Bytes.data(), 3 * Width}; }
};

PictureView SampleView(std::int32_t scheme) {
  PictureView view;
  // The four numbers come out as the texts of Xmax, Xmin, Ymax and Ymin, in that order; the test
  // of the texts below shows which is which.
  view.View.Bounds = {0.632845163345337f, -1.1875f, 9.99999974737875E-5f, -0.622384965419769f};
  view.View.Limit = 4096;
  view.View.Scheme = scheme;
  // 6 by 4 is also the size of the Pixels used with this view. A view whose size text differs from
  // the picture is refused with SizeMismatch.
  view.Width = 6;
  view.Height = 4;
  // The state is set only for schemes that use noise, since the view must compare equal after
  // reading and no state is written without noise. The value has its top bit set, so it does not
  // fit a signed 64-bit number and shows that the whole unsigned range survives.
  if (SchemeHasNoise(scheme)) view.NoiseState = 0xFEDCBA9876543210ULL;
  view.Version = Version;
  return view;
}

PictureView Decode(const std::vector<std::uint8_t> &png) {
  // The name serves for error messages; the bytes come from memory and no file is opened.
  return DecodeViewPng(png.data(), png.size(), "x.png");
}

TEST(ViewPng, EveryViewComesBackExactlyWithItsSchemeAndNoise) {
  const Pixels pixels(6, 4);
  for (std::int32_t scheme = 0; scheme < SchemeCount; ++scheme) {
    SCOPED_TRACE(::testing::Message() << "scheme " << scheme);
    const PictureView view = SampleView(scheme);
    EXPECT_EQ(Decode(EncodeViewPng(view, pixels.Rows())), view);
  }
  // Bounds at the ends of the single range, mirrored, and the smallest subnormal.
  PictureView extreme = SampleView(0);
  // Written in the same order as in SampleView, this makes Xmin the largest float and Xmax its
  // negative, so the view is mirrored horizontally.
  extreme.View.Bounds = {-std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::denorm_min(), -0.0f};
  extreme.View.Limit = 32767;
  EXPECT_EQ(Decode(EncodeViewPng(extreme, pixels.Rows())), extreme);
}

TEST(ViewPng, TextsAreTheFieldFormsWithAPointAndTheSchemesName) {
  const ViewTexts texts = TextsOfView(SampleView(3));
  // Returns the first text with the key, or "(none)", so that a missing key shows up as a plain
  // mismatch instead of stopping the test.
  auto text = [&](const char *key) {
    for (const auto &[k, v] : texts)
      if (k == key) return v;
    return std::string("(none)");
  };
  // The bounds are stored as floats but written with up to 15 significant digits. Nine are enough
  // to restore a float exactly, so reading the text back gives the same value.
  EXPECT_EQ(text(view_keys::Xmin), "-1.1875");
  EXPECT_EQ(text(view_keys::Xmax), "0.632845163345337");
  EXPECT_EQ(text(view_keys::Ymin), "-0.622384965419769");
  EXPECT_EQ(text(view_keys::Ymax), "9.99999974737875E-5");
  EXPECT_EQ(text(view_keys::Limit), "4096");
  // The texts are still UTF-8 at this stage; the conversion to Latin-1 is checked on the finished
  // PNG in the tests below.
  EXPECT_EQ(text(view_keys::Scheme), "Bl\u00e5-r\u00f6d");
  EXPECT_EQ(text(view_keys::SchemeIndex), "3");
  EXPECT_EQ(text(view_keys::Size), "6x4");
  // This is 0xFEDCBA9876543210 in decimal, read as unsigned.
  EXPECT_EQ(text(view_keys::NoiseState), "18364758544493064720");
  EXPECT_EQ(text(view_keys::Software), std::string("Vortelia ") + Version);
  EXPECT_EQ(text(view_keys::Version), Version);
  // Scheme 3 has noise and scheme 0 has none, so their lists differ by exactly the noise state.
  EXPECT_EQ(TextsOfView(SampleView(0)).size() + 1, texts.size()) << "no noise state without noise";
}

// ---------------------------------------------------------------- texts in Latin-1

// The PNG's tEXt chunks hold Latin-1: each scheme's name becomes these bytes,
// and a picture that names its scheme only by them is read back as that scheme.
TEST(Latin1Texts, EverySchemeNameIsWrittenInLatin1AndReadBack) {
  // Some literals are split after \xF6 because a hexadecimal escape takes in every hex digit that
  // follows: the d of "d-svart" would become part of the number. Before n or a hyphen no split is
  // needed.
  const std::string expected[SchemeCount] = {"Pastell",
                                             "R\xF6"
                                             "d-svart",
                                             "Bl\xE5-gr\xF6n",
                                             "Bl\xE5-r\xF6"
                                             "d",
                                             "Weirdo"};
  const Pixels pixels(6, 4);
  for (std::int32_t scheme = 0; scheme < SchemeCount; ++scheme) {
    SCOPED_TRACE(::testing::Message() << "scheme " << scheme);
    EXPECT_EQ(Latin1OfUtf8(std::string(SchemeTable[static_cast<std::size_t>(scheme)].Name)),
              expected[scheme]);
    ViewTexts texts = TextsOfView(SampleView(scheme));
    // Without the index the reader has only the name to go by, so the comparison at the end of the
    // loop proves that the Latin-1 name leads back to the right scheme.
    std::erase_if(texts, [](const auto &entry) { return entry.first == view_keys::SchemeIndex; });
    const std::vector<std::uint8_t> png = EncodePngWithTexts(6, 4, pixels.Rows(), texts);
    // A tEXt chunk holds the key, a zero byte and then the text. Adding '\0' as a character keeps
    // that zero in the string, whereas a string literal would end at it.
    const std::string chunk = std::string(view_keys::Scheme) + '\0' + expected[scheme];
    EXPECT_NE(std::string(png.begin(), png.end()).find(chunk), std::string::npos) << "the chunk's bytes";
    EXPECT_EQ(Decode(png), SampleView(scheme));
  }
}

TEST(Latin1Texts, CharactersUpToU00FFAreTheirOwnByte) {
  EXPECT_EQ(Latin1OfUtf8(""), "");
  EXPECT_EQ(Latin1OfUtf8("Xmin -2.5E-7 ~"), "Xmin -2.5E-7 ~");
  // Each of these characters takes two bytes in UTF-8 and one in Latin-1: U+00E4 is C3 A4 before
  // the conversion and E4 after it.
  EXPECT_EQ(Latin1OfUtf8("\u0080\u00a0\u00e4\u00ff"), "\x80\xA0\xE4\xFF");
}

struct RefusedText {
  const char *Name;
  const char *Utf8;
  // The complete message is compared, including the reason and the position or code point.
  const char *Message;
};

class RefusedTexts : public ::testing::TestWithParam<RefusedText> {};

// Nothing is replaced by another letter or dropped: a text that Latin-1 cannot
// hold, or that is no UTF-8, is an error of the family with its reason.
TEST_P(RefusedTexts, AreAnErrorNamingTheFault) {
  const RefusedText &c = GetParam();
  EXPECT_EQ(::vortelia::testing::MessageOf<Exception>([&] { Latin1OfUtf8(c.Utf8); }), c.Message);
}

// Both macros join their arguments by placing string literals side by side, so the arguments must
// be literals themselves. The position counts bytes from 0 and points at the start of the faulty
// sequence: in "Bl\xC3" that is byte 2.
#define MALFORMED(fault, at) "a text for a PNG file is not valid UTF-8: " fault " at byte " at
// The message quotes the refused text in its UTF-8 form and names the first character that Latin-1
// cannot hold.
#define BEYOND(text, point)                                                                                  \
  "the text '" text "' cannot be written to a PNG file: " point " is not a Latin-1 character"

// The first four cases are valid UTF-8 beyond U+00FF, and the rest are malformed. In \xC3\xA5\xA5
// the first two bytes form a whole character, so the stray one is at byte 2. \xC0\xAF,
// \xE0\x80\xAF and \xF0\x80\x80\xAF all spell U+002F, the slash, in more bytes than it needs.
// \xED\xA0\x80 would be U+D800, a surrogate, and \xF4\x90\x80\x80 would be U+110000, one past the
// last code point.
INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedTexts,
    ::testing::Values(
        RefusedText{"JustAboveLatin1", "x\u0100", BEYOND("x\u0100", "U+0100")},
        RefusedText{"OWithDoubleAcute", "Bl\u0151-r\u00f6d", BEYOND("Bl\u0151-r\u00f6d", "U+0151")},
        RefusedText{"ThreeBytes", "10 \u20ac", BEYOND("10 \u20ac", "U+20AC")},
        RefusedText{"FourBytes", "\U0001F600", BEYOND("\U0001F600", "U+1F600")},
        RefusedText{"TruncatedAtTheEnd", "Bl\xC3", MALFORMED("an incomplete sequence", "2")},
        RefusedText{"TruncatedThreeBytes", "\xE2\x82", MALFORMED("an incomplete sequence", "0")},
        RefusedText{"LeadFollowedByALetter",
                    "a\xC3"
                    "b",
                    MALFORMED("an incomplete sequence", "1")},
        RefusedText{"StrayContinuation", "ab\x80", MALFORMED("a stray continuation byte", "2")},
        RefusedText{"ContinuationAfterASequence", "\xC3\xA5\xA5",
                    MALFORMED("a stray continuation byte", "2")},
        RefusedText{"OverlongSlash", "\xC0\xAF", MALFORMED("an overlong form", "0")},
        RefusedText{"OverlongTwoBytesC1", "\xC1\xBF", MALFORMED("an overlong form", "0")},
        RefusedText{"OverlongThreeBytes", "\xE0\x80\xAF", MALFORMED("an overlong form", "0")},
        RefusedText{"OverlongFourBytes", "\xF0\x80\x80\xAF", MALFORMED("an overlong form", "0")},
        RefusedText{"Surrogate", "\xED\xA0\x80", MALFORMED("an encoded surrogate", "0")},
        RefusedText{"BeyondU10FFFF", "\xF4\x90\x80\x80", MALFORMED("a code point beyond U+10FFFF", "0")},
        RefusedText{"Latin1GivenAsUtf8",
                    "R\xF6"
                    "d",
                    MALFORMED("a byte that UTF-8 never uses", "1")},
        RefusedText{"ByteFF", "\xFF", MALFORMED("a byte that UTF-8 never uses", "0")}),
    ::vortelia::testing::ByName());

#undef MALFORMED
#undef BEYOND

// ---------------------------------------------------------------- bad files

// The texts of the sample view with one replaced (an empty value: removed).
ViewTexts With(const char *key, const char *value) {
  ViewTexts texts;
  // Scheme 3 is used because it has noise, so there is a noise state text for the cases below to
  // replace. A key that no text has leaves the list as it was.
  for (auto [k, v] : TextsOfView(SampleView(3))) {
    if (k == key) {
      if (*value == '\0') continue;
      v = value;
    }
    texts.emplace_back(k, v);
  }
  return texts;
}

std::vector<std::uint8_t> PngWith(const ViewTexts &texts) {
  const Pixels pixels(6, 4);
  return EncodePngWithTexts(6, 4, pixels.Rows(), texts);
}

// No text has the key given here, so the sample's texts go in unchanged. The cases that damage
// bytes start from this PNG.
std::vector<std::uint8_t> Valid() { return PngWith(With("", "")); }

// The offset of a chunk's type in a PNG.
std::size_t ChunkAt(const std::vector<std::uint8_t> &png, const std::string &type) {
  // Chunks start after the 8-byte signature. Each has a 4-byte big-endian length, a 4-byte type,
  // the data and a 4-byte CRC, hence the step of 12 + length. IHDR has 13 bytes of data, so its
  // type is at 12 and the next chunk starts at 8 + 25 = 33. The loop condition keeps the length
  // and type within the file.
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                               (std::size_t{png[at + 2]} << 8) | png[at + 3];
    if (std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                    png.begin() + static_cast<std::ptrdiff_t>(at + 8)) == type)
      return at + 4;
    at += 12 + length;
  }
  // Zero means that there is no such chunk. It cannot be mistaken for a find, because the first
  // possible type is at offset 12.
  return 0;
}

struct BadFile {
  const char *Name;
  // A plain function pointer, so the lambdas in the cases cannot capture anything. The bytes are
  // made when the test runs, not when the cases are registered.
  std::vector<std::uint8_t> (*Make)();
  PictureFault Fault;
  // The key and value are empty when the fault concerns the file as a whole and not one of its
  // texts.
  const char *Key;
  const char *Value;
};

void PrintTo(const BadFile &c, std::ostream *out) {
  // The question mark remains for a fault that the switch does not list.
  const char *fault = "?";
  switch (c.Fault) {
  case PictureFault::Unreadable: fault = "Unreadable"; break;
  case PictureFault::NotPng: fault = "NotPng"; break;
  case PictureFault::Damaged: fault = "Damaged"; break;
  case PictureFault::NoView: fault = "NoView"; break;
  case PictureFault::MissingValue: fault = "MissingValue"; break;
  case PictureFault::BadValue: fault = "BadValue"; break;
  case PictureFault::OutOfRange: fault = "OutOfRange"; break;
  case PictureFault::SizeMismatch: fault = "SizeMismatch"; break;
  }
  testing::PrintName(c, out) << fault << " key " << testing::Quoted(c.Key) << " value "
                             << testing::Quoted(c.Value);
}

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, AreRefusedWithTheirFault) {
  const BadFile &c = GetParam();
  // The bytes are kept in a variable because the decoder is given only a pointer and a size.
  const std::vector<std::uint8_t> bytes = c.Make();
  try {
    DecodeViewPng(bytes.data(), bytes.size(), "bad.png");
    ADD_FAILURE() << "read without an error";
  } catch (const PictureFileError &error) {
    EXPECT_EQ(static_cast<int>(error.Fault()), static_cast<int>(c.Fault)) << error.what();
    EXPECT_EQ(error.Key(), c.Key);
    EXPECT_EQ(error.Value(), c.Value);
    EXPECT_EQ(error.Path(), "bad.png");
  }
}

// The cases go from files that are no PNG, through damaged ones, to sound PNGs with a wrong text.
// Among the last, 1e39 is a number but lies beyond the largest float, about 3.4e38. Index 5 is one
// past the five schemes. "Pastell" is a real scheme name, but of index 0 while the index text says
// 3. A noise state of 2^64 is a bad value, not out of range, unlike a limit that is too large.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFiles,
    ::testing::Values(
        BadFile{"Empty", [] { return std::vector<std::uint8_t>{}; }, PictureFault::NotPng, "", ""},
        BadFile{"Text",
                [] {
                  const std::string text = "Xmin=-2\nXmax=1.25\n";
                  return std::vector<std::uint8_t>(text.begin(), text.end());
                },
                PictureFault::NotPng, "", ""},
        BadFile{"OnlyTheSignature",
                [] {
                  std::vector<std::uint8_t> png = Valid();
                  // The 8 bytes left are a correct signature, so the file counts as a damaged PNG
                  // and not as some other kind of file.
                  png.resize(8);
                  return png;
                },
                PictureFault::Damaged, "", ""},
        BadFile{"TruncatedInTheImageData",
                [] {
                  std::vector<std::uint8_t> png = Valid();
                  // The offset is that of the type, so 10 bytes on leaves the 4 letters of the
                  // type and 6 bytes of image data.
                  png.resize(ChunkAt(png, "IDAT") + 10);
                  return png;
                },
                PictureFault::Damaged, "", ""},
        BadFile{"TruncatedBeforeTheEnd",
                [] {
                  std::vector<std::uint8_t> png = Valid();
                  // IEND takes 12 bytes, all but its data, which is empty. Cutting 6 leaves its
                  // length and two letters of its type, with the image data before it complete.
                  png.resize(png.size() - 6);
                  return png;
                },
                PictureFault::Damaged, "", ""},
        BadFile{"ChunkLongerThanTheFile",
                [] {
                  std::vector<std::uint8_t> png = Valid();
                  // Going back 4 from the type gives the first byte of the length, which is its
                  // most significant one.
                  const std::size_t text = ChunkAt(png, "tEXt") - 4;
                  png[text] = 0x3A; // about 970 MB declared
                  return png;
                },
                PictureFault::Damaged, "", ""},
        BadFile{"ImageDataCorrupt",
                [] {
                  std::vector<std::uint8_t> png = Valid();
                  // Past the 4 letters of the type this is the third byte of the data. The chunk
                  // keeps its length, so the damage must be noticed from the contents or the CRC.
                  png[ChunkAt(png, "IDAT") + 6] ^= 0x55;
                  return png;
                },
                PictureFault::Damaged, "", ""},
        BadFile{"PlainPngWithoutTheView",
                [] {
                  return PngWith({{"Software", "another program"}});
                },
                PictureFault::NoView, "", ""},
        BadFile{"WithoutXmin", [] { return PngWith(With(view_keys::Xmin, "")); }, PictureFault::MissingValue,
                view_keys::Xmin, ""},
        BadFile{"WithoutASchemeAtAll",
                [] {
                  ViewTexts texts = With(view_keys::Scheme, "");
                  // The name has already been left out, so with the index gone too nothing tells
                  // the scheme. The error then names the index as the missing text.
                  std::erase_if(texts,
                                [](const auto &entry) { return entry.first == view_keys::SchemeIndex; });
                  return PngWith(texts);
                },
                PictureFault::MissingValue, view_keys::SchemeIndex, ""},
        BadFile{"XmaxNoNumber", [] { return PngWith(With(view_keys::Xmax, "1,25")); }, PictureFault::BadValue,
                view_keys::Xmax, "1,25"},
        BadFile{"YmaxBeyondSingle", [] { return PngWith(With(view_keys::Ymax, "1e39")); },
                PictureFault::OutOfRange, view_keys::Ymax, "1e39"},
        BadFile{"LimitZero", [] { return PngWith(With(view_keys::Limit, "0")); }, PictureFault::OutOfRange,
                view_keys::Limit, "0"},
        BadFile{"LimitHuge", [] { return PngWith(With(view_keys::Limit, "99999999999")); },
                PictureFault::OutOfRange, view_keys::Limit, "99999999999"},
        BadFile{"LimitWithText", [] { return PngWith(With(view_keys::Limit, "512x")); },
                PictureFault::BadValue, view_keys::Limit, "512x"},
        BadFile{"SchemeIndexFive", [] { return PngWith(With(view_keys::SchemeIndex, "5")); },
                PictureFault::OutOfRange, view_keys::SchemeIndex, "5"},
        BadFile{"SchemeNameOfAnotherIndex", [] { return PngWith(With(view_keys::Scheme, "Pastell")); },
                PictureFault::BadValue, view_keys::Scheme, "Pastell"},
        BadFile{"SizeNotThePictures", [] { return PngWith(With(view_keys::Size, "380x239")); },
                PictureFault::SizeMismatch, view_keys::Size, "380x239"},
        BadFile{"SizeMalformed", [] { return PngWith(With(view_keys::Size, "6 x 4")); },
                PictureFault::BadValue, view_keys::Size, "6 x 4"},
        BadFile{"NoiseStateNegative", [] { return PngWith(With(view_keys::NoiseState, "-1")); },
                PictureFault::BadValue, view_keys::NoiseState, "-1"},
        BadFile{"NoiseStateBeyond64Bits",
                [] { return PngWith(With(view_keys::NoiseState, "18446744073709551616")); },
                PictureFault::BadValue, view_keys::NoiseState, "18446744073709551616"}),
    ::vortelia::testing::ByName());

// The offset of the type of the text chunk with this key.
std::size_t TextChunkAt(const std::vector<std::uint8_t> &png, const std::string &key) {
  // The closing zero byte belongs to the search, so a key that merely begins with the wanted one
  // does not match.
  const std::string start = key + '\0';
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                               (std::size_t{png[at + 2]} << 8) | png[at + 3];
    const auto type = png.begin() + static_cast<std::ptrdiff_t>(at + 4);
    // The length is compared first so that the key is looked for only within the data of this
    // chunk and does not run on into its CRC or the next chunk.
    if (std::string(type, type + 4) == "tEXt" && length >= start.size() &&
        std::string(type + 4, type + 4 + static_cast<std::ptrdiff_t>(start.size())) == start)
      return at + 4;
    at += 12 + length;
  }
  return 0;
}

// The PNG with one bit of the CRC of the chunk whose type is at `type` flipped.
std::vector<std::uint8_t> CrcBroken(std::vector<std::uint8_t> png, std::size_t type) {
  // The offset must be that of a type that was found: the length is read from the 4 bytes before
  // it.
  const std::size_t length = (std::size_t{png[type - 4]} << 24) | (std::size_t{png[type - 3]} << 16) |
                             (std::size_t{png[type - 2]} << 8) | png[type - 1];
  // The CRC begins after the type and the data, at type + 4 + length, and 3 more reaches its last
  // byte. Only the check value changes, so the chunk's contents stay correct and nothing but the
  // CRC can give the fault away.
  png[type + 4 + length + 3] ^= 0x01;
  return png;
}

// The PNG with a chunk of another program (ancillary, private) before the
// image data, its CRC correct or not.
std::vector<std::uint8_t> WithForeignChunk(bool correctCrc) {
  std::vector<std::uint8_t> png = Valid();
  const std::uint8_t chunk[] = {0, 0, 0, 3, 'p', 'r', 'V', 't', 'a', 'b', 'c'};
  std::vector<std::uint8_t> bytes(std::begin(chunk), std::end(chunk));
  // A PNG's CRC covers the type and the data but not the length: here 7 bytes, from the fifth on.
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, chunk + 4, 7));
  if (!correctCrc) crc ^= 0x80;
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<std::uint8_t>(crc >> shift));
  // ChunkAt gives the offset of the type, and 4 less is where the IDAT chunk begins, so the new
  // chunk goes in between two whole chunks.
  png.insert(png.begin() + static_cast<std::ptrdiff_t>(ChunkAt(png, "IDAT") - 4), bytes.begin(), bytes.end());
  return png;
}

// A chunk whose CRC does not match its bytes makes the whole file damaged,
// whichever chunk it is: a text chunk is not dropped as if it were absent.
INSTANTIATE_TEST_SUITE_P(
    Checksums, BadFiles,
    ::testing::Values(BadFile{"InTheHeader", [] { return CrcBroken(Valid(), ChunkAt(Valid(), "IHDR")); },
                              PictureFault::Damaged, "", ""},
                      BadFile{"InTheSoftwareText",
                              [] { return CrcBroken(Valid(), TextChunkAt(Valid(), view_keys::Software)); },
                              PictureFault::Damaged, "", ""},
                      BadFile{"InTheXminText",
                              [] { return CrcBroken(Valid(), TextChunkAt(Valid(), view_keys::Xmin)); },
                              PictureFault::Damaged, "", ""},
                      BadFile{"InTheImageData", [] { return CrcBroken(Valid(), ChunkAt(Valid(), "IDAT")); },
                              PictureFault::Damaged, "", ""},
                      BadFile{"InTheEnd", [] { return CrcBroken(Valid(), ChunkAt(Valid(), "IEND")); },
                              PictureFault::Damaged, "", ""},
                      BadFile{"InAnotherProgramsChunk", [] { return WithForeignChunk(false); },
                              PictureFault::Damaged, "", ""}),
    ::vortelia::testing::ByName());

// The counterpart of the case with the wrong CRC: the same chunk with a right one must not disturb
// the view.
TEST(ViewPng, AnotherProgramsChunkWithItsRightCrcIsSkipped) {
  EXPECT_EQ(Decode(WithForeignChunk(true)), SampleView(3));
}

// ---------------------------------------------------------------- files on disk

class PictureFiles : public ::testing::Test {
protected:
  // A test may leave the folder read-only; the folder is removed after this.
  void TearDown() override { fs::permissions(dir_, fs::perms::owner_all); }
  std::string File(const std::string &name) const { return (dir_ / name).string(); }
  static std::string Contents(const std::string &path) { return ::vortelia::testing::ReadWholeFile(path); }
  // The order of a directory listing is unspecified, so comparing with a list is sound here only
  // because one name is expected.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    return names;
  }
  // An existing file that a failed save must leave as it is.
  std::string OldFile() const {
    const std::string path = File("picture.png");
    // The stream is a temporary that is closed at the end of the statement, so the contents are on
    // file before the path is returned.
    std::ofstream(path, std::ios::binary) << "the old picture";
    return path;
  }

  ::vortelia::testing::TempDir temp_{"vortelia-picture-test"};
  // Must stay declared after temp_, since members are initialized in the order of their
  // declaration.
  const fs::path dir_ = temp_.Path();
  const Pixels pixels_{6, 4};
};

TEST_F(PictureFiles, SavedFileReadsBackAndReplacesTheOldOne) {
  const std::string path = OldFile();
  SaveViewPng(path, SampleView(4), pixels_.Rows());
  EXPECT_EQ(ReadViewPng(path), SampleView(4));
  EXPECT_EQ(Names(), std::vector<std::string>{"picture.png"}) << "no temporary file is left";
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The umask can be read only by setting it, so it is set to 0 and put back at once. With a umask
  // of 022 the expected permissions are 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "a normal file, not the temporary file's 0600";
}

TEST_F(PictureFiles, AWriterFailingMidwayLeavesTheOldFile) {
  const std::string path = OldFile();
  std::size_t written = 0;
  // The filter receives the writer for the real file and returns the one that the save uses
  // instead. The returned lambda keeps its own copy of toFile, because the parameter is gone once
  // the filter returns, and refers to the counter, which outlives the save.
  const WriterFilter failAfter100 = [&](ByteWriter toFile) -> ByteWriter {
    return [&written, toFile](const std::uint8_t *data, std::size_t size) {
      if (written + size > 100) {
        // The counter never passes 100, so the subtraction cannot wrap around. errno is set after
        // this call because writing may change it, and the error number expected below is the one
        // set here.
        toFile(data, 100 - written); // part of it reaches the temporary file
        errno = ENOSPC;
        return false;
      }
      written += size;
      return toFile(data, size);
    };
  };
  // Large enough that the PNG is written in more than one piece.
  const Pixels large(400, 300);
  // The view must have the size of the larger picture, or the two would not fit together.
  PictureView view = SampleView(0);
  view.Width = 400;
  view.Height = 300;
  try {
    SaveViewPng(path, view, large.Rows(), failAfter100);
    ADD_FAILURE() << "saved in spite of the failing writer";
  } catch (const FileWriteError &error) {
    EXPECT_EQ(error.SystemError(), ENOSPC);
    // The error names the file that the user asked for, not the temporary one that was being
    // written.
    EXPECT_EQ(error.Path(), path);
  }
  EXPECT_EQ(Contents(path), "the old picture");
  EXPECT_EQ(Names(), std::vector<std::string>{"picture.png"});
}

// The save's error number in a folder that its user may read but not write.
// Root writes anywhere, so as root the save runs in a child process as "nobody".
int SaveErrorInReadOnlyFolder(const std::string &path, const Pixels &pixels) {
  // Gives 0 for a save that succeeded, so an unexpected success differs from the expected error
  // number.
  auto save = [&] {
    try {
      SaveViewPng(path, SampleView(0), pixels.Rows());
      return 0;
    } catch (const FileWriteError &error) {
      return error.SystemError();
    }
  };
  if (::geteuid() != 0) return save();
  const pid_t child = ::fork();
  if (child == 0) {
    // The group is changed first, because after giving up root the process may no longer change
    // it. 255 marks a child that could not change its user. The child leaves by _exit so that it
    // does not run the exit handlers and flush the buffers it shares with the test program.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(255);
    ::_exit(save());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // An exit status holds 8 bits, enough for EACCES, which is how the error number gets back to the
  // parent. A child ended by a signal gives -1, which matches no error number.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PictureFiles, AReadOnlyFolderLeavesTheOldFile) {
  const std::string path = OldFile();
  // Reading and entering are allowed for others too, so the child running as another user can
  // still reach the folder and is stopped only when it tries to write.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(SaveErrorInReadOnlyFolder(path, pixels_), EACCES);
  EXPECT_EQ(Contents(path), "the old picture");
  EXPECT_EQ(Names(), std::vector<std::string>{"picture.png"});
}

TEST_F(PictureFiles, AMissingFolderOrFileIsAnError) {
  try {
    SaveViewPng(File("no/such/folder.png"), SampleView(0), pixels_.Rows());
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const FileWriteError &error) {
    EXPECT_EQ(error.SystemError(), ENOENT);
  }
  // The second path is an existing folder, which can be found but not read as a file. Both must be
  // reported as unreadable with a system error number.
  for (const std::string &path : {File("missing.png"), dir_.string()}) {
    SCOPED_TRACE(path);
    try {
      ReadViewPng(path);
      ADD_FAILURE() << "read";
    } catch (const PictureFileError &error) {
      EXPECT_EQ(static_cast<int>(error.Fault()), static_cast<int>(PictureFault::Unreadable));
      EXPECT_NE(error.SystemError(), 0);
    }
  }
}

} // namespace
} // namespace vortelia

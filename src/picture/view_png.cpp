/*
 * Turns a picture and the texts describing its view into PNG bytes, and turns such bytes back into
 * a view. On the way out, the view becomes key and value texts, libpng encodes them with the rows
 * into memory, and the finished bytes go to the atomic file writer. On the way in, the file is
 * read whole, its chunk lengths are checked, libpng decodes it, and the texts are parsed and
 * checked against the real picture size. The view comes from the texts alone; pixels are decoded
 * only to show that the image data is intact. libpng reports errors by a long jump, so its calls
 * sit in step functions that return false, and their callers free the libpng structures before
 * throwing.
 */
#include "picture/view_png.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "core/errors.h"
#include "core/system_message.h"
#include "core/version.h"
#include "deep/deep_errors.h"
#include "deep/deep_limits.h"
#include "deep/deep_view.h"
#include "deep/short_text.h"
#include "engine/color_schemes.h"
#include "numbers/number_formats.h"

namespace vortelia {

namespace {

// A value as a message shows it: a deep bound (up to 20,000 characters, or
// more in a bad file) shortened, every other value whole.
std::string Shown(const std::string &key, const std::string &value) {
  return key.starts_with("Vortelia Deep ") ? deep::ShortText(value) : value;
}

// The system error number matters only for Unreadable, and key and value only for the faults that
// concern one text.
std::string FaultText(PictureFault fault, const std::string &key, const std::string &value, int error) {
  switch (fault) {
  case PictureFault::Unreadable: return std::string("cannot read the file: ") + SystemErrorMessage(error);
  case PictureFault::NotPng: return "not a PNG file";
  case PictureFault::Damaged: return "the PNG file is truncated or damaged";
  case PictureFault::NoView: return "the PNG file holds no Vortelia view";
  case PictureFault::MissingValue: return "the view lacks '" + key + "'";
  case PictureFault::BadValue: return "'" + key + "' is not valid: '" + Shown(key, value) + "'";
  case PictureFault::OutOfRange: return "'" + key + "' is out of range: '" + Shown(key, value) + "'";
  case PictureFault::SizeMismatch: return "the view's size '" + value + "' is not the picture's size";
  }
  return "unknown fault";
}

std::string Utf8OfLatin1(const char *text, std::size_t length) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // A Latin-1 byte is its own code point, so from 0x80 on it takes two UTF-8 bytes: 0xE9 gives
      // 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Accepts digits only, over the whole text. The test of the first character is needed because
// from_chars would take a minus sign for a signed type. On false, `value` may still have changed:
// "12x" stores 12 before the end check fails.
template <class Int> bool WholeNumber(const std::string &text, Int &value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// ---------------------------------------------------------------- libpng glue

struct Coder {
  // Filled by OnError before it jumps. The encoder adds it to its exception; the decoder reports
  // Damaged without it.
  std::string Error;
};

// libpng requires that an error handler does not return. The jump lands at the setjmp of
// EncodeSteps or DecodeSteps, which then returns false.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  static_cast<Coder *>(png_get_error_ptr(png))->Error = message != nullptr ? message : "";
  png_longjmp(png, 1);
}
// Replaces libpng's default handler, which would print warnings to stderr.
void OnWarning(png_structp, png_const_charp) {}

// A C++ exception must not pass through libpng's C frames, so a failed allocation is turned into a
// libpng error. png_error is called after the catch block has ended, because jumping out of the
// handler would leave the exception unfinished.
void AppendBytes(png_structp png, png_bytep data, std::size_t size) {
  auto *out = static_cast<std::vector<std::uint8_t> *>(png_get_io_ptr(png));
  bool full = false;
  try {
    out->insert(out->end(), data, data + size);
  } catch (const std::bad_alloc &) {
    full = true;
  }
  if (full) png_error(png, "out of memory");
}
// Nothing is buffered here. It is passed all the same because libpng replaces a null flush
// function with one that treats the io pointer as a FILE.
void FlushNothing(png_structp) {}

// Keeps the setjmp in a function without locals that need destructors, since a long jump would
// skip them. The output vector and the texts belong to the caller and are reached through
// pointers, so they remain valid after a jump.
bool EncodeSteps(png_structp png, png_infop info, std::int32_t width, std::int32_t height,
                 const BgrRows &rows, png_text *texts, int textCount, std::vector<std::uint8_t> *out) {
  // Returns 0 when first called; a later libpng error comes back here with 1. It has to precede
  // the other libpng calls, which may jump.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendBytes, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_text(png, info, texts, textCount);
  png_write_info(png, info);
  // The rows hold blue, green, red while the file stores red, green, blue; libpng swaps them as it
  // writes each row.
  png_set_bgr(png);
  for (std::int32_t row = 0; row < height; ++row)
    png_write_row(png, const_cast<png_bytep>(rows.First + row * rows.Stride));
  // The texts already went out with png_write_info, so no info is passed for chunks after the
  // image data.
  png_write_end(png, nullptr);
  return true;
}

// A read position in bytes owned by the caller, which must outlive the decoding. At stays at or
// below Size, because ReadBytes checks before it advances.
struct MemoryInput {
  const std::uint8_t *Data;
  std::size_t Size;
  std::size_t At;
};

void ReadBytes(png_structp png, png_bytep out, std::size_t size) {
  auto *input = static_cast<MemoryInput *>(png_get_io_ptr(png));
  // Subtracting cannot wrap because At is at most Size, whereas At + size could. png_error does
  // not return, so the copy below runs only when enough bytes remain.
  if (input->Size - input->At < size) png_error(png, "truncated");
  std::memcpy(out, input->Data + input->At, size);
  input->At += size;
}

// Reads the whole PNG; texts before the image data end up in `info`, those after it in `end`. The
// row buffer is the caller's, so that a jump does not skip its destructor.
bool DecodeSteps(png_structp png, png_infop info, png_infop end, MemoryInput *input,
                 std::vector<std::uint8_t> *row, std::int32_t maxSide) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, input, ReadBytes);
  // A CRC that does not match its chunk makes the file damaged, whatever the
  // chunk: by default libpng drops an ancillary chunk with a bad CRC (a text
  // of the view would then read as missing) and only warns.
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  // A width or height above maxSide becomes a libpng error while the header is read, before the
  // row buffer is sized from it.
  png_set_user_limits(png, static_cast<png_uint_32>(maxSide), static_cast<png_uint_32>(maxSide));
  png_set_chunk_cache_max(png, 1000);
  // The length check on the file bounds only the stored size of a chunk, and a compressed text can
  // expand far beyond that. This caps the memory for one chunk at 8 x 1,048,576 = 8,388,608 bytes.
  png_set_chunk_malloc_max(png, 8u << 20);
  png_read_info(png, info);
  // Gives 7 passes for an interlaced picture and 1 otherwise. It must come before
  // png_read_update_info, after which the row size is final.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  row->assign(png_get_rowbytes(png, info), 0);
  const png_uint_32 height = png_get_image_height(png, info);
  // Each row of each pass overwrites the same buffer. That would spoil an interlaced picture if
  // the pixels were kept, but here the reading only makes libpng unpack and check the data.
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y)
      png_read_row(png, row->data(), nullptr);
  png_read_end(png, end);
  return true;
}

// Whether every chunk up to IEND lies within the file. libpng allocates a
// chunk's declared length before it reads the chunk; checked here, no length
// can ask for more than the file holds.
bool ChunksWithinFile(const std::uint8_t *data, std::size_t size) {
  // Starts after the 8-byte signature. A chunk is a 4-byte big-endian length, a 4-byte type, the
  // data and a 4-byte CRC, so an IHDR of 13 bytes at 8 puts the next chunk at 8 + 12 + 13 = 33.
  for (std::size_t at = 8; at + 8 <= size;) {
    const std::size_t length = (std::size_t{data[at]} << 24) | (std::size_t{data[at + 1]} << 16) |
                               (std::size_t{data[at + 2]} << 8) | std::size_t{data[at + 3]};
    // The order of the two tests matters: the loop condition makes size - at - 8 at least 0, and
    // the first test keeps the second subtraction from wrapping.
    if (length > size - at - 8 || size - at - 8 - length < 4) return false;
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
    at += 12 + length;
  }
  // Running out of chunks without an IEND passes here; libpng then asks for more bytes than
  // remain, and ReadBytes raises the error.
  return true;
}

// Appends to `texts`, keeping file order and duplicate keys, and copies the strings so that they
// outlive the libpng structures.
void CollectTexts(png_structp png, png_infop info, ViewTexts &texts) {
  png_textp text = nullptr;
  int count = 0;
  png_get_text(png, info, &text, &count);
  for (int i = 0; i < count; ++i) {
    const png_text &t = text[i];
    // Only iTXt chunks hold UTF-8, and libpng gives their length in itxt_length; tEXt and zTXt are
    // Latin-1 with the length in text_length.
    const bool utf8 =
        t.compression == PNG_ITXT_COMPRESSION_NONE || t.compression == PNG_ITXT_COMPRESSION_zTXt;
    std::string value = utf8 ? std::string(t.text != nullptr ? t.text : "", t.itxt_length)
                             : Utf8OfLatin1(t.text != nullptr ? t.text : "", t.text_length);
    texts.emplace_back(Utf8OfLatin1(t.key, std::strlen(t.key)), std::move(value));
  }
}

// `at` is the zero-based offset of the first byte of the faulty sequence, even when a later byte
// of it is the wrong one.
[[noreturn]] void NotUtf8(const char *fault, std::size_t at) {
  throw Exception(std::string("a text for a PNG file is not valid UTF-8: ") + fault + " at byte " +
                  std::to_string(at));
}

// The code points of a UTF-8 text; throws on a malformed one.
std::vector<char32_t> CodePoints(const std::string &utf8) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(utf8[at]); };
  // Lengths 0 and 1 are placeholders, as single bytes are handled before the table is used.
  static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000}; // by the sequence's length
  std::vector<char32_t> points;
  for (std::size_t at = 0; at < utf8.size();) {
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
      points.push_back(lead);
      ++at;
      continue;
    }
    if (lead < 0xC0) NotUtf8("a stray continuation byte", at);
    if (lead < 0xC2) NotUtf8("an overlong form", at);
    if (lead > 0xF4) NotUtf8("a byte that UTF-8 never uses", at);
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    char32_t point = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
      if (at + k >= utf8.size() || (byte(at + k) & 0xC0) != 0x80) NotUtf8("an incomplete sequence", at);
      point = (point << 6) | (byte(at + k) & 0x3Fu);
    }
    // Catches overlong forms that the lead byte does not reveal: E0 80 AF decodes to 0x2F, below
    // the 0x800 that needs three bytes.
    if (point < Least[length]) NotUtf8("an overlong form", at);
    if (point >= 0xD800 && point <= 0xDFFF) NotUtf8("an encoded surrogate", at);
    // Still needed after the test of the lead byte, since F4 90 80 80 decodes to 0x110000.
    if (point > 0x10FFFF) NotUtf8("a code point beyond U+10FFFF", at);
    points.push_back(point);
    at += length;
  }
  return points;
}

} // namespace

// The reverse of Utf8OfLatin1, for text that fits: each code point up to 0xFF becomes one byte, so
// the result is no longer than the input.
std::string Latin1OfUtf8(const std::string &utf8) {
  std::string latin1;
  latin1.reserve(utf8.size());
  for (const char32_t point : CodePoints(utf8)) {
    if (point > 0xFF) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(point));
      throw Exception("the text '" + utf8 + "' cannot be written to a PNG file: " + name +
                      " is not a Latin-1 character");
    }
    latin1 += static_cast<char>(point);
  }
  return latin1;
}

// The base class is constructed before the members, so the message is built from path, key and
// value before they are moved away.
PictureFileError::PictureFileError(PictureFault fault, std::string path, std::string key, std::string value,
                                   int systemError)
    : Exception(path + ": " + FaultText(fault, key, value, systemError)), fault_(fault),
      path_(std::move(path)), key_(std::move(key)), value_(std::move(value)), systemError_(systemError) {}

// ViewOfTexts reads these texts back, so a change of key or format here needs the matching change
// there. The model text is written only for a deep picture, and its absence marks an ordinary one.
ViewTexts TextsOfView(const PictureRequest &picture) {
  // The bounds in the picture's model; a deep picture names its model first.
  ViewTexts texts{{view_keys::Software, std::string("Vortelia ") + Version}};
  if (picture.Deep) {
    const DeepBounds &deep = *picture.Deep;
    texts.insert(texts.end(), {{view_keys::Model, DeepModelName},
                               {view_keys::DeepXmin, deep.Xmin},
                               {view_keys::DeepXmax, deep.Xmax},
                               {view_keys::DeepYmin, deep.Ymin},
                               {view_keys::DeepYmax, deep.Ymax}});
  } else {
    // A fixed separator, the same one that ViewOfTexts parses with, so the bounds read back alike
    // wherever the file is opened.
    const DecimalSeparator point = DecimalSeparator::Point();
    const ViewBounds &bounds = picture.View.Bounds;
    texts.insert(texts.end(), {{view_keys::Xmin, FormatBound(bounds.Xmin, point)},
                               {view_keys::Xmax, FormatBound(bounds.Xmax, point)},
                               {view_keys::Ymin, FormatBound(bounds.Ymin, point)},
                               {view_keys::Ymax, FormatBound(bounds.Ymax, point)}});
  }
  texts.insert(texts.end(),
               {{view_keys::Limit, std::to_string(picture.View.Limit)},
                {view_keys::Scheme, std::string(SchemeName(picture.View.Scheme))},
                {view_keys::SchemeIndex, std::to_string(picture.View.Scheme)},
                {view_keys::Size, std::to_string(picture.Width) + "x" + std::to_string(picture.Height)},
                {view_keys::Version, Version}});
  if (picture.NoiseState) texts.emplace_back(view_keys::NoiseState, std::to_string(*picture.NoiseState));
  return texts;
}

// Throws a PictureFileError at the first text that fails, so the order of the checks decides which
// fault is reported when several apply.
PictureView ViewOfTexts(const ViewTexts &texts, std::int32_t width, std::int32_t height,
                        const std::string &path) {
  // Returns the first entry with the key, so later duplicates are ignored. The pointer leads into
  // `texts` and is null when the key is missing.
  auto find = [&](const char *key) -> const std::string * {
    for (const auto &[k, v] : texts)
      if (k == key) return &v;
    return nullptr;
  };
  // Separates a PNG that has nothing to do with a view (NoView) from a view that lacks one value
  // (MissingValue).
  bool any = false;
  for (const auto &entry : texts)
    if (entry.first.starts_with("Vortelia ")) any = true;
  if (!any) throw PictureFileError(PictureFault::NoView, path);
  auto need = [&](const char *key) -> const std::string & {
    const std::string *value = find(key);
    if (value == nullptr) throw PictureFileError(PictureFault::MissingValue, path, key);
    return *value;
  };

  PictureView view;
  const std::string *model = find(view_keys::Model);
  if (model != nullptr && *model != DeepModelName)
    throw PictureFileError(PictureFault::BadValue, path, view_keys::Model, *model);
  const bool deep = model != nullptr;
  if (deep) {
    // A deep bound stays text; it is checked here but not converted to a number, which would lose
    // digits.
    auto deepBound = [&](const char *key) {
      const std::string &text = need(key);
      try {
        deep::CheckBoundText(key, text);
      } catch (const ConvertError &) {
        throw PictureFileError(PictureFault::BadValue, path, key, text);
      } catch (const deep::DeepViewError &) {
        throw PictureFileError(PictureFault::OutOfRange, path, key, text);
      }
      return text;
    };
    DeepBounds bounds;
    bounds.Xmin = deepBound(view_keys::DeepXmin);
    bounds.Xmax = deepBound(view_keys::DeepXmax);
    bounds.Ymin = deepBound(view_keys::DeepYmin);
    bounds.Ymax = deepBound(view_keys::DeepYmax);
    view.Deep = std::move(bounds);
  }
  const DecimalSeparator point = DecimalSeparator::Point();
  // A text that is no number is a BadValue; one whose conversion raises a floating-point error is
  // OutOfRange.
  auto bound = [&](const char *key) {
    const std::string &text = need(key);
    try {
      return StoreSingle(ParseBound(text, point));
    } catch (const ConvertError &) {
      throw PictureFileError(PictureFault::BadValue, path, key, text);
    } catch (const FloatingPointError &) {
      throw PictureFileError(PictureFault::OutOfRange, path, key, text);
    }
  };
  if (!deep) {
    view.View.Bounds.Xmin = bound(view_keys::Xmin);
    view.View.Bounds.Xmax = bound(view_keys::Xmax);
    view.View.Bounds.Ymin = bound(view_keys::Ymin);
    view.View.Bounds.Ymax = bound(view_keys::Ymax);
  }

  const std::string &limit = need(view_keys::Limit);
  // "99999999999" does not fit 32 bits but is all digits, so it is OutOfRange; "12a" and "-5" are
  // BadValue.
  if (!WholeNumber(limit, view.View.Limit)) {
    // Digits beyond the integer range are a value out of range, anything else is no number.
    if (limit.find_first_not_of("0123456789") == std::string::npos && !limit.empty())
      throw PictureFileError(PictureFault::OutOfRange, path, view_keys::Limit, limit);
    throw PictureFileError(PictureFault::BadValue, path, view_keys::Limit, limit);
  }
  const std::int32_t lowest = deep ? deep::MinDeepLimit : MinLimit;
  const std::int32_t highest = deep ? deep::MaxDeepLimit : MaxLimit;
  if (view.View.Limit < lowest || view.View.Limit > highest)
    throw PictureFileError(PictureFault::OutOfRange, path, view_keys::Limit, limit);

  // The index decides when it is present, and a name beside it must agree. A file with only a name
  // is searched by name, and one with neither is reported as lacking the index.
  const std::string *index = find(view_keys::SchemeIndex);
  const std::string *name = find(view_keys::Scheme);
  if (index != nullptr) {
    if (!WholeNumber(*index, view.View.Scheme))
      throw PictureFileError(PictureFault::BadValue, path, view_keys::SchemeIndex, *index);
    if (!IsScheme(view.View.Scheme))
      throw PictureFileError(PictureFault::OutOfRange, path, view_keys::SchemeIndex, *index);
    if (name != nullptr && *name != SchemeName(view.View.Scheme))
      throw PictureFileError(PictureFault::BadValue, path, view_keys::Scheme, *name);
  } else if (name != nullptr) {
    // -1 marks that no name has matched yet.
    view.View.Scheme = -1;
    for (std::int32_t i = 0; i < SchemeCount; ++i)
      if (*name == SchemeName(i)) view.View.Scheme = i;
    if (view.View.Scheme < 0) throw PictureFileError(PictureFault::BadValue, path, view_keys::Scheme, *name);
  } else {
    throw PictureFileError(PictureFault::MissingValue, path, view_keys::SchemeIndex);
  }

  const std::string &size = need(view_keys::Size);
  // Splits at the first 'x': "800x600" gives 800 and 600, while "800x600x2" fails because "600x2"
  // is not a whole number. The npos test comes first, as x + 1 would otherwise wrap to 0.
  const std::size_t x = size.find('x');
  if (x == std::string::npos || !WholeNumber(size.substr(0, x), view.Width) ||
      !WholeNumber(size.substr(x + 1), view.Height))
    throw PictureFileError(PictureFault::BadValue, path, view_keys::Size, size);
  if (view.Width < 1 || view.Height < 1 || view.Width > MaxPictureSide || view.Height > MaxPictureSide)
    throw PictureFileError(PictureFault::OutOfRange, path, view_keys::Size, size);
  // Catches a picture whose side lengths changed while its texts were kept, for which the stored
  // bounds would no longer fit the pixels.
  if (view.Width != width || view.Height != height)
    throw PictureFileError(PictureFault::SizeMismatch, path, view_keys::Size, size);

  // Optional, but if present it must be a whole number that fits 64 unsigned bits.
  if (const std::string *noise = find(view_keys::NoiseState)) {
    std::uint64_t state = 0;
    if (!WholeNumber(*noise, state))
      throw PictureFileError(PictureFault::BadValue, path, view_keys::NoiseState, *noise);
    view.NoiseState = state;
  }
  if (const std::string *version = find(view_keys::Version)) view.Version = *version;
  return view;
}

std::vector<std::uint8_t> EncodeViewPng(const PictureRequest &picture, const BgrRows &rows) {
  return EncodePngWithTexts(picture.Width, picture.Height, rows, TextsOfView(picture));
}

std::vector<std::uint8_t> EncodePngWithTexts(std::int32_t width, std::int32_t height, const BgrRows &rows,
                                             const ViewTexts &texts) {
  // These vectors own the characters that the png_text entries point to. Both are filled before a
  // pointer is taken, because a growing vector moves its strings. A text that is not Latin-1
  // throws here, before libpng holds anything.
  std::vector<std::string> keys, values;
  for (const auto &[key, value] : texts) {
    keys.push_back(key);
    values.push_back(Latin1OfUtf8(value));
  }
  std::vector<png_text> chunks(texts.size());
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    // Selects an uncompressed tEXt chunk, which is why the values had to become Latin-1.
    chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
    chunks[i].key = keys[i].data();
    chunks[i].text = values[i].data();
    chunks[i].text_length = values[i].size();
  }

  std::vector<std::uint8_t> out;
  Coder coder;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &coder, OnError, OnWarning);
  if (png == nullptr) throw std::bad_alloc();
  png_infop info = png_create_info_struct(png);
  const bool done = info != nullptr && EncodeSteps(png, info, width, height, rows, chunks.data(),
                                                   static_cast<int>(chunks.size()), &out);
  // Has to run before the throw below, and accepts a null `info`. The error message survives
  // because it lives in `coder`, not in libpng.
  png_destroy_write_struct(&png, &info);
  if (!done) throw Exception("cannot encode the picture as PNG: " + coder.Error);
  return out;
}

PictureView DecodeViewPng(const std::uint8_t *data, std::size_t size, const std::string &path,
                          std::int32_t maxSide) {
  // Tested apart from the decoding so that another kind of file is NotPng rather than Damaged.
  if (size < 8 || png_sig_cmp(const_cast<png_bytep>(data), 0, 8) != 0)
    throw PictureFileError(PictureFault::NotPng, path);
  if (!ChunksWithinFile(data, size)) throw PictureFileError(PictureFault::Damaged, path);
  Coder coder;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &coder, OnError, OnWarning);
  if (png == nullptr) throw std::bad_alloc();
  png_infop info = png_create_info_struct(png);
  png_infop end = png_create_info_struct(png);
  // Starts at 0, not 8, because libpng reads the signature itself.
  MemoryInput input{data, size, 0};
  std::vector<std::uint8_t> row;
  const bool done = info != nullptr && end != nullptr && DecodeSteps(png, info, end, &input, &row, maxSide);
  ViewTexts texts;
  std::int32_t width = 0;
  std::int32_t height = 0;
  if (done) {
    // The texts before the image data are collected first, so they win over duplicates behind it.
    CollectTexts(png, info, texts);
    CollectTexts(png, end, texts);
    // DecodeSteps limited both sides to maxSide, so the casts to 32 bits keep the values.
    width = static_cast<std::int32_t>(png_get_image_width(png, info));
    height = static_cast<std::int32_t>(png_get_image_height(png, info));
  }
  png_destroy_read_struct(&png, &info, &end);
  // Covers all failures of the decoding steps, including a picture larger than maxSide.
  if (!done) throw PictureFileError(PictureFault::Damaged, path);
  return ViewOfTexts(texts, width, height, path);
}

PictureView ReadViewPng(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw PictureFileError(PictureFault::Unreadable, path, {}, {}, errno);
  std::vector<std::uint8_t> bytes;
  struct stat info {};
  // Remembers the first failure so that the descriptor is closed at one place before the throw,
  // and close cannot overwrite the errno to be reported.
  int error = 0;
  // Opening a directory for reading succeeds, so it is recognised here and reported as EISDIR.
  if (::fstat(fd, &info) != 0)
    error = errno;
  else if (S_ISDIR(info.st_mode))
    error = EISDIR;
  else {
    std::uint8_t buffer[65536];
    for (;;) {
      // Reads until the end of the file instead of relying on the size from fstat. An interrupted
      // read is repeated; 0 ends the loop without an error.
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error = errno;
      if (got <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + got);
    }
  }
  ::close(fd);
  if (error != 0) throw PictureFileError(PictureFault::Unreadable, path, {}, {}, error);
  return DecodeViewPng(bytes.data(), bytes.size(), path);
}

void SaveViewPng(const std::string &path, const PictureRequest &picture, const BgrRows &rows,
                 const WriterFilter &filter) {
  // Encoding finishes before any file work begins, so a picture or text that cannot be encoded
  // leaves the path untouched.
  const std::vector<std::uint8_t> png = EncodeViewPng(picture, rows);
  WriteFileAtomically(
      path,
      [&](const ByteWriter &write) {
        constexpr std::size_t Piece = 65536;
        // The last piece is whatever remains: 150,000 bytes go out as 65,536, 65,536 and 18,928.
        for (std::size_t at = 0; at < png.size(); at += Piece)
          write(png.data() + at, std::min(Piece, png.size() - at));
      },
      filter);
}

} // namespace vortelia

// Saved pictures of the deep model: their texts under the deep keys, read back
// exactly (every digit, the limit up to 2^24 - 1), and every bad deep text
// refused with its fault and a message that shows a long text shortened.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/version.h"
#include "picture/view_png.h"
#include "support/case_name.h"

namespace vortelia {
namespace {

// The bounds of a mirrored view, one of them 20,000 characters long.
PictureView DeepSample() {
  // The width and height are those of the picture that PngOf makes, so the size text agrees with
  // the image. The limit is the largest accepted: the bad files below show one more, 16777216,
  // refused as out of range.
  PictureView view;
  view.View.Limit = 16777215;
  view.View.Scheme = 4;
  view.Width = 5;
  view.Height = 3;
  view.NoiseState = 0x0123456789ABCDEFULL;
  view.Version = Version;
  // "-0." is 3 characters and the 19997 sevens bring the text to exactly 20000, one fewer than the
  // text refused by the depth cap test at the end.
  view.Deep = DeepBounds{"0.25", "-1.5e-3", "-0." + std::string(19997, '7'), "1E2"};
  return view;
}

std::vector<std::uint8_t> PngOf(const ViewTexts &texts) {
  // The 45 bytes are 3 rows of 5 pixels at 3 bytes each, and 15 is the length of one row in bytes.
  // The colours do not matter here, since the tests look only at the texts.
  const std::vector<std::uint8_t> pixels(5 * 3 * 3, 0x33);
  return EncodePngWithTexts(5, 3, {pixels.data(), 15}, texts);
}

TEST(DeepViewPng, TheDeepTextsComeBackWithEveryDigitAndNoSingleBounds) {
  const PictureView view = DeepSample();
  const std::vector<std::uint8_t> png = PngOf(TextsOfView(view));
  EXPECT_EQ(DecodeViewPng(png.data(), png.size(), "deep.png"), view);

  // The keys are compared as a list, so a changed order fails as well as a missing or an extra
  // key. The check on element 1 below relies on that order, where the model follows the software.
  std::vector<std::string> keys;
  for (const auto &[key, value] : TextsOfView(view))
    keys.push_back(key);
  const std::vector<std::string> expected{view_keys::Software, view_keys::Model,    view_keys::DeepXmin,
                                          view_keys::DeepXmax, view_keys::DeepYmin, view_keys::DeepYmax,
                                          view_keys::Limit,    view_keys::Scheme,   view_keys::SchemeIndex,
                                          view_keys::Size,     view_keys::Version,  view_keys::NoiseState};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(TextsOfView(view)[1].second, "deep-1");

  // A picture of the single model keeps its texts exactly: no model, no deep keys.
  PictureView single = view;
  single.Deep.reset();
  single.View.Limit = 512;
  for (const auto &[key, value] : TextsOfView(single))
    EXPECT_FALSE(key == view_keys::Model || key.starts_with("Vortelia Deep")) << key;
}

// The deep sample's texts with one replaced (nullptr: removed).
ViewTexts DeepWith(const char *key, const char *value) {
  ViewTexts texts;
  // Each pair is taken by value so that its text can be overwritten here. The other texts keep
  // their contents and their order, and a key that is not in the list changes nothing.
  for (auto [k, v] : TextsOfView(DeepSample())) {
    if (k == key) {
      if (value == nullptr) continue;
      v = value;
    }
    texts.emplace_back(k, v);
  }
  return texts;
}

struct BadDeepFile {
  const char *Name;
  const char *Key;
  const char *Value; // nullptr: the text is missing
  // The reader must report this fault together with the key and the text above, not merely fail.
  PictureFault Fault;
};

void PrintTo(const BadDeepFile &c, std::ostream *out) {
  testing::PrintName(c, out) << c.Key << " = " << testing::Quoted(c.Value ? c.Value : "(missing)");
}

class BadDeepFiles : public ::testing::TestWithParam<BadDeepFile> {};

// If decoding returns, the line after it records the failure; only a PictureFileError reaches the
// checks. For a missing text the error still names the key, and its value is empty.
TEST_P(BadDeepFiles, AreRefusedWithTheirFault) {
  const BadDeepFile &c = GetParam();
  const std::vector<std::uint8_t> png = PngOf(DeepWith(c.Key, c.Value));
  try {
    DecodeViewPng(png.data(), png.size(), "bad.png");
    ADD_FAILURE() << "read without an error";
  } catch (const PictureFileError &error) {
    EXPECT_EQ(static_cast<int>(error.Fault()), static_cast<int>(c.Fault)) << error.what();
    EXPECT_EQ(error.Key(), c.Key);
    EXPECT_EQ(error.Value(), c.Value ? c.Value : "");
  }
}

// A text that is not in the accepted number form is a bad value, while a well-formed number beyond
// the bounds is out of range. 18446744073709551617 is 2^64 + 1. 1e-20000 has only eight characters
// and is refused all the same, so the depth cap is not just a limit on the length of the text.
INSTANTIATE_TEST_SUITE_P(
    Texts, BadDeepFiles,
    ::testing::Values(
        BadDeepFile{"UnknownModel", view_keys::Model, "deep-2", PictureFault::BadValue},
        BadDeepFile{"MissingBound", view_keys::DeepYmax, nullptr, PictureFault::MissingValue},
        BadDeepFile{"Infinity", view_keys::DeepXmin, "inf", PictureFault::BadValue},
        BadDeepFile{"NotANumber", view_keys::DeepXmax, "nan", PictureFault::BadValue},
        BadDeepFile{"Blank", view_keys::DeepYmin, " 1", PictureFault::BadValue},
        BadDeepFile{"Hexadecimal", view_keys::DeepYmin, "0x1p3", PictureFault::BadValue},
        BadDeepFile{"ExponentWithoutDigits", view_keys::DeepXmin, "1e", PictureFault::BadValue},
        BadDeepFile{"DecimalComma", view_keys::DeepXmin, "0,5", PictureFault::BadValue},
        BadDeepFile{"BeyondTwoTo64", view_keys::DeepXmax, "18446744073709551617", PictureFault::OutOfRange},
        BadDeepFile{"OverTheDepthCapWritten", view_keys::DeepXmin, "1e-20000", PictureFault::OutOfRange},
        BadDeepFile{"LimitBeyondTwoTo24", view_keys::Limit, "16777216", PictureFault::OutOfRange},
        BadDeepFile{"LimitZero", view_keys::Limit, "0", PictureFault::OutOfRange}),
    ::vortelia::testing::ByName());

TEST(DeepViewPng, ATextOverTheDepthCapIsRefusedAndShownShortened) {
  // The closing 9 differs from the ones before it, so the expected message can prove that the true
  // end of the text is shown.
  const std::string text = "0." + std::string(19998, '1') + "9"; // 20,001 characters
  const std::vector<std::uint8_t> png = PngOf(DeepWith(view_keys::DeepYmin, text.c_str()));
  try {
    DecodeViewPng(png.data(), png.size(), "long.png");
    ADD_FAILURE() << "read without an error";
  } catch (const PictureFileError &error) {
    EXPECT_EQ(static_cast<int>(error.Fault()), static_cast<int>(PictureFault::OutOfRange));
    // The error keeps the whole text; the shortening applies to the message alone. There the first
    // 40 characters ("0." and 38 ones) and the last 16 (15 ones and the 9) stand around an
    // ellipsis, followed by the full length.
    EXPECT_EQ(error.Value(), text);
    EXPECT_EQ(std::string(error.what()), "long.png: 'Vortelia Deep Ymin' is out of range: '0." +
                                             std::string(38, '1') + " \u2026 " + std::string(15, '1') +
                                             "9 (20001 characters)'");
  }
}

} // namespace
} // namespace vortelia

/*
 * Checks how a view's bounds are read as text and which views are refused. ParseDecimal turns a
 * text into sign, digits and exponent, PlainLength tells from those parts how long it would be
 * written out, and CheckBoundText and CheckDeepView apply the caps. The exception type carries
 * meaning: ConvertError is for text that is not a decimal number, DeepViewError for a readable
 * value outside the limits.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "deep/deep_errors.h"
#include "deep/deep_view.h"
#include "deep/short_text.h"

namespace vortelia::deep {
namespace {

// The value is 0.Digits times 10^Exponent: -0.00125 is -0.125 * 10^-2, hence "125" and -2. Zeros
// at either end of the digits are dropped, and zero itself has no digits, exponent 0 and no sign.
struct Reading {
  const char *Text;
  bool Negative;
  const char *Digits;
  std::int64_t Exponent;
};

TEST(DeepText, ReadsTheGrammarAsDigitsAndExponent) {
  const Reading cases[] = {
      {"0", false, "", 0},           {"-0.000", false, "", 0},
      {"1", false, "1", 1},          {"+12.50", false, "125", 2},
      {"-0.00125", true, "125", -2}, {".5", false, "5", 0},
      {"5.", false, "5", 1},         {"007.0700", false, "707", 1},
      {"1e3", false, "1", 4},        {"2.5E-3", false, "25", -2},
      {"-3e+0", true, "3", 1},       {"1e-99999999999999999999", false, "1", -999999999999},
  };
  for (const Reading &c : cases) {
    // The last case has an exponent too large for 64 bits; it must come back held at a fixed
    // bound, not wrapped around.
    const DecimalParts parts = ParseDecimal(c.Text);
    EXPECT_EQ(parts, (DecimalParts{c.Negative, c.Digits, c.Exponent})) << c.Text;
  }
}

TEST(DeepText, RefusesWhatIsNotPlainDecimal) {
  // Several of these, such as " 1", "inf" and "0x1p3", would be accepted by strtod. The last one
  // starts with the Unicode minus sign, not the ASCII hyphen.
  for (const char *text : {"", "-", "+", ".", "-.", "1e", "1e+", "e5", "1.2.3", " 1", "1 ", "inf", "nan",
                           "0x1p3", "1,5", "1e5.0", "--1", "1e--2", "\u22121"}) {
    EXPECT_THROW(ParseDecimal(text), ConvertError) << text;
  }
}

TEST(DeepText, PlainLengthIsTheLengthWrittenWithoutExponent) {
  // The sign, the point and the zero before it all count: -1e-3 is "-0.001", 6 characters, and
  // 5e-20000 is "0." followed by 20000 decimals.
  const std::pair<const char *, std::int64_t> cases[] = {
      {"0", 1}, {"-0.00125", 8}, {"1200", 4}, {"1.2e3", 4}, {"12.5", 4}, {"-1e-3", 6}, {"5e-20000", 20002}};
  for (const auto &[text, length] : cases)
    EXPECT_EQ(PlainLength(ParseDecimal(text)), length) << text;
}

TEST(DeepView, CapsTheTextsAndTheRange) {
  const std::string longest = "0." + std::string(19997, '0') + "1"; // 20,000 characters
  EXPECT_NO_THROW(CheckBoundText("Xmin", longest));
  EXPECT_NO_THROW(CheckBoundText("Xmin", "1e-19998"));             // 20,000 characters written out
  EXPECT_NO_THROW(CheckBoundText("Xmin", "18446744073709551616")); // 2^64
  EXPECT_NO_THROW(CheckBoundText("Xmin", "-18446744073709551616.000"));
  // The added zero leaves the value and its plain length at 20000, so only the length of the text
  // as given can refuse it. The next case is the reverse: a short text that needs 20001 characters
  // written out.
  EXPECT_THROW(CheckBoundText("Xmin", longest + "0"), DeepViewError); // too long as given
  EXPECT_THROW(CheckBoundText("Xmin", "1e-19999"), DeepViewError);    // too long written out
  EXPECT_THROW(CheckBoundText("Xmin", "18446744073709551616.001"), DeepViewError);
  EXPECT_THROW(CheckBoundText("Xmin", "-1.9e19"), DeepViewError);
  EXPECT_THROW(CheckBoundText("Xmin", "1e99999999999999"), DeepViewError);
  EXPECT_THROW(CheckBoundText("Xmin", "1.5x"), ConvertError);
}

TEST(DeepView, MessagesNameTheBoundAndShortenItsText) {
  // This value is also far above 2^64, so the expected message shows that length is reported ahead
  // of range.
  const std::string text = "1" + std::string(30000, '5');
  try {
    CheckBoundText("Ymax", text);
    FAIL();
  } catch (const DeepViewError &error) {
    EXPECT_EQ(std::string(error.what()), "Ymax '" + text.substr(0, 40) + " \u2026 " +
                                             text.substr(text.size() - 16) +
                                             " (30001 characters)' is longer than 20000 characters");
  }
  try {
    CheckBoundText("Xmin", "1.2.3");
    FAIL();
  } catch (const ConvertError &error) {
    EXPECT_STREQ(error.what(), "Xmin: '1.2.3' is not a decimal number");
  }
}

TEST(DeepView, ChecksLimitAndScheme) {
  DeepView view = DefaultDeepView();
  EXPECT_NO_THROW(CheckDeepView(view));
  for (const std::int32_t limit : {1, 16777215}) {
    view.Limit = limit;
    EXPECT_NO_THROW(CheckDeepView(view));
  }
  for (const std::int32_t limit : {0, -1, 16777216}) {
    view.Limit = limit;
    EXPECT_THROW(CheckDeepView(view), DeepViewError) << limit;
  }
  // Each faulty field is put right before the next is broken, so an earlier fault cannot cause the
  // later exceptions.
  view.Limit = 512;
  view.Scheme = 5;
  EXPECT_THROW(CheckDeepView(view), DeepViewError);
  view.Scheme = 0;
  view.Ymax = "nan";
  EXPECT_THROW(CheckDeepView(view), ConvertError);
}

TEST(ShortText, KeepsShortTextsAndShortensLongOnes) {
  EXPECT_EQ(ShortText("-0.75"), "-0.75");
  const std::string sixtyFour(64, '7');
  EXPECT_EQ(ShortText(sixtyFour), sixtyFour);
  // 65 characters, one more than is kept whole. The three letters show that just the middle nine
  // are dropped: the first 40 and the last 16 remain.
  std::string longer = std::string(40, 'a') + std::string(9, 'm') + std::string(16, 'z');
  EXPECT_EQ(ShortText(longer), std::string(40, 'a') + " \u2026 " + std::string(16, 'z') + " (65 characters)");
}

} // namespace
} // namespace vortelia::deep

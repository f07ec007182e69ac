// Reading the bound fields and the iteration field: which texts are numbers,
// their values, and the exact conversion messages of the others.

#include <string>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "numbers/number_formats.h"
#include "support/throws.h"

namespace vortelia {
namespace {

// Takes any callable and fixes the expected exception type to ConvertError, so the tests below
// only pass the conversion to run.
std::string ConversionMessage(const auto &convert) { return testing::MessageOf<ConvertError>(convert); }

// Blanks are allowed on both sides, and digits may be missing before or after the separator; a
// separator alone reads as zero.
TEST(ParseBound, AcceptsTheFieldGrammar) {
  struct Case {
    const char *Text;
    DecimalSeparator Separator;
    Extended Expected;
  };
  const DecimalSeparator point = DecimalSeparator::Point();
  const DecimalSeparator comma = DecimalSeparator::Comma();
  // The expected values carry the L suffix because a double literal would already be rounded: 0.1
  // would differ from 0.1L where long double is wider, and 1e400 exceeds the range of double.
  for (const Case &c :
       {Case{" 1.5", point, 1.5L}, Case{"+1.5", point, 1.5L}, Case{"-.5", point, -0.5L},
        Case{"5.", point, 5.0L}, Case{".", point, 0.0L}, Case{"1e3", point, 1000.0L},
        Case{"1E-3 ", point, 1e-3L}, Case{"1.5e+2", point, 150.0L}, Case{"  -2  ", point, -2.0L},
        Case{"1,25", comma, 1.25L}, Case{"-0,5E1", comma, -5.0L}, Case{",", comma, 0.0L},
        // The value is built in extended precision, not in double.
        Case{"0.1", point, 0.1L}, Case{"1e400", point, 1e400L}}) {
    SCOPED_TRACE(::testing::Message() << "'" << c.Text << "' with '" << c.Separator.Text() << "'");
    // EXPECT_NO_THROW lets the test go on after a throw, so value needs a defined start for the
    // comparison that follows.
    Extended value = 0;
    EXPECT_NO_THROW(value = ParseBound(c.Text, c.Separator));
    EXPECT_EQ(value, c.Expected);
  }
}

// Only the separator passed in counts, so "1,5" fails with a point and "1.5" with a comma, and
// digit grouping is refused. "1e99999" is well formed but too large even for an extended value.
TEST(ParseBound, RejectsEverythingElseWithTheWholeText) {
  struct Case {
    const char *Text;
    DecimalSeparator Separator;
  };
  const DecimalSeparator point = DecimalSeparator::Point();
  const DecimalSeparator comma = DecimalSeparator::Comma();
  for (const Case &c :
       {Case{"", point}, Case{" ", point}, Case{"abc", point}, Case{"1,5", point}, Case{"1.5", comma},
        Case{"1e", point}, Case{"e5", point}, Case{"1 .5", point}, Case{"--1", point}, Case{"+", point},
        Case{"1.5.3", point}, Case{"1e99999", point}, Case{"0x10", point}, Case{"1,000.5", point},
        Case{"inf", point}, Case{"nan", point}}) {
    EXPECT_EQ(ConversionMessage([&] { ParseBound(c.Text, c.Separator); }),
              "'" + std::string(c.Text) + "' is not a valid floating point value")
        << "with '" << c.Separator.Text() << "'";
  }
}

// Hexadecimal digits fill the 32 bits directly, so $FFFFFFFF is -1, while $aB is 10 * 16 + 11 =
// 171. Leading zeros do not count towards overflow: $0000000040 has ten digits and is still 64.
TEST(ParseLimit, AcceptsDecimalAndHexadecimalForms) {
  struct Case {
    const char *Text;
    std::int32_t Expected;
  };
  for (const Case &c :
       {Case{"64", 64}, Case{" 64", 64}, Case{"+64", 64}, Case{"064", 64}, Case{"$40", 64}, Case{"0x40", 64},
        Case{"x40", 64}, Case{"X40", 64}, Case{"0X40", 64}, Case{"$aB", 171}, Case{"-5", -5}, Case{"0", 0},
        Case{"2147483647", 2147483647}, Case{"-2147483647", -2147483647}, Case{"$FFFFFFFF", -1},
        Case{"$80000000", -2147483647 - 1}, Case{"$0000000040", 64}}) {
    std::int32_t value = 0;
    EXPECT_NO_THROW(value = ParseLimit(c.Text)) << "'" << c.Text << "'";
    EXPECT_EQ(value, c.Expected) << "'" << c.Text << "'";
  }
}

// Unlike a bound, a limit may not end in a blank, and a sign cannot precede a hexadecimal prefix.
// Decimal input stops at 2147483647 in both directions, so -2147483648 is refused although
// $80000000 yields that value; $100000000 needs a 33rd bit.
TEST(ParseLimit, RejectsEverythingElseWithTheWholeText) {
  for (const char *text : {"64 ", "6,4", "abc", "", " ", "-0x40", "+$40", "0x", "$", "x", "- 5", "2147483648",
                           "-2147483648", "99999999999", "$100000000", "$4G", "1e3"}) {
    EXPECT_EQ(ConversionMessage([&] { ParseLimit(text); }),
              "'" + std::string(text) + "' is not a valid integer value");
  }
}

} // namespace
} // namespace vortelia

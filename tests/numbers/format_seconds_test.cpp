// The render time in the status bar: fixed point with two decimals after
// rounding to six significant digits, the general format beyond that.

#include <gtest/gtest.h>

#include "numbers/number_formats.h"

namespace vortelia {
namespace {

// The elapsed time as the window computes it from two tick readings.
Extended SecondsOf(std::uint32_t milliseconds) { return static_cast<Extended>(milliseconds) * 0.001L; }

TEST(FormatSeconds, WritesTwoDecimals) {
  struct Case {
    std::uint32_t Milliseconds;
    const char *Expected;
  };
  for (const Case &c :
       {Case{0, "0,00"}, Case{4, "0,00"}, Case{5, "0,01"}, Case{42, "0,04"}, Case{1000, "1,00"},
        Case{1005, "1,01"}, Case{123456, "123,46"}, Case{999995, "1000,00"}, Case{123456789, "123457,00"}})
    EXPECT_EQ(FormatSeconds(SecondsOf(c.Milliseconds), DecimalSeparator::Comma()), c.Expected)
        << c.Milliseconds << " ms";
  EXPECT_EQ(FormatSeconds(SecondsOf(42), DecimalSeparator::Point()), "0.04");
}

TEST(FormatSeconds, FallsBackToTheGeneralFormatBeyondSixIntegerDigits) {
  struct Case {
    Extended Seconds;
    const char *Expected;
  };
  for (const Case &c : {Case{SecondsOf(4294967295u), "4,29497E6"}, Case{1234567.5L, "1,23457E6"},
                        // Six integer digits that round up to seven.
                        Case{999999.996L, "1E6"}})
    EXPECT_EQ(FormatSeconds(c.Seconds, DecimalSeparator::Comma()), c.Expected)
        << static_cast<double>(c.Seconds);
}

} // namespace
} // namespace vortelia

/*
 * On a mismatch the message gives both values as hex floats, which show every bit, and with nine
 * significant digits, enough to identify any finite single. The macro hands the comparison to
 * GoogleTest, which supplies the arguments' source text.
 */
#pragma once
// Bit-exact comparison of single-precision results, printed as hex floats.

#include <bit>
#include <cstdint>
#include <cstdio>

#include <gtest/gtest.h>

namespace vortelia::testing {

// Unlike ==, this tells 0.0 from -0.0 and accepts a NaN that has the same bits.
inline ::testing::AssertionResult SameFloat(const char *actualText, const char *expectedText, float actual,
                                            float expected) {
  if (std::bit_cast<std::uint32_t>(actual) == std::bit_cast<std::uint32_t>(expected))
    return ::testing::AssertionSuccess();
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%a (%.9g) but expected %a (%.9g)", static_cast<double>(actual),
                static_cast<double>(actual), static_cast<double>(expected), static_cast<double>(expected));
  return ::testing::AssertionFailure() << actualText << " is " << buffer << " from " << expectedText;
}

} // namespace vortelia::testing

#define EXPECT_SAME_FLOAT(actual, expected)                                                                  \
  EXPECT_PRED_FORMAT2(::vortelia::testing::SameFloat, actual, expected)

#pragma once
// Bit-exact comparison of single-precision results, printed as hex floats.
// SameBits needs nothing but the standard library (the fuzz targets use it);
// EXPECT_SAME_FLOAT is the GoogleTest form.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

namespace vortelia::testing {

// Equal bit for bit: -0 differs from +0, a NaN equals only the same NaN.
inline bool SameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// "0x1.8p+0 (1.5)"
inline std::string FloatText(float value) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%a (%.9g)", static_cast<double>(value), static_cast<double>(value));
  return buffer;
}

} // namespace vortelia::testing

#ifdef GTEST_API_
namespace vortelia::testing {

inline ::testing::AssertionResult SameFloat(const char *actualText, const char *expectedText, float actual,
                                            float expected) {
  if (SameBits(actual, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actualText << " is " << FloatText(actual) << " but expected "
                                       << FloatText(expected) << " from " << expectedText;
}

} // namespace vortelia::testing

#define EXPECT_SAME_FLOAT(actual, expected)                                                                  \
  EXPECT_PRED_FORMAT2(::vortelia::testing::SameFloat, actual, expected)
#endif

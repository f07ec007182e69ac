// How a bound is written into its field, and that every single-precision
// bound reads back from its text unchanged.

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "numbers/number_formats.h"
#include "support/case_name.h"

namespace vortelia {
namespace {

// One row of the table: a single and the text expected for it under each separator. Because Value
// is a float, 0.1f already means the nearest single, so the expected texts show that single's own
// digits, up to fifteen significant ones.
struct BoundText {
  const char *Name;
  float Value;
  const char *Comma, *Point;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// BoundText; otherwise a failing case falls back to the default printing.
void PrintTo(const BoundText &c, std::ostream *out) {
  testing::PrintName(c, out) << testing::Decimal(c.Value) << " written " << testing::Quoted(c.Comma)
                             << " and " << testing::Quoted(c.Point);
}

class FormatBoundCase : public ::testing::TestWithParam<BoundText> {};

TEST_P(FormatBoundCase, WritesTheFieldText) {
  const BoundText &c = GetParam();
  EXPECT_EQ(FormatBound(c.Value, DecimalSeparator::Comma()), c.Comma);
  EXPECT_EQ(FormatBound(c.Value, DecimalSeparator::Point()), c.Point);
}

// Negative zero is expected as a plain "0", so its sign does not survive writing. 0.0001f is
// slightly below 1E-4, which makes its exponent -5 and puts it in scientific notation.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatBoundCase,
    ::testing::Values(BoundText{"MinusTwo", -2.0f, "-2", "-2"},
                      BoundText{"OneAndAQuarter", 1.25f, "1,25", "1.25"},
                      BoundText{"MinusOneAndAQuarter", -1.25f, "-1,25", "-1.25"},
                      BoundText{"Zero", 0.0f, "0", "0"}, BoundText{"NegativeZero", -0.0f, "0", "0"},
                      BoundText{"NearestToATenth", 0.1f, "0,100000001490116", "0.100000001490116"},
                      BoundText{"NearestToThreeTenths", 0.3f, "0,300000011920929", "0.300000011920929"},
                      // Exponent -3 is the last written in fixed notation.
                      BoundText{"NearestToAThousandth", 0.001f, "0,00100000004749745", "0.00100000004749745"},
                      BoundText{"NearestToATenThousandth", 0.0001f, "9,99999974737875E-5",
                                "9.99999974737875E-5"},
                      BoundText{"NegativeSmall", -0.00001f, "-9,99999974737875E-6", "-9.99999974737875E-6"},
                      BoundText{"Exact", 123456.789f, "123456,7890625", "123456.7890625"},
                      // Fifteen integer digits are still fixed; the exact value is shown rounded.
                      BoundText{"NearestToTenToThe15", 1e15f, "999999986991104", "999999986991104"},
                      BoundText{"NearestToTenToThe20", 1e20f, "1,00000002004088E20", "1.00000002004088E20"},
                      BoundText{"Largest", FLT_MAX, "3,40282346638529E38", "3.40282346638529E38"},
                      BoundText{"SmallestDenormal", std::numeric_limits<float>::denorm_min(),
                                "1,40129846432482E-45", "1.40129846432482E-45"}),
    ::vortelia::testing::ByName());

// Finite singles of every kind: random bit patterns (normal and denormal,
// both signs), plus the extremes.
std::vector<float> SampleSingles() {
  // nextafter(FLT_MIN, 0) is the largest denormal, and 16777216 is 2^24, above which neighbouring
  // singles are 2 apart.
  std::vector<float> values{FLT_MAX, -FLT_MAX, FLT_MIN, -FLT_MIN,   std::numeric_limits<float>::denorm_min(),
                            0.0f,    1.0f,     -2.0f,   1.25f,      std::nextafter(FLT_MIN, 0.0f),
                            1e15f,   1e-4f,    0.001f,  16777216.0f};
  // The fixed seed yields the same samples on each call, so both separators are tested with
  // identical values and a failure can be repeated.
  std::mt19937 random(20240611);
  while (values.size() < 100000) {
    // The generator's result type may be wider than 32 bits, and bit_cast accepts only types of
    // equal size, hence the cast first.
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    // Zero is skipped because the pattern 0x80000000 is negative zero, which is written as "0" and
    // would read back with different bits.
    if (std::isfinite(value) && value != 0.0f) values.push_back(value);
  }
  return values;
}

TEST(FormatBound, EveryFiniteSingleReadsBackUnchanged) {
  for (const DecimalSeparator &separator : {DecimalSeparator::Comma(), DecimalSeparator::Point()}) {
    int failures = 0;
    for (float value : SampleSingles()) {
      const std::string text = FormatBound(value, separator);
      // ParseBound returns an extended value and StoreSingle narrows it. Nine significant digits
      // are enough to identify a single, so the fifteen written leave room for the narrowing to
      // land on the same one.
      const float back = StoreSingle(ParseBound(text, separator));
      // Comparing bits also catches a lost sign on zero, which == on floats would accept.
      if (std::bit_cast<std::uint32_t>(back) != std::bit_cast<std::uint32_t>(value)) {
        ADD_FAILURE() << std::hexfloat << value << " was written as " << text << " and read back as " << back;
        // Ten failures end the whole test, so the separator that follows is not tried.
        if (++failures == 10) return;
      }
    }
  }
}

} // namespace
} // namespace vortelia

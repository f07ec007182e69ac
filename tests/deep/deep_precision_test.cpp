/*
 * Checks what a deep render settles before it draws: the bits b that a view's bounds need against
 * its pixel spacing, the switch to the wide type, and the reference orbit at the view's centre.
 * PrecisionOf comes first, and its result is passed on to ReferencePointOf and
 * ComputeReferenceOrbit, so all three tests lean on it. Expected values are worked out by hand or
 * read by MPFR and compared exactly, except for two tiny margins that are allowed a few units in
 * the last place.
 */
#include <gtest/gtest.h>

#include <string>

#include "deep/deep_precision.h"
#include "deep/exact_decimal.h"
#include "deep/reference_orbit.h"

namespace vortelia::deep {
namespace {

// 2^power exactly, as a decimal text.
std::string PowerOfTwoText(int power) {
  Mpq value;
  mpq_set_ui(value.get(), 1, 1);
  // The shift count is unsigned, so a negative power is negated and becomes a division; both ways
  // the rational stays exact.
  if (power >= 0)
    mpq_mul_2exp(value.get(), value.get(), static_cast<mp_bitcnt_t>(power));
  else
    mpq_div_2exp(value.get(), value.get(), static_cast<mp_bitcnt_t>(-power));
  return ExactDecimal(value.get());
}

// One view and picture size with the expected b and number type; the orbit precision is not listed
// because it must be b + 64.
struct PrecisionCase {
  const char *Name;
  DeepView View;
  std::int32_t Width;
  std::int32_t Height;
  std::int64_t Bits;
  bool Wide;
};

// b is the base-2 logarithm of the largest bound's magnitude over the smallest non-zero spacing,
// rounded up and never below 0. So 1023 and 1024 both give 10, while 1025 gives 11. With no extent
// at all b is 0, and the bounds' own size decides the type: 0.5 stays double, 1e-300 is wide.
TEST(DeepPrecision, IsTheCeilingOfTheExactRatio) {
  const PrecisionCase cases[] = {
      {"default view", DefaultDeepView(), 380, 239, 8, false}, // 2 / (3.25 / 380) = 233.8
      {"ratio 2^10 exactly", {"0", "1", "0", "1"}, 1024, 1024, 10, false},
      {"ratio 1023", {"0", "1", "0", "1"}, 1023, 1023, 10, false},
      {"ratio 1025", {"0", "1", "0", "1"}, 1025, 1025, 11, false},
      {"the smaller spacing counts", {"0", "1", "0", "0.001"}, 1, 1, 10, false}, // 1 / 0.001
      {"a zero extent is skipped", {"0.3", "0.3", "-1", "1"}, 7, 100, 6, false}, // 1 / 0.02
      {"mirrored", {"1", "0", "1", "0"}, 1024, 1024, 10, false},
      {"below 0 stays 0", {"-0.001", "0.001", "-0.001", "0.001"}, 1, 1, 0, false},
      {"zero extents", {"0.5", "0.5", "0.5", "0.5"}, 3, 3, 0, false},
      {"zero extents far down", {"1e-300", "1e-300", "0", "0"}, 3, 3, 0, true},
      {"spacing 2^-960: double", {"0", PowerOfTwoText(-960), "0", PowerOfTwoText(-960)}, 1, 1, 0, false},
      {"spacing 2^-961: wide", {"0", PowerOfTwoText(-960), "0", PowerOfTwoText(-960)}, 2, 2, 1, true},
      {"1e-300 at 1", {"1", "1." + std::string(299, '0') + "1", "0", "0"}, 1, 1, 997, true},
  };
  for (const PrecisionCase &c : cases) {
    DeepView view = c.View;
    // The brace-initialised views give only their four bounds, so one valid limit is set for every
    // case.
    view.Limit = 100;
    const DeepPrecision precision = PrecisionOf(view, c.Width, c.Height);
    EXPECT_EQ(precision, (DeepPrecision{c.Bits, c.Bits + 64, c.Wide})) << c.Name;
  }
}

TEST(DeepPrecision, ReferenceIsTheCentreRoundedToTheOrbitPrecision) {
  const DeepView view{"0.1", "0.2", "0.3", "0.4", 100, 0};
  const DeepPrecision precision = PrecisionOf(view, 1, 1); // 0.4 / 0.1: b = 2
  ASSERT_EQ(precision.OrbitBits, 66);
  const ReferencePointText point = ReferencePointOf(view, precision);
  // MPFR's own correctly rounded reading of the centre's decimal text.
  for (const auto &[text, expected] : {std::pair{point.Re, "0.15"}, std::pair{point.Im, "0.35"}}) {
    // 66 is the orbit precision asserted above, b = 2 plus 64. Neither 0.15 nor 0.35 is finite in
    // binary, so a point rounded to another precision would give another exact text.
    Mpfr rounded(66);
    mpfr_set_str(rounded.get(), expected, 10, MPFR_RNDN);
    Mpq exact;
    mpfr_get_q(exact.get(), rounded.get());
    EXPECT_EQ(text, ExactDecimal(exact.get()));
  }
  // The centre (-2 + 1.25) / 2 = -3/8 is exact in binary, so rounding leaves its short text as it
  // is.
  const ReferencePointText centre =
      ReferencePointOf(DefaultDeepView(), PrecisionOf(DefaultDeepView(), 380, 239));
  EXPECT_EQ(centre.Re, "-0.375");
  EXPECT_EQ(centre.Im, "0");
}

TEST(DeepPrecision, OrbitEndsAtEscapeOrLimit) {
  DeepControl control;
  ReferenceOrbit<double> orbit;
  // c = 1: 0, 1, 2, 5: |5|^2 > 4 at step 3.
  const DeepView outside{"0.5", "1.5", "-0.5", "0.5", 100, 0};
  ASSERT_TRUE(ComputeReferenceOrbit(outside, PrecisionOf(outside, 1, 1), control, orbit));
  EXPECT_EQ(orbit.Last, 3);
  EXPECT_TRUE(orbit.Escaped);
  // Points holds real and imaginary parts in turn, for steps 0 to Last: four points, eight values.
  EXPECT_EQ(orbit.Points, (std::vector<double>{0, 0, 1, 0, 2, 0, 5, 0}));
  // A margin is |Z|^2 - 4. Step 2 has margin 0 and the orbit still goes on, so escape needs a
  // margin strictly above 0.
  EXPECT_EQ(orbit.Margins, (std::vector<double>{-4, -3, 0, 21}));
  // c = -2 never escapes (|z|^2 = 4 goes on): the orbit runs to the limit.
  const DeepView edge{"-2.5", "-1.5", "-0.5", "0.5", 50, 0};
  ASSERT_TRUE(ComputeReferenceOrbit(edge, PrecisionOf(edge, 1, 1), control, orbit));
  EXPECT_EQ(orbit.Last, 50);
  EXPECT_FALSE(orbit.Escaped);
  // Index 100 is the real part at step 50: the orbit of -2 goes 0, -2, 2 and then stays at 2.
  EXPECT_EQ(orbit.Points[100], 2.0);
  EXPECT_EQ(orbit.Margins[50], 0.0); // exactly on the circle, not a rounding of 4
  // c = -2 + 2^-100: |Z|^2 - 4 is -4 2^-100 + 2^-200 at step 1 and about
  // -12 2^-100 at step 2, known to a few units of itself, not of 4.
  // The view is 2^-119 wide about that point, so the point has enough bits.
  const DeepView nearEdge{"-1."
                          "9999999999999999999999999999992111398470953727208522765347085975925640273688369333"
                          "29365734834937029518187046051025390625",
                          "-1."
                          "9999999999999999999999999999992111383424626036683242663347258299480895597609450206"
                          "61093707303734845481812953948974609375",
                          "0",
                          "0",
                          3,
                          0};
  ASSERT_TRUE(ComputeReferenceOrbit(nearEdge, PrecisionOf(nearEdge, 1, 1), control, orbit));
  // Next to 4 a double cannot hold a difference of 2^-98, so taking 4 from an already rounded
  // |Z|^2 would give 0 here. The subtraction has to happen at the orbit's precision, before the
  // result is rounded to double.
  EXPECT_DOUBLE_EQ(orbit.Margins[1], -0x1p-98);
  EXPECT_DOUBLE_EQ(orbit.Margins[2], -12 * 0x1p-100);
}

} // namespace
} // namespace vortelia::deep

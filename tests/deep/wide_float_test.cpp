/*
 * Checks a floating-point type made of a double mantissa and a separate integer exponent. For
 * arithmetic, a fixture turns random operands into 53-bit MPFR numbers, lets MPFR round the exact
 * result and converts it back for an equality check. Plain tests then cover conversion at the
 * edges of double's range, magnitude comparison and doubling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "deep/mp_values.h"
#include "deep/wide_float.h"

namespace vortelia::deep {
namespace {

// Every operation against MPFR at 53 bits, rounding to nearest, with MPFR's
// widest exponent range: the wide type promises exactly that result.
class WideAgainstMpfr : public ::testing::Test {
protected:
  // MPFR's default exponent range ends near 2^30, so operands with exponents around 2^40 would
  // overflow without the widening. The limits outlast a test, so the old ones are kept for
  // TearDown.
  void SetUp() override {
    oldMin_ = mpfr_get_emin();
    oldMax_ = mpfr_get_emax();
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
  }
  void TearDown() override {
    mpfr_set_emin(oldMin_);
    mpfr_set_emax(oldMax_);
  }

  // Both steps are exact: a double's mantissa fits in 53 bits, and scaling by a power of two
  // changes the exponent alone.
  static void Set(Mpfr &out, const WideFloat &value) {
    mpfr_set_d(out.get(), value.Mantissa, MPFR_RNDN);
    if (value.Mantissa != 0.0)
      mpfr_mul_2si(out.get(), out.get(), static_cast<long>(value.Exponent), MPFR_RNDN);
  }
  // MPFR returns a fraction in [0.5, 1) but the mantissa here lies in [1, 2), so one factor of two
  // moves over: 3 = 0.75 x 2^2 becomes 1.5 x 2^1.
  static WideFloat Get(const Mpfr &value) {
    if (mpfr_zero_p(value.get())) return WideFloat{};
    long exponent = 0;
    const double half = mpfr_get_d_2exp(&exponent, value.get(), MPFR_RNDN);
    return WideFloat{half * 2, exponent - 1};
  }

private:
  mpfr_exp_t oldMin_ = 0;
  mpfr_exp_t oldMax_ = 0;
};

TEST_F(WideAgainstMpfr, SumsDifferencesAndProductsAreCorrectlyRounded) {
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  // Exponents near each other (cancellation, alignment by 0..70 bits) and far apart, up to +/-10^6 and
  // beyond.
  const std::int64_t spreads[] = {0, 1, 52, 53, 54, 63, 64, 65, 66, 100, 1000000, std::int64_t{1} << 40};
  Mpfr a(53), b(53), r(53);
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::int64_t base = static_cast<std::int64_t>(random() % 2000001) - 1000000;
    const std::int64_t spread = spreads[random() % std::size(spreads)];
    // Lies between base - spread and base + spread; a spread of 0 gives modulus 1 and so equal
    // exponents.
    const std::int64_t other = base - spread + static_cast<std::int64_t>(random() % (2 * spread + 1));
    WideFloat x{mantissa(random) * (random() % 2 ? -1 : 1), base};
    WideFloat y{mantissa(random) * (random() % 2 ? -1 : 1), other};
    // Every seventh y is almost -x, off by 0 to 7 steps of 2^-52, so the sum cancels to zero or to
    // a few low bits.
    if (i % 7 == 0)
      y = WideFloat{-x.Mantissa * (1 + 0x1p-52 * static_cast<double>(random() % 8)), x.Exponent};
    // Placed last so that a zero operand wins over the near-cancelling one, as at i = 0.
    if (i % 101 == 0) y = WideFloat{};
    Set(a, x);
    Set(b, y);
    mpfr_add(r.get(), a.get(), b.get(), MPFR_RNDN);
    ASSERT_EQ(x + y, Get(r)) << i;
    mpfr_sub(r.get(), a.get(), b.get(), MPFR_RNDN);
    ASSERT_EQ(x - y, Get(r)) << i;
    mpfr_mul(r.get(), a.get(), b.get(), MPFR_RNDN);
    ASSERT_EQ(x * y, Get(r)) << i;
    ++checked;
  }
  EXPECT_EQ(checked, 20000);
}

TEST(WideFloat, ConvertsDoublesBothWays) {
  const double values[] = {0.0,
                           1.0,
                           -1.5,
                           3.0,
                           0x1p-1022,
                           0x1p-1074,
                           -0x1.8p-1070,
                           0x1.fffffffffffffp1023,
                           std::numeric_limits<double>::denorm_min() * 12345};
  for (const double value : values) {
    const WideFloat wide = ToWide(value);
    EXPECT_EQ(ToDouble(wide), value) << value;
    if (value != 0.0) {
      EXPECT_TRUE(std::abs(wide.Mantissa) >= 1.0 && std::abs(wide.Mantissa) < 2.0) << value;
    }
  }
  // A subnormal double is normalised too, so its exponent drops below -1022, the lowest of a
  // normal double.
  EXPECT_EQ(ToWide(0x1p-1074).Exponent, -1074);
  // Out of double's range: to zero with one rounding, or to infinity.
  EXPECT_EQ(ToDouble(WideFloat{1.5, -1075}), 0x1p-1074); // 1.5 x 2^-1075 rounds up
  EXPECT_EQ(ToDouble(WideFloat{1.0, -1075}), 0.0);       // the tie goes to even
  EXPECT_EQ(ToDouble(WideFloat{1.0, -5000}), 0.0);
  EXPECT_EQ(ToDouble(WideFloat{1.0, 1024}), std::numeric_limits<double>::infinity());
}

// Exponents decide before mantissas: 1.9 x 2^-5 is about 0.059, less than 2^-4 = 0.0625. Zero
// ranks below even 2^-100000.
TEST(WideFloat, ComparesMagnitudesAndDoublesExactly) {
  EXPECT_TRUE(MagnitudeLess(WideFloat{}, WideFloat{1.0, -100000}));
  EXPECT_TRUE(MagnitudeLess(WideFloat{1.9, -5}, WideFloat{1.0, -4}));
  EXPECT_TRUE(MagnitudeLess(WideFloat{1.25, 7}, WideFloat{1.5, 7}));
  EXPECT_FALSE(MagnitudeLess(WideFloat{1.5, 7}, WideFloat{1.5, 7}));
  EXPECT_EQ(Twice(WideFloat{-1.25, -3000}), (WideFloat{-1.25, -2999}));
  EXPECT_EQ(Twice(WideFloat{}), WideFloat{});
}

} // namespace
} // namespace vortelia::deep

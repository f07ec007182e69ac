// The escape-time count: the edge cases of the loop, the points where single
// precision with extended intermediates parts company with a double loop, and
// the overflow of huge points.

#include "engine/escape_count.h"

#include <cfloat>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "support/case_name.h"
#include "support/throws.h"

namespace vortelia {
namespace {

// Expected is the step in which |z|^2 first exceeds 4, or limit + 1 if that happens in none of the
// first limit steps. For c = 1, z runs through 1, 2, 5: the square 4 does not yet exceed the
// bound, 25 does, so the count is 3.
struct CountCase {
  const char *Name;
  float Re, Im;
  float Limit;
  std::int32_t Expected;
};

void PrintTo(const CountCase &c, std::ostream *out) {
  testing::PrintName(c, out) << "Re " << testing::Decimal(c.Re) << " Im " << testing::Decimal(c.Im)
                             << " limit " << testing::Decimal(c.Limit) << " count " << c.Expected;
}

class EscapeCountCase : public ::testing::TestWithParam<CountCase> {};

TEST_P(EscapeCountCase, ReturnsTheCount) {
  const CountCase &c = GetParam();
  EXPECT_EQ(EscapeCount(c.Re, c.Im, c.Limit), c.Expected);
}

// The largest float below 2^64, since floats between 2^63 and 2^64 are 2^40 apart. Its square,
// about 2^128 - 2^105, still fits under FLT_MAX = 2^128 - 2^104, so such a point escapes in step 1
// instead of overflowing.
const float TwoTo64MinusTwoTo40 = std::ldexp(1.0f, 64) - std::ldexp(1.0f, 40);

// clang-format off
INSTANTIATE_TEST_SUITE_P(Points, EscapeCountCase, ::testing::Values(
    //        name                            Re c                  Im c                  limit  count
    CountCase{"Origin",                       0.0f,                 0.0f,                 512,   513},
    // |z|^2 is exactly 4 in every step, which does not stop the loop.
    CountCase{"MinusTwo",                     -2.0f,                0.0f,                 512,   513},
    CountCase{"One",                          1.0f,                 0.0f,                 512,   3},
    CountCase{"OnePlusI",                     1.0f,                 1.0f,                 512,   2},
    CountCase{"Three",                        3.0f,                 0.0f,                 512,   1},
    CountCase{"Quarter",                      0.25f,                0.0f,                 512,   513},
    // Escaping in step M + 1 is indistinguishable from not escaping.
    CountCase{"OnePlusIUnderLimitOne",        1.0f,                 1.0f,                 1,     2},
    CountCase{"OneEscapesInStepLimitPlusOne", 1.0f,                 0.0f,                 2,     3},
    CountCase{"OriginUnderLimitOne",          0.0f,                 0.0f,                 1,     2},
    CountCase{"OriginUnderHighestLimit",      0.0f,                 0.0f,                 32767, 32768},
    CountCase{"Pixel255x175",                 0.180921003f,         0.580543935f,         512,   164},
    CountCase{"Pixel207x49",                  -0.229605302f,        -0.737447679f,        512,   47},
    CountCase{"LargestSingleBelowTwoTo64",    TwoTo64MinusTwoTo40,  0.0f,                 512,   1},
    CountCase{"LargestImaginaryBelowTwoTo64", 0.0f,                 -TwoTo64MinusTwoTo40, 512,   1}),
    ::vortelia::testing::ByName());
// clang-format on

struct OverflowCase {
  const char *Name;
  // There is no expected count, because the call has to end in an exception.
  float Re, Im;
};

void PrintTo(const OverflowCase &c, std::ostream *out) {
  testing::PrintName(c, out) << "Re " << testing::Decimal(c.Re) << " Im " << testing::Decimal(c.Im);
}

class EscapeCountOverflow : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(EscapeCountOverflow, RaisesOverflowInTheFirstStep) {
  const OverflowCase &c = GetParam();
  EXPECT_EQ(testing::MessageOf<FloatingPointError>([&] { EscapeCount(c.Re, c.Im, 512); }),
            "Floating point overflow");
}

// Each point has one coordinate of magnitude 2^64 or more, whose square is at least 2^128 and so
// beyond FLT_MAX. With the cases just below 2^64, this fixes the threshold from both sides, for
// either axis and regardless of sign.
INSTANTIATE_TEST_SUITE_P(HugePoints, EscapeCountOverflow,
                         ::testing::Values(OverflowCase{"RealTwoTo64", std::ldexp(1.0f, 64), 0.0f},
                                           OverflowCase{"NegativeRealTwoTo64", -std::ldexp(1.0f, 64), 0.0f},
                                           OverflowCase{"ImaginaryTwoTo64", 0.0f, std::ldexp(1.0f, 64)},
                                           OverflowCase{"LargestSingle", FLT_MAX, 0.0f}),
                         ::vortelia::testing::ByName());

// The textbook loop with z held in double precision.
std::int32_t DoubleLoopCount(double re, double im, std::int32_t limit) {
  double x = 0;
  double y = 0;
  for (std::int32_t n = 1;; ++n) {
    // The new x waits in nextX because the line for y still needs the old one. Starting from z =
    // 0, the first step gives z = c.
    const double nextX = x * x - y * y + re;
    y = 2 * x * y + im;
    x = nextX;
    // The comparison is strict, so |z| = 2 goes on. A point that never escapes leaves with limit +
    // 1, the same convention as EscapeCount, which makes the two counts comparable.
    if (x * x + y * y > 4 || n > limit) return n;
  }
}

// Checks the double loop's count as well as EscapeCount's, so the test also fails if a chosen
// point stops telling the two precisions apart. For the first point the counts are 180 and 164.
TEST(EscapeCount, SinglePrecisionStateDiffersFromADoubleLoopNearTheBoundary) {
  struct Trap {
    float Re, Im;
    std::int32_t Single, Double;
  };
  for (const Trap &t :
       {Trap{0.180921003f, 0.580543935f, 164, 180}, Trap{-0.229605302f, -0.737447679f, 47, 48}}) {
    SCOPED_TRACE(::testing::Message() << "c = " << t.Re << " + " << t.Im << "i");
    EXPECT_EQ(DoubleLoopCount(t.Re, t.Im, 512), t.Double);
    EXPECT_EQ(EscapeCount(t.Re, t.Im, 512), t.Single);
  }
}

} // namespace
} // namespace vortelia

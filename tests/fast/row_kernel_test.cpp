// The row kernels against the reference EscapeCount, on rows chosen to reach
// the cases where a fast lane cannot prove its arithmetic. Every kernel is
// tested by name on every processor that can run it, and reported as skipped
// where it cannot, so that none is covered only where it is the best one. The
// vector kernels also audit each block they went through unflagged against the
// exact steps, which finds an unproven step even where the count comes out right.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/extended.h"
#include "engine/fast/kernel_parts.h"
#include "engine/fast/row_kernel.h"
#include "engine/pixel_mapping.h"
#include "hazard_rows.h"

namespace vortelia::fast {

// A kernel as its name where a case fails ("where GetParam() = avx2"); beside
// KernelIsa, where GoogleTest looks for it.
static void PrintTo(KernelIsa isa, std::ostream *out) { *out << KernelName(isa); }

namespace {

using Row = hazards::HazardRow; // StepX, Xmin, Im, Width, Limit

std::string Describe(const Row &row) {
  char text[200];
  std::snprintf(text, sizeof text, "stepX=%a xmin=%a im=%a width=%d limit=%g", row.StepX, row.Xmin, row.Im,
                row.Width, row.Limit);
  return text;
}

std::string KernelCaseName(const testing::TestParamInfo<KernelIsa> &kernel) {
  return KernelName(kernel.param);
}

class RowKernel : public testing::TestWithParam<KernelIsa> {
protected:
  void SetUp() override {
    if (!KernelAvailable(GetParam()))
      GTEST_SKIP() << "this processor cannot run the " << KernelName(GetParam()) << " kernel";
  }

  // Checks the kernel on the rows against the reference; returns the blocks redone exactly.
  std::uint64_t Check(const std::vector<Row> &rows) {
    const KernelIsa isa = GetParam();
    std::uint64_t redone = 0;
    for (const Row &row : rows) {
      const std::vector<std::int32_t> expected = hazards::ReferenceCounts(row);
      std::vector<std::int32_t> counts(static_cast<std::size_t>(row.Width), -1);
      RowStats stats;
      stats.Audit = true;
      if (!EscapeCountsRow(isa, row.StepX, row.Xmin, row.Im, row.Width, row.Limit, counts.data(), {},
                           &stats)) {
        ADD_FAILURE() << "row abandoned";
        return redone;
      }
      redone += stats.RedoneBlocks;
      if (stats.WrongBlocks != 0) {
        ADD_FAILURE() << KernelName(isa) << ": " << stats.WrongBlocks
                      << " blocks went through unflagged to a wrong state, first at re " << std::hexfloat
                      << stats.WrongRe << " im " << stats.WrongIm << ", in " << Describe(row);
        return redone;
      }
      for (std::int32_t column = 0; column < row.Width; ++column) {
        const auto i = static_cast<std::size_t>(column);
        if (counts[i] != expected[i]) {
          ADD_FAILURE() << KernelName(isa) << " column " << column << " of " << Describe(row) << ": got "
                        << counts[i] << ", reference " << expected[i];
          return redone;
        }
      }
    }
    return redone;
  }

  bool IsVector() const { return GetParam() != KernelIsa::Portable; }
};

INSTANTIATE_TEST_SUITE_P(Kernels, RowKernel,
                         testing::Values(KernelIsa::Portable, KernelIsa::Avx2, KernelIsa::Avx512),
                         KernelCaseName);

TEST_P(RowKernel, DefaultViewRowsAtSeveralLimits) {
  std::vector<Row> rows;
  for (float limit : {1.0f, 2.0f, 3.0f, 17.0f, 512.0f, 2000.0f}) {
    const std::int32_t width = 157, height = 97;
    const Steps steps = PixelSteps(DefaultBounds, width, height);
    for (std::int32_t r = 0; r<height; r += limit> 600 ? 3 : 1) {
      const Point first = PixelPoint(0, r, steps.StepX, steps.StepY, DefaultBounds.Xmin, DefaultBounds.Ymin);
      rows.push_back({steps.StepX, DefaultBounds.Xmin, first.Im, width, limit});
    }
  }
  Check(rows);
}

// Points with few significant bits keep the early sums exact, so that they land
// on midpoints of single precision and the squares on ties; the lanes must
// notice and redo those steps.
TEST_P(RowKernel, DyadicPointsReachMidpointsAndTies) {
  std::vector<Row> rows;
  for (float start : {-2.0f, -1.5f, -0.875f, -0.25f, 0.25f})
    for (float step : {0x1p-7f, 0x1p-10f, 0x1p-14f})
      for (std::int32_t j = -48; j <= 48; j += 5)
        rows.push_back({step, start, static_cast<float>(j) * 0x1p-6f, 64, 400.0f});
  const std::uint64_t redone = Check(rows);
  if (IsVector()) {
    EXPECT_GT(redone, 0u);
  }
}

// Points whose orbit squares an x or y of 13 significant bits: the square is a
// tie of single precision, and rounding it the wrong way changes the orbit. The
// points are found with the reference arithmetic and checked one by one.
TEST_P(RowKernel, SquaresOnTies) {
  const auto isTie = [](Extended square) {
    const double value = static_cast<double>(square); // exact: at most 48 bits
    int exponent = 0;
    const double scaled = std::ldexp(std::frexp(value, &exponent), 25);
    return value != 0 && scaled == std::floor(scaled) && std::fmod(scaled, 2.0) == 1.0;
  };
  // The step of the first tie, if the orbit escapes well after it.
  const auto tieStep = [&](float re, float im) {
    float x = 0, y = 0, xx = 0, yy = 0;
    std::int32_t tie = 0;
    for (std::int32_t n = 1; n <= 800; ++n) {
      y = static_cast<float>(static_cast<Extended>(x) * y * 2 + im);
      x = static_cast<float>((static_cast<Extended>(xx) - yy) + re);
      const Extended xSquare = static_cast<Extended>(x) * x, ySquare = static_cast<Extended>(y) * y;
      if (tie == 0 && (isTie(xSquare) || isTie(ySquare))) tie = n;
      xx = static_cast<float>(xSquare);
      yy = static_cast<float>(ySquare);
      if (static_cast<Extended>(xx) + yy > 4) return n > tie + 40 ? tie : 0;
    }
    return 0;
  };
  std::mt19937 random(99);
  std::uniform_real_distribution<float> re(-2.0f, 0.5f), im(0.0f, 1.2f);
  std::vector<Row> rows;
  while (rows.size() < 100) {
    const float a = re(random), b = im(random);
    if (tieStep(a, b) != 0) rows.push_back({0.0f, a, b, 1, 800.0f});
  }
  Check(rows);
}

// |z|^2 = 4 exactly goes on: c = -2 (z = 2 for ever), c = 2i (z = 2i, then escapes),
// c = 1 (|z|^2 = 1, 4, 25); around them the sums come within rounding of 4.
TEST_P(RowKernel, SquaresAddingUpToFour) {
  std::vector<Row> rows;
  for (float limit : {1.0f, 2.0f, 3.0f, 512.0f, 32767.0f}) {
    rows.push_back({0.25f, -2.0f, 0.0f, 20, limit});
    rows.push_back({0x1p-22f, -2.0f - 8 * 0x1p-22f, 0.0f, 16, limit});
    rows.push_back({0x1p-20f, 1.0f - 4 * 0x1p-20f, 0.0f, 9, limit});
    rows.push_back({0.5f, -2.0f, 2.0f, 9, limit});
    rows.push_back({0.5f, -2.0f, -2.0f, 9, limit});
    rows.push_back({0x1p-23f, -8 * 0x1p-23f, 2.0f, 16, limit});
    rows.push_back({0.5f, -1.0f, 1.0f, 6, limit});
    // Re c = +-2 beside an Im c whose square is at, just above and just below
    // 2^-62, half the extended ulp of 4: whether the first step's sum passes 4.
    for (float im : {0x1p-31f, 0x1.000002p-31f, 0x1.fffffep-32f})
      for (float sign : {-1.0f, 1.0f})
        rows.push_back({4.0f, -2.0f, sign * im, 2, limit});
  }
  Check(rows);
}

// Rows just off the real axis: Im z stays tiny, so xx - yy loses yy in double
// precision unless the lane notices; Im c down to subnormal and 2^-60.
TEST_P(RowKernel, TinyImaginaryParts) {
  std::vector<Row> rows;
  for (float im :
       {0.0f, -0.0f, 1e-45f, -1e-40f, 0x1p-60f, 0x1.fffffep-61f, -1e-20f, 1e-10f, -6e-8f, 1e-7f, 3e-5f})
    for (float limit : {64.0f, 1500.0f})
      rows.push_back({2.25f / 150.0f, -2.0f, im, 151, limit});
  Check(rows);
}

// A mirrored view (Ymin -0) has a row at Im c = -0. Its counts are those of the
// row at +0, and it costs no more: where Im c is 0 the sum 2xy + Im c is exact,
// whatever the sign of the zero, so no block needs a redo on its account. The
// row runs along the real axis through the set, where every orbit takes the
// whole limit in steps (a kernel that took -0 for a tiny Im c redid every block).
TEST_P(RowKernel, RowAtMinusZeroAsAtPlusZero) {
  const float step = 2.25f / 599.0f, xmin = -2.0f, limit = 2000.0f;
  const std::int32_t width = 600;
  const auto run = [&](float im, RowStats &stats) {
    std::vector<std::int32_t> counts(static_cast<std::size_t>(width), -1);
    stats.Audit = true;
    EXPECT_TRUE(EscapeCountsRow(GetParam(), step, xmin, im, width, limit, counts.data(), {}, &stats));
    EXPECT_EQ(stats.WrongBlocks, 0u) << "im " << im;
    return counts;
  };
  RowStats plusStats, minusStats;
  const std::vector<std::int32_t> plus = run(0.0f, plusStats);
  const std::vector<std::int32_t> minus = run(-0.0f, minusStats);
  EXPECT_EQ(plus, hazards::ReferenceCounts({step, xmin, 0.0f, width, limit}));
  EXPECT_EQ(minus, plus);
  EXPECT_LE(minusStats.RedoneBlocks, plusStats.RedoneBlocks)
      << KernelName(GetParam()) << " redid " << minusStats.RedoneBlocks << " blocks at -0, "
      << plusStats.RedoneBlocks << " at +0";
}

// Re c near 0: below 2^-27 the portable kernel takes over; at 0 Re z sums stay exact.
TEST_P(RowKernel, TinyRealParts) {
  std::vector<Row> rows;
  for (float im : {0.3f, -0.75f, 1.0f})
    for (float step : {1e-11f, 3e-9f, 0.0f})
      rows.push_back({step, -20 * step, im, 41, 700.0f});
  rows.push_back({1e-10f, 0.0f, 0.5f, 10, 700.0f});
  Check(rows);
}

// Small rows zoomed on points of the boundary, where orbits run long, cycle late
// or never, up to the highest limit.
TEST_P(RowKernel, NearTheBoundary) {
  struct Spot {
    float Re, Im, Width;
  };
  const Spot spots[] = {
      {-0.7485f, 0.1f, 4e-3f},
      {-0.75f, 0.0f, 1e-5f},
      {-0.75f, 1e-4f, 1e-5f},
      {0.25f, 0.0f, 1e-4f},
      {0.2501f, 1e-6f, 1e-6f},
      {-1.25f, 0.0f, 1e-5f},
      {-0.1011f, 0.9563f, 1e-4f},
      {-1.7687f, 0.0017f, 1e-5f},
      {0.28f, 0.008f, 1e-4f},
      {-1.401155f, 0.0f, 1e-6f},
      {-0.16070135f, 1.0375665f, 1e-6f},
      {-0.5251993f, 0.5251993f, 1e-6f},
  };
  std::vector<Row> rows;
  for (const Spot &spot : spots)
    for (float limit : {4096.0f, 32767.0f}) {
      const std::int32_t width = limit > 5000 ? 24 : 40;
      rows.push_back(
          {spot.Width / static_cast<float>(width), spot.Re - spot.Width / 2, spot.Im, width, limit});
    }
  Check(rows);
}

// Inside the set most orbits settle on a cycle within a few dozen steps, which
// the kernels detect early; rows across the main cardioid, the bulbs of periods
// 2, 3 and 4, and across their borders (half the row just inside, half just
// outside, where the orbits escape late), with limits around the early steps
// and up to the highest. Dyadic rows inside reach midpoints and redo blocks.
TEST_P(RowKernel, CyclesInsideTheSetAndJustOutside) {
  struct Spot {
    float Re, Im, Width;
  };
  constexpr double Pi = 3.14159265358979323846;
  std::vector<Spot> spots = {
      {-0.3f, 0.0f, 0.4f},    {-0.3f, 0.17f, 0.4f},  {-0.12f, -0.3f, 0.3f},
      {-1.0f, 0.0f, 0.4f},    {-1.0f, 0.12f, 0.2f},  {-0.1225f, 0.7449f, 0.1f},
      {-1.755f, 0.0f, 0.03f}, {0.28f, 0.53f, 0.04f}, {-0.1565f, 1.0322f, 0.03f},
  };
  // Borders of the main cardioid, c = e^{it} / 2 - e^{2it} / 4, and of the
  // period-2 disc, c = -1 + e^{it} / 4, crossed by narrow rows.
  for (double t = 0.3; t < Pi; t += 0.4) {
    spots.push_back({static_cast<float>(std::cos(t) / 2 - std::cos(2 * t) / 4),
                     static_cast<float>(std::sin(t) / 2 - std::sin(2 * t) / 4), 1e-4f});
    spots.push_back({static_cast<float>(-1 + std::cos(t) / 4), static_cast<float>(std::sin(t) / 4), 1e-4f});
  }
  std::vector<Row> rows;
  for (const Spot &spot : spots)
    for (float limit : {17.0f, 63.0f, 64.0f, 65.0f, 300.0f, 4096.0f, 32767.0f}) {
      const std::int32_t width = limit > 5000 ? 24 : 40;
      rows.push_back(
          {spot.Width / static_cast<float>(width), spot.Re - spot.Width / 2, spot.Im, width, limit});
    }
  for (float start : {-0.75f, -0.5f, -1.25f})
    for (std::int32_t j = -12; j <= 12; j += 3)
      rows.push_back({0x1p-9f, start, static_cast<float>(j) * 0x1p-6f, 64, 32767.0f});
  Check(rows);
}

// Parts of 2^64 and more raise the overflow in the reference, and so do points
// whose real part overflows single precision: both get the count 0.
TEST_P(RowKernel, HugeCoordinates) {
  std::vector<Row> rows;
  for (float limit : {1.0f, 512.0f}) {
    rows.push_back({1e17f, -1.9e19f, 0.0f, 40, limit});  // crosses -2^64
    rows.push_back({1e17f, 1.8e19f, 0.5f, 20, limit});   // crosses +2^64
    rows.push_back({1e37f, 3.3e38f, 0.0f, 12, limit});   // overflows
    rows.push_back({-1e37f, -3.3e38f, 0.0f, 12, limit}); // overflows below
    rows.push_back({1.0f, -2.0f, 0x1p64f, 5, limit});
    rows.push_back({1.0f, -2.0f, -0x1.fffffep63f, 5, limit});
    rows.push_back({1.0f, 0x1.fffffep63f, 0.0f, 1, limit});
    rows.push_back({3.0f, -6.0f, 1e30f, 5, limit});
  }
  Check(rows);
}

// Random rows over and around the set, with limits from 1 to 32767.
TEST_P(RowKernel, RandomRowsAndLimits) {
  std::mt19937 random(20260101);
  std::uniform_real_distribution<float> re(-2.3f, 0.8f), im(-1.3f, 1.3f), zoom(-7.0f, -1.0f);
  const float limits[] = {1, 2, 3, 4, 7, 10, 33, 100, 255, 256, 512, 1000, 4096, 10000, 32767};
  std::vector<Row> rows;
#ifdef NDEBUG
  const int count = 400;
#else
  const int count = 60;     // unoptimised builds (sanitizers) check fewer
#endif
  for (int i = 0; i < count; ++i) {
    const float limit = limits[random() % std::size(limits)];
    const std::int32_t width = limit > 5000 ? 16 : 48;
    const float step = std::pow(10.0f, zoom(random)) / static_cast<float>(width);
    rows.push_back({step, re(random), im(random), width, limit});
  }
  Check(rows);
}

TEST(ExactEscapeCount, MatchesTheReference) {
  struct Case {
    float Re, Im, Limit;
    std::int32_t Count;
  };
  // From the reference's own table of edge cases; the overflow gives 0.
  const Case cases[] = {{0.0f, 0.0f, 512, 513},
                        {-2.0f, 0.0f, 512, 513},
                        {1.0f, 0.0f, 512, 3},
                        {1.0f, 1.0f, 512, 2},
                        {3.0f, 0.0f, 512, 1},
                        {0.25f, 0.0f, 512, 513},
                        {1.0f, 1.0f, 1, 2},
                        {0.180921003f, 0.580543935f, 512, 164},
                        {-0.229605302f, -0.737447679f, 512, 47},
                        {0x1p64f, 0.0f, 512, 0},
                        {0x1.fffffep63f, 0.0f, 512, 1},
                        {0.0f, -0x1p64f, 512, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(ExactEscapeCount(c.Re, c.Im, c.Limit), c.Count) << c.Re << " " << c.Im;
}

// One exact step from a state whose xx - yy + Re c the double steps cannot sum
// exactly: a square (x or y near 0) or Re c below 2^-27. The step must be the
// reference's, bit for bit. The first family puts xx + Re c on a midpoint of
// single precision and subtracts a tiny yy, so that the exact sum lies just
// below it, down to where double precision loses yy altogether.
TEST(ExactSteps, StepsFromTinySquaresAreTheReferenceSteps) {
  std::mt19937 random(20261215);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const auto logUniform = [&](float lowExponent, float highExponent) {
    const float magnitude = std::exp2(lowExponent + (highExponent - lowExponent) * unit(random));
    return unit(random) < 0.5f ? -magnitude : magnitude;
  };
  const auto square = [](float v) { return static_cast<float>(static_cast<Extended>(v) * v); };
  struct State {
    float X, Y, Re, Im;
  };
  std::vector<State> states;
  for (int i = 0; i < 20000; ++i) {
    // xx in [1, 2) plus Re c in [1/8, 1/4) on a midpoint (an odd multiple of 2^-24), minus yy.
    const float x = 1.0f + 0.41f * unit(random);
    const float xx = square(x);
    float re = std::ldexp(std::floor(std::ldexp(0.125f + 0.12f * unit(random), 26)), -26);
    re +=
        static_cast<float>(0x1p-24 - std::fmod(static_cast<double>(xx) + re, 0x1p-23)); // multiples of 2^-26
    states.push_back({x, logUniform(-36.0f, -13.0f), re, logUniform(-30.0f, -4.0f)});
    // The same in [4, 8), where double steps round to 2^-50: xx in [2, 4), Re c in [1, 2).
    const float x4 = 1.415f + 0.58f * unit(random);
    const float xx4 = square(x4);
    float re4 = std::ldexp(std::floor(std::ldexp(1.0f + unit(random), 23)), -23);
    re4 += static_cast<float>(0x1p-22 - std::fmod(static_cast<double>(xx4) + re4, 0x1p-21));
    if (re4 < 2.0f) states.push_back({x4, logUniform(-30.0f, -13.0f), re4, logUniform(-30.0f, -4.0f)});
    // x near 0 with y and Re c anywhere.
    states.push_back({logUniform(-40.0f, -12.0f), logUniform(-3.0f, 0.5f), 4.0f * unit(random) - 2.0f,
                      logUniform(-37.0f, 1.0f)});
    // Any magnitudes, Re c tiny too.
    states.push_back({logUniform(-40.0f, 1.0f), logUniform(-40.0f, 1.0f), logUniform(-40.0f, 1.0f),
                      logUniform(-40.0f, 1.0f)});
  }
  int checked = 0;
  for (const State &state : states) {
    float x = state.X, y = state.Y, xx = square(x), yy = square(y);
    if (static_cast<Extended>(xx) + yy > 4) continue; // only states that have not escaped
    detail::Orbit orbit{x,
                        y,
                        xx,
                        yy,
                        std::numeric_limits<float>::quiet_NaN(),
                        0.0f,
                        0,
                        std::numeric_limits<std::int32_t>::max()};
    const std::int32_t count = detail::ExactSteps(orbit, state.Re, state.Im, 1 << 30, 1);
    y = static_cast<float>(static_cast<Extended>(x) * y * 2 + state.Im);
    x = static_cast<float>((static_cast<Extended>(xx) - yy) + state.Re);
    xx = square(x);
    yy = square(y);
    const bool escaped = static_cast<Extended>(xx) + yy > 4;
    SCOPED_TRACE(::testing::Message() << std::hexfloat << "x " << state.X << " y " << state.Y << " re "
                                      << state.Re << " im " << state.Im);
    ASSERT_EQ(count, escaped ? 1 : 0);
    if (!escaped) {
      const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
      ASSERT_EQ(bits(orbit.X), bits(x)) << std::hexfloat << orbit.X << " for " << x;
      ASSERT_EQ(bits(orbit.Y), bits(y)) << std::hexfloat << orbit.Y << " for " << y;
      ASSERT_EQ(bits(orbit.XX), bits(xx));
      ASSERT_EQ(bits(orbit.YY), bits(yy));
    }
    ++checked;
  }
  EXPECT_GT(checked, 50000);
}

// A redo that stops once past the step a vector could not prove hands the lane
// back fewer steps on; taken up again and again, block by block as the kernels
// do (with the cycle detection's saved state carried along), it must end on the
// count of one exact run. Points near the seahorse valley and just off the real
// axis pass close to 0 often, where the redos stop early.
TEST(ExactSteps, RedosThatStopOnceProvedEndOnTheSameCount) {
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  constexpr std::int32_t Cap = 2001, Block = 16;
  int stoppedEarly = 0;
  for (int i = 0; i < 6000; ++i) {
    const float re = i % 2 == 0 ? -0.7485f + 0.004f * unit(random) : -2.0f + 2.25f * unit(random);
    const float im = i % 2 == 0 ? 0.1f + 0.004f * unit(random) : std::ldexp(unit(random), -20 - i % 17);
    const detail::Orbit start{0, 0, 0, 0, 0, 0, 0, Block};
    detail::Orbit whole = start;
    const std::int32_t expected =
        detail::ExactSteps(whole, re, im, Cap, std::numeric_limits<std::int32_t>::max());
    detail::Orbit orbit = start;
    std::int32_t count = 0;
    while (count == 0) {
      const std::int32_t before = orbit.N;
      count = detail::ExactSteps(orbit, re, im, Cap, Block, /*untilProved=*/true);
      if (count != 0) break;
      ASSERT_GT(orbit.N, before) << "a redo must take at least one step";
      if (orbit.N - before < Block) ++stoppedEarly;
    }
    ASSERT_EQ(count, expected) << std::hexfloat << "re " << re << " im " << im;
  }
  EXPECT_GT(stoppedEarly, 100) << "the points should reach states the vectors do not prove";
}

// Points where the vector kernels once gave another count than the reference:
// an exact redo of a block ended on a tiny square (yy below 2^-27, from an Im z
// passing near 0 just off the real axis), and the next block summed it in double
// without noticing. Each is a point of its own with its limit; the last group
// is a column of a view where the AVX2 kernel got 131 of 400 pixels wrong.
TEST_P(RowKernel, BlocksStartingFromATinySquare) {
  // clang-format off
  std::vector<Row> rows = {
      {0.0f, -1.44809877872467f, 0.000213621620787308f, 1, 512.0f},   // 278 instead of 277
      {0.0f, -1.48224151134491f, 0.000261109293205664f, 1, 20000.0f}, // escaped at 3397, never does
      {0.0f, -1.44767165184021f, 0.000254456826951355f, 1, 2000.0f},  // 820 instead of 1262 (AVX2)
      {0.0f, -0x1.64beaep+0f, -0x1.19f042p-10f, 1, 4096.0f},          // a wrong block found by the search
  };
  // clang-format on
  // The view -1.4823..-1.4822 x 0.000261..0.0002618 at 840 x 40, limit 3000:
  // its column 492, where 12 pixels were wrong, and its neighbours.
  const ViewBounds view{-1.4823f, -1.4822f, 0.000261f, 0.0002618f};
  const Steps steps = PixelSteps(view, 840, 40);
  for (std::int32_t row = 0; row < 40; ++row)
    for (std::int32_t column = 490; column <= 494; ++column) {
      const Point c = PixelPoint(column, row, steps.StepX, steps.StepY, view.Xmin, view.Ymin);
      rows.push_back({0.0f, c.Re, c.Im, 1, 3000.0f});
    }
  // Re -1.48211228847504, Im from 0.0001 to 0.000101 in 400 rows, limit 1000.
  const ViewBounds column{-1.48211228847504f, -1.48211228847504f, 0.0001f, 0.000101f};
  const Steps columnSteps = PixelSteps(column, 1, 400);
  for (std::int32_t row = 0; row < 400; ++row) {
    const Point c = PixelPoint(0, row, columnSteps.StepX, columnSteps.StepY, column.Xmin, column.Ymin);
    rows.push_back({0.0f, c.Re, c.Im, 1, 1000.0f});
  }
  Check(rows);
}

// A fixed sample of every family of the kernel search (vortelia-kernel-search),
// audited block by block: strips just off the real axis, borders of the
// cardioid and the period-2 disc, parameters near centres, points found where
// the orbit passes through 0 at a chosen step, dyadic points, random rows.
TEST_P(RowKernel, HazardFamiliesSample) {
#ifdef NDEBUG
  const int perFamily = 120;
#else
  const int perFamily = 15; // unoptimised builds (sanitizers) check fewer
#endif
  std::mt19937_64 random(20261215);
  std::vector<Row> rows;
  for (hazards::Family family : hazards::AllFamilies)
    for (int i = 0; i < perFamily; ++i)
      rows.push_back(hazards::MakeRow(family, random, 2000, 32));
  Check(rows);
}

// The vector kernels' Im z step: one fma rounds the exact 2xy + Im c to single,
// where the reference rounds it to extended first. Wherever the step is not
// flagged, the exact sum must fit in extended (so both are one rounding) and the
// fma must give the reference's value. The cases aimed at are sums whose terms
// lie far apart and whose exact value sits just off a single-precision midpoint:
// there the double rounding of the reference differs, and only the flag saves it.
class KernelImSums : public testing::TestWithParam<KernelIsa> {};

INSTANTIATE_TEST_SUITE_P(VectorKernels, KernelImSums, testing::Values(KernelIsa::Avx2, KernelIsa::Avx512),
                         KernelCaseName);

TEST_P(KernelImSums, UnflaggedStepsAreTheReferences) {
  const KernelIsa isa = GetParam();
  if (!KernelAvailable(isa)) GTEST_SKIP() << "this processor cannot run the " << KernelName(isa) << " kernel";
  const auto hook = isa == KernelIsa::Avx2 ? &detail::ImSumsAvx2 : &detail::ImSumsAvx512;
  std::vector<float> xs, ys, ims;
  const auto add = [&](float x, float y, float im) {
    xs.push_back(x);
    ys.push_back(y);
    ims.push_back(im);
  };
  std::mt19937_64 random(1216);
  const auto single = [&](int lowest, int highest) {
    const float fraction = 1.0f + static_cast<float>(random() >> 41) * 0x1p-23f;
    const float value = std::ldexp(fraction, lowest + static_cast<int>(random() % (highest - lowest + 1)));
    return random() % 2 ? value : -value;
  };
  // Steps as orbits mostly take them, for the rate of flags.
  constexpr std::size_t Usual = 100000;
  for (std::size_t i = 0; i < Usual; ++i)
    add(single(-8, 0), single(-8, 0), single(-8, 0));
  // Random states of orbits that have not escaped (|x|, |y| < 2), and points with
  // Im c from 2^-60 up, and 0 (batches hold none in 0 .. 2^-37: each kernel flags
  // what it does not prove).
  for (int i = 0; i < 200000; ++i)
    add(single(-30, 0), single(-30, 0), i % 16 == 0 ? 0.0f : single(-60, 1));
  // 2xy about 2^(e - 15), e the exponent of Im c: where the exact sum stops
  // fitting in extended.
  for (int i = 0; i < 20000; ++i) {
    const float im = single(-37, 1);
    add(single(0, 0), std::ldexp(single(0, 0), std::ilogb(im) - 18 + i % 4), im);
  }
  // x so small that x^2 is 0 in single, beside a y that is not.
  for (int i = 0; i < 20000; ++i)
    add(single(-90, -74), single(-3, 0), single(-37, 1));
  // 2xy just below half an ulp of Im c (x = 1 + a 2^-23, y = (1 - a 2^-23) ulp / 4).
  for (int i = 0; i < 20000; ++i) {
    const float im = single(-59, 1);
    const int a = 1 + static_cast<int>(random() % 12);
    const float ulp = std::nextafter(std::fabs(im), INFINITY) - std::fabs(im);
    add(1.0f + static_cast<float>(a) * 0x1p-23f, (1.0f - static_cast<float>(a) * 0x1p-23f) * ulp / 4, im);
  }
  // 2xy on a midpoint (x = y = 1 + 2^-12 gives 2 + 2^-10 + 2^-23), Im c tiny beside it.
  for (int i = 0; i < 20000; ++i)
    add(1.0f + 0x1p-12f, 1.0f + 0x1p-12f, single(-60, -30));
  while (xs.size() % 16 != 0)
    add(0.0f, 0.0f, 0.0f);

  const std::size_t size = xs.size();
  std::vector<float> sums(size);
  std::unique_ptr<bool[]> unsure(new bool[size]);
  hook(static_cast<std::int32_t>(size), {xs.data(), ys.data(), ims.data(), sums.data(), unsure.get()});
  std::size_t usualFlagged = 0, differing = 0, wrong = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const Extended product = static_cast<Extended>(xs[i]) * ys[i] * 2; // exact: 48 bits
    const Extended sum = product + ims[i];
    // The error of the extended sum, exactly (two-sum).
    const Extended back = sum - product;
    const Extended error = (product - (sum - back)) + (ims[i] - back);
    const float reference = StoreSingle(sum);
    if (sums[i] != reference && !(std::isnan(sums[i]) && std::isnan(reference))) ++differing;
    if (i < Usual && unsure[i]) ++usualFlagged;
    // Unflagged, the fma must give the reference's value; and the exact sum must
    // fit in extended, unless 2xy is far below Im c's ulp, where both give Im c.
    const bool negligible =
        product != 0 && ims[i] != 0 &&
        std::fabs(static_cast<double>(product)) < std::ldexp(1.0, std::ilogb(ims[i]) - 26);
    if (!unsure[i] && ((error != 0 && !negligible) || sums[i] != reference))
      if (++wrong <= 5)
        ADD_FAILURE() << KernelName(isa) << std::hexfloat << " x " << xs[i] << " y " << ys[i] << " im "
                      << ims[i] << ": fma " << sums[i] << " reference " << reference;
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_GT(differing, 100u) << "the aimed cases should reach sums where a double rounding differs";
  EXPECT_LT(usualFlagged, Usual / 100) << "usual steps should rarely need the exact path";
}

// The Im z step at Im c = -0, the middle row of a mirrored view, is the step at
// +0: 2xy + 0 is exact, so neither is ever flagged, and the fma gives the
// reference's sum, down to the sign of a zero sum.
TEST_P(KernelImSums, MinusZeroImaginaryPartIsZero) {
  const KernelIsa isa = GetParam();
  if (!KernelAvailable(isa)) GTEST_SKIP() << "this processor cannot run the " << KernelName(isa) << " kernel";
  const auto hook = isa == KernelIsa::Avx2 ? &detail::ImSumsAvx2 : &detail::ImSumsAvx512;
  std::mt19937_64 random(1217);
  std::vector<float> xs, ys;
  for (int i = 0; i < 4096; ++i) {
    // Magnitudes from 2^-80 to 2, zeros of both signs among them.
    const auto part = [&] {
      const float magnitude = i % 64 == 0 ? 0.0f
                                          : std::ldexp(1.0f + static_cast<float>(random() >> 41) * 0x1p-23f,
                                                       static_cast<int>(random() % 81) - 80);
      return random() % 2 ? magnitude : -magnitude;
    };
    xs.push_back(part());
    ys.push_back(part());
  }
  for (const float im : {0.0f, -0.0f}) {
    const std::vector<float> ims(xs.size(), im);
    std::vector<float> sums(xs.size());
    std::unique_ptr<bool[]> unsure(new bool[xs.size()]);
    hook(static_cast<std::int32_t>(xs.size()), {xs.data(), ys.data(), ims.data(), sums.data(), unsure.get()});
    std::size_t flagged = 0, wrong = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      flagged += unsure[i] ? 1 : 0;
      const float reference = StoreSingle(static_cast<Extended>(xs[i]) * ys[i] * 2 + im);
      if (std::bit_cast<std::uint32_t>(sums[i]) != std::bit_cast<std::uint32_t>(reference) && ++wrong <= 5)
        ADD_FAILURE() << KernelName(isa) << std::hexfloat << " x " << xs[i] << " y " << ys[i] << " im " << im
                      << ": fma " << sums[i] << " reference " << reference;
    }
    EXPECT_EQ(flagged, 0u) << KernelName(isa) << " at im " << im;
    EXPECT_EQ(wrong, 0u);
  }
}

} // namespace
} // namespace vortelia::fast

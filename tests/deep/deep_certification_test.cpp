// The certification of the deep kernel's counts (perturbation_kernel.h,
// unsure_pixels.h) on views where the plain perturbed count of a settled
// pixel is wrong: the pixel's orbit leaves the reference's while its
// neighbours are still close, and double's absolute error, small against z,
// is large against their separation. Found with
// `vortelia-deep-check --path S --top P --compare-uncertified`.

#include <gtest/gtest.h>

#include <vector>

#include "deep/deep_render.h"
#include "deep/exact_pixel.h"
#include "deep_oracle.h"
#include "engine_counts.h"

namespace vortelia::deep {
namespace {

using testing::EngineCounts;

struct FlipCase {
  const char *Name;
  DeepView View;
  std::int32_t Width;
  std::int32_t Height;
  PixelAt Flipped; // a settled pixel the plain kernel gets wrong
};

// The last view of band path 1 (top 2 %, 40 bands, 48x32, about 1e-58): one flip by one step at
// 3.5e-7 pixel spacings. The view 60 bands down path 11 (top 10 %, about 1e-85): 16 flips in
// one row, by up to 110 steps and at up to 2e-3 pixel spacings.
const FlipCase FlipCases[] = {
    {"band path 1 step 39",
     {"-0.984092494164158344242470747274732078428645837630285074737788",
      "-0.984092494164158344242470747274732078428645837630285074536675",
      "-0.26727655951314233707861766242195058330511205016127531",
      "-0.26727655951314233707861766242195058330511205015956469", 10000, 0},
     48,
     32,
     {47, 7}},
    {"band path 11 step 59",
     {"0.066689279087932366687698589808869067637559365267115321912249288111903371859547452328191",
      "0.06668927908793236668769858980886906763755936526711532191224928811190337185954745237822",
      "-0.6466483817950500987118244715841705026184232536078735130218976141541653261456",
      "-0.64664838179505009871182447158417050261842325360787351302189761415416532473068", 10000, 0},
     48,
     32,
     {5, 1}},
};

TEST(DeepCertification, CatchesThePlainKernelsFlips) {
  for (const FlipCase &c : FlipCases) {
    SCOPED_TRACE(c.Name);
    DeepStats certifiedStats;
    DeepStats plainStats;
    // Step by step, where these flips were found.
    const auto certified = EngineCounts(c.View, c.Width, c.Height, certifiedStats, 2, true, false);
    const auto plain = EngineCounts(c.View, c.Width, c.Height, plainStats, 2, false, false);
    const DeepOracle oracle(c.View, c.Width, c.Height);
    const OracleVerdict flipped = oracle.Pixel(c.Flipped.X, c.Flipped.Y);
    ASSERT_TRUE(flipped.Settled);
    const auto at = static_cast<std::size_t>(c.Flipped.Y * c.Width + c.Flipped.X);
    EXPECT_NE(plain[at], flipped.Count) << "the view no longer shows the plain kernel's fault";
    EXPECT_EQ(certified[at], flipped.Count);

    // Every pixel whose count the second look changed: settled ones as the oracle says.
    std::vector<PixelAt> changed;
    for (std::int32_t i = 0; i < c.Width * c.Height; ++i)
      if (plain[static_cast<std::size_t>(i)] != certified[static_cast<std::size_t>(i)])
        changed.push_back({i % c.Width, i / c.Width});
    const OracleSummary summary = CheckAgainstOracle(oracle, certified, c.Width, changed, 2);
    EXPECT_TRUE(summary.Wrong.empty());
    EXPECT_GE(certifiedStats.UnsurePixels, changed.size());
    EXPECT_EQ(plainStats.UnsurePixels, certifiedStats.UnsurePixels);
    EXPECT_EQ(plainStats.ExactPixels, 0u);
  }
}

// 30 bands down path 12 (about 1e-44, every pixel inside, the reference
// escaping at the limit): at the last step z lies so close to |z| = 2 that
// |z|^2 rounded in double made the whole of row 21 escape at the limit, 5.9e4
// pixel spacings from any change, and the old bound left every pixel unsure.
// Taken from the orbit's own |Z|^2 - 4, the test is decided: every pixel is
// right without a second look, step by step or with merged steps.
TEST(DeepCertification, NearTheEscapeCircleTheOrbitsMarginDecides) {
  const DeepView view{"0.3511279165181218908480271835049639543502661679",
                      "0.3511279165181218908480271835049639543502789188",
                      "0.09753339916440383281399727118660074702144",
                      "0.09753339916440383281399727118660074890222",
                      10000,
                      0};
  const DeepOracle oracle(view, 48, 32);
  std::vector<PixelAt> row21;
  for (std::int32_t x = 0; x < 48; ++x)
    row21.push_back({x, 21});
  for (const bool merged : {false, true}) {
    SCOPED_TRACE(merged ? "merged steps" : "step by step");
    DeepStats stats;
    const auto plain = EngineCounts(view, 48, 32, stats, 2, false, merged);
    const OracleSummary summary = CheckAgainstOracle(oracle, plain, 48, row21, 2);
    EXPECT_EQ(summary.Settled, 48);
    EXPECT_TRUE(summary.Wrong.empty());
    EXPECT_LT(stats.UnsurePixels, 48u * 32u / 10);
  }
}

TEST(DeepCertification, ExactCountIsTheOraclesAtTheOrbitPrecision) {
  // The last resort for an unsure pixel: its own point in MPFR at b + 64 bits, the oracle's middle count.
  for (const FlipCase &c : FlipCases) {
    SCOPED_TRACE(c.Name);
    ExactBounds bounds;
    ReadBounds(bounds, c.View);
    const DeepOracle oracle(c.View, c.Width, c.Height);
    const std::int64_t bits = PrecisionOf(c.View, c.Width, c.Height).OrbitBits;
    for (const PixelAt at : {c.Flipped, PixelAt{0, 0}, PixelAt{c.Width - 1, c.Height / 2}})
      EXPECT_EQ(ExactPixelCount(bounds, at.X, at.Y, c.Width, c.Height, bits, c.View.Limit, nullptr),
                oracle.Pixel(at.X, at.Y).Counts[1]);
  }
}

} // namespace
} // namespace vortelia::deep

// The deep engine against the oracle on views chosen to catch real faults.
// Every settled pixel must agree; most pixels must be settled, so that a
// check that settles nothing cannot pass.
//
// The views were found with the engine and checked with vortelia-deep-check:
// paths of bands from the default view along the boundary (each step a band
// of 1/32 of the picture at a pixel among the highest tenth of the escaping
// counts), a nucleus of period 463 found by Newton's method in MPFR near one
// of those paths (at -0.0890498204168510576051464364829776540425927923462177763848551604488522423837529679718
// + 0.8789029758682524262684676993125632710939102600423807725937421207226908428683271726425199869076541985320
// i), the spiral arms of the seahorse valley near -0.743643887037158704752191506114774 +
// 0.131825904205311970493132056385139 i, and the Misiurewicz point i, whose neighbourhood has low counts at
// every depth.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "around_view.h"
#include "band_path.h"
#include "deep/deep_render.h"
#include "deep_oracle.h"
#include "engine_counts.h"

namespace vortelia::deep {
namespace {

using testing::EngineCounts;

// Checks a view; returns the engine's counts for further looks.
std::vector<std::int32_t> ExpectAgreement(const std::string &name, const DeepView &view, std::int32_t width,
                                          std::int32_t height, std::int64_t samples,
                                          double settledShare = 0.75) {
  DeepStats stats;
  const std::vector<std::int32_t> counts = EngineCounts(view, width, height, stats);
  const DeepOracle oracle(view, width, height);
  const OracleSummary summary =
      CheckAgainstOracle(oracle, counts, width, SamplePixels(width, height, samples, 1), 2);
  std::cout << "[ deep view ] " << name << ": " << width << "x" << height << ", b " << stats.Precision.Bits
            << (stats.Precision.Wide ? " wide" : " double") << ", orbit " << stats.OrbitLength
            << (stats.OrbitEscaped ? " escaped" : "") << ", rebases " << stats.Rebases << "; checked "
            << summary.Checked << ", settled " << summary.Settled << ", agreeing " << summary.Agreeing
            << ", unsettled differences " << summary.Unsettled.size() << "; unsure " << stats.UnsurePixels
            << ", counted in MPFR " << stats.ExactPixels << "\n";
  for (const OracleDifference &d : summary.Wrong)
    ADD_FAILURE() << name << ": pixel (" << d.Pixel.X << ", " << d.Pixel.Y << ") engine " << d.Engine
                  << ", oracle " << d.Oracle.Count << ", distance " << d.Oracle.Distance << " pixel spacings";
  EXPECT_GE(static_cast<double>(summary.Settled), settledShare * static_cast<double>(summary.Checked))
      << name;
  return counts;
}

const char *const NucleusRe =
    "-0.0890498204168510576051464364829776540425927923462177763848551604488522423837529679718";
const char *const NucleusIm =
    "0.8789029758682524262684676993125632710939102600423807725937421207226908428683271726425";
const char *const SeahorseRe = "-0.743643887037158704752191506114774";
const char *const SeahorseIm = "0.131825904205311970493132056385139";

// On a path of bands from the default view, 2.6e-30 wide: dense boundary, counts 560-780, the reference
// escapes at 581.
const DeepView Dendrite{"-0.08904982041685105760514643669818937",
                        "-0.08904982041685105760514643669562556",
                        "0.87890297586825242626846770272494724",
                        "0.8789029758682524262684677027269194",
                        10000,
                        0};

TEST(DeepOracleViews, SpiralArmsWherePlainPerturbationFails) {
  // Without rebasing, 224 of these 96x64 pixels come out wrong.
  ExpectAgreement("seahorse spiral arms 1e-14",
                  Around(SeahorseRe, SeahorseIm, "1e-14", 96, 64, "0.3", "0.2", 10000), 96, 64, 200);
}

TEST(DeepOracleViews, UnsurePixelsComeOutTheSameOnOneAndTwoThreads) {
  // Of this view's unsure pixels most are cleared in double-double, a few counted in MPFR.
  const DeepView view = Around(SeahorseRe, SeahorseIm, "1e-14", 96, 64, "0.3", "0.2", 10000);
  DeepStats one;
  DeepStats two;
  EXPECT_EQ(EngineCounts(view, 96, 64, one, 1), EngineCounts(view, 96, 64, two, 2));
  EXPECT_GT(one.ExactPixels, 0u);
  EXPECT_GT(one.UnsurePixels, one.ExactPixels);
  EXPECT_EQ(one.UnsurePixels, two.UnsurePixels);
  EXPECT_EQ(one.ExactPixels, two.ExactPixels);
  EXPECT_EQ(one.Steps, two.Steps);
}

TEST(DeepOracleViews, BesideAMinibrot) {
  // The minibrot off centre: without rebasing 18 % of the pixels are wrong.
  ExpectAgreement("minibrot off centre 1e-47",
                  Around(NucleusRe, NucleusIm, "1e-47", 96, 64, "0.3", "0.2", 5000), 96, 64, 200);
  // 37 % inside, counts 3100-5000, the reference near the nucleus: heavy rebasing.
  ExpectAgreement("next to a minibrot 2e-48",
                  Around(NucleusRe, NucleusIm, "2e-48", 96, 64, "0.13", "0.07", 5000), 96, 64, 150);
}

TEST(DeepOracleViews, DenseBoundaryAt1e30) { ExpectAgreement("dendrite 2.6e-30", Dendrite, 120, 80, 400); }

TEST(DeepOracleViews, AroundTheSwitchToTheWideType) {
  // At 96 columns the switch (spacing 2^-960) lies at a width of about 9.8e-288.
  const struct {
    const char *Width;
    bool Wide;
  } cases[] = {{"1e-286", false}, {"5e-288", true}, {"1e-300", true}, {"1e-318", true}};
  for (const auto &c : cases) {
    const DeepView view = Around("0", "1", c.Width, 96, 64, "0.1", "0.05", 2000);
    EXPECT_EQ(PrecisionOf(view, 96, 64).Wide, c.Wide) << c.Width;
    ExpectAgreement(std::string("near i ") + c.Width, view, 96, 64, 150);
  }
}

TEST(DeepOracleViews, ReferenceEscapesEarly) {
  // The centre 0.2501 escapes after about 300 steps; the left half is inside, at the limit.
  DeepStats stats;
  const DeepView view = Around("0.2501", "0", "2e-4", 96, 64, "0", "0", 10000);
  EngineCounts(view, 8, 8, stats);
  EXPECT_TRUE(stats.OrbitEscaped);
  EXPECT_LT(stats.OrbitLength, 1000);
  ExpectAgreement("reference escapes early", view, 96, 64, 150);
}

TEST(DeepOracleViews, ShapesAndMirrors) {
  ExpectAgreement("tall", Dendrite, 6, 120, 720);
  ExpectAgreement("wide", Dendrite, 160, 4, 640);
  DeepView mirrored = Around(NucleusRe, NucleusIm, "2e-48", 96, 64, "0.13", "0.07", 5000);
  std::swap(mirrored.Xmin, mirrored.Xmax);
  std::swap(mirrored.Ymin, mirrored.Ymax);
  ExpectAgreement("mirrored next to a minibrot", mirrored, 24, 16, 384, 0.5);
  for (const DeepView &view : {Dendrite, mirrored})
    ExpectAgreement("1x1", view, 1, 1, 1, 0.0);
}

// 40 bands of 1/24 of a 48x32 picture from the default view (to about 1e-55 .. 1e-60), each at a
// random pixel among the top share of the escaping counts; checked after 20 and 40 bands.
void ExpectBandPath(std::uint64_t seed, std::int32_t topPercent) {
  BandPath path;
  path.Seed = seed;
  path.TopPercent = topPercent;
  EXPECT_TRUE(WalkBandPath(path, [&](std::int32_t step, const DeepView &view) {
    if (step == 19 || step == 39)
      ExpectAgreement("band path " + std::to_string(seed) + " step " + std::to_string(step), view, path.Width,
                      path.Height, 300);
  }));
}

TEST(DeepOracleViews, RandomBandPathsTo1e60) {
  ExpectBandPath(2, 10);
  ExpectBandPath(3, 10);
}

// At the end of this path (width 2e-61, counts 4000-4700) pixel (8, 27) came out 4603 where the
// oracle settles 4602 at 5.3e-7 pixel spacings, before the kernel bounded its error: the pixel's
// orbit leaves the reference's (|d| about 0.37 at step 4323, rebased) while its neighbours are
// still within about 1e-8 of each other, so double's absolute error there is worth 1e-8 spacings,
// and it grows to a wrong count.
TEST(DeepOracleViews, BandPathWhereAPixelLeavesTheReferenceEarly) { ExpectBandPath(1, 2); }

} // namespace
} // namespace vortelia::deep

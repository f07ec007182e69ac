// The vector lanes of the deep kernel (perturbation_lanes.h) against the
// scalar loop, searched over whole rows: every pixel's count and unsure flag
// and every row's tally must be the same, on the oracle tests' views, the
// benchmark's views at small sizes, and families aimed at the loop's
// branches: |z| passing close to 2, pixels at the reference point, heavy
// rebasing, limits of 1 and 2, widths that leave lanes idle (1 to 9 pixels),
// with and without merged steps. Each vector kernel this processor lacks is
// skipped and says so.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "around_view.h"
#include "deep/centered_view.h"
#include "deep/deep_render.h"
#include "deep/perturbation_lanes.h"
#include "deep/pixel_offsets.h"
#include "deep/reference_orbit.h"
#include "deep_views.h"

namespace vortelia::deep {
namespace {

// A view's orbit, offsets and table in double, as the renderer prepares them
// (the wide type's views too: their tiny offsets then try double's subnormals).
struct Picture {
  ReferenceOrbit<double> Orbit;
  PixelOffsets<double> Offsets;
  BlaTable<double> Table;
  OrbitPoints<double> Points;
  std::int32_t Limit = 0;
};

// `rounding`, when not 0, stands for the orbit's rounding at a step: a large one drives the error bound up
// to its cap and every test into doubt.
std::unique_ptr<Picture> Prepare(const DeepView &view, std::int32_t width, std::int32_t height, bool merged,
                                 double rounding = 0.0) {
  auto picture = std::make_unique<Picture>();
  DeepPrecision precision = PrecisionOf(view, width, height);
  precision.Wide = false;
  const DeepControl control;
  EXPECT_TRUE(ComputeReferenceOrbit(view, precision, control, picture->Orbit));
  EXPECT_TRUE(ComputePixelOffsets(view, width, height, precision, control, picture->Offsets));
  const double stepRounding =
      rounding != 0.0
          ? rounding
          : std::ldexp(1.0, -static_cast<int>(std::min<std::int64_t>(precision.OrbitBits - 6, 1068)));
  picture->Points = {picture->Orbit.Points.data(), picture->Orbit.Margins.data(), picture->Orbit.Last,
                     stepRounding};
  if (merged) {
    double column = 0.0, row = 0.0;
    for (const double value : picture->Offsets.Columns)
      column = std::max(column, std::abs(value));
    for (const double value : picture->Offsets.Rows)
      row = std::max(row, std::abs(value));
    EXPECT_TRUE(picture->Table.Build(picture->Orbit.Points.data(), picture->Orbit.Margins.data(),
                                     picture->Orbit.Last, (column + row) * (1.0 + 0x1p-50), stepRounding,
                                     control));
    picture->Points.Table = &picture->Table;
  }
  picture->Limit = view.Limit;
  return picture;
}

const DeepKernel VectorKernels[] = {DeepKernel::Avx2, DeepKernel::Avx512};

// What a search went through, so that a search that misses its hazards fails.
struct Searched {
  std::uint64_t Rows = 0;
  std::uint64_t Pixels = 0;
  std::uint64_t Escaped = 0;
  PixelTally Tally;
  std::uint64_t ReferencePixels = 0; // dc = 0 exactly
};

// Every row of the picture (at most `rows` of them, spread over its height),
// columns [0, width): the scalar loop against each available vector kernel.
void ExpectSameRows(const std::string &name, const Picture &picture, std::int32_t width, Searched &searched,
                    std::int32_t rows = 1 << 30) {
  const LaneOrbit orbit(picture.Points);
  const auto height = static_cast<std::int32_t>(picture.Offsets.Rows.size());
  const std::int32_t stride = std::max(1, height / std::max(1, rows));
  std::vector<std::int32_t> scalarCounts(static_cast<std::size_t>(width)), counts(scalarCounts.size());
  const auto scalarUnsure = std::make_unique<bool[]>(static_cast<std::size_t>(width));
  const auto unsure = std::make_unique<bool[]>(static_cast<std::size_t>(width));
  for (std::int32_t y = 0; y < height; y += stride) {
    const double dci = picture.Offsets.Rows[static_cast<std::size_t>(y)];
    PixelTally scalar;
    ASSERT_TRUE(CountRowWith(DeepKernel::Scalar, orbit, picture.Offsets.Columns.data(), width, dci,
                             picture.Limit, scalarCounts.data(), scalarUnsure.get(), scalar, nullptr));
    ++searched.Rows;
    searched.Pixels += static_cast<std::uint64_t>(width);
    searched.Tally += scalar;
    for (std::int32_t x = 0; x < width; ++x) {
      searched.Escaped += scalarCounts[static_cast<std::size_t>(x)] <= picture.Limit ? 1u : 0u;
      searched.ReferencePixels += dci == 0.0 && picture.Offsets.Columns[static_cast<std::size_t>(x)] == 0.0;
    }
    for (const DeepKernel kernel : VectorKernels) {
      if (!DeepKernelAvailable(kernel)) continue;
      PixelTally lanes;
      std::fill(counts.begin(), counts.end(), -1);
      ASSERT_TRUE(CountRowWith(kernel, orbit, picture.Offsets.Columns.data(), width, dci, picture.Limit,
                               counts.data(), unsure.get(), lanes, nullptr));
      for (std::int32_t x = 0; x < width; ++x) {
        const auto i = static_cast<std::size_t>(x);
        ASSERT_EQ(counts[i], scalarCounts[i])
            << name << ", " << DeepKernelName(kernel) << ": pixel (" << x << ", " << y << ") of " << width;
        ASSERT_EQ(unsure[i], scalarUnsure[i]) << name << ", " << DeepKernelName(kernel) << ": pixel (" << x
                                              << ", " << y << ") of " << width << ", unsure flag";
      }
      ASSERT_EQ(lanes.Steps, scalar.Steps) << name << ", row " << y;
      ASSERT_EQ(lanes.Rebases, scalar.Rebases) << name << ", row " << y;
      ASSERT_EQ(lanes.Unsure, scalar.Unsure) << name << ", row " << y;
      ASSERT_EQ(lanes.Skipped, scalar.Skipped) << name << ", row " << y;
      ASSERT_EQ(lanes.Merges, scalar.Merges) << name << ", row " << y;
    }
  }
}

// The picture with and without merged steps, every row at the full width and
// rows at widths 1..9.
void Search(const std::string &name, const DeepView &view, std::int32_t width, std::int32_t height,
            Searched &searched, std::int32_t rows = 1 << 30, double rounding = 0.0) {
  for (const bool merged : {true, false}) {
    SCOPED_TRACE(name + (merged ? ", merged steps" : ", step by step"));
    const auto picture = Prepare(view, width, height, merged, rounding);
    ExpectSameRows(name, *picture, width, searched, rows);
    for (std::int32_t narrow = 1; narrow <= 9 && narrow < width; ++narrow)
      ExpectSameRows(name, *picture, narrow, searched, 3);
  }
}

void Report(const std::string &name, const Searched &s) {
  std::cout << "[ lanes ] " << name << ": " << s.Rows << " rows, " << s.Pixels << " pixels (" << s.Escaped
            << " escaped, " << s.ReferencePixels << " at the reference), steps " << s.Tally.Steps
            << ", rebases " << s.Tally.Rebases << ", unsure " << s.Tally.Unsure << ", merges "
            << s.Tally.Merges << "\n";
}

void SayWhatIsSkipped() {
  for (const DeepKernel kernel : VectorKernels)
    if (!DeepKernelAvailable(kernel))
      std::cout << "[ lanes ] this processor cannot run the " << DeepKernelName(kernel)
                << " kernel: compared with the scalar loop only where it can\n";
  if (!DeepKernelAvailable(DeepKernel::Avx2)) GTEST_SKIP() << "no vector kernel runs on this processor";
}

DeepView Centered(const char *re, const char *im, const char *width, std::int32_t w, std::int32_t h,
                  std::int32_t limit) {
  return CenteredDeepView(re, im, width, w, h, limit, 0);
}

const char *const SeahorseRe = "-0.743643887037158704752191506114774";
const char *const SeahorseIm = "0.131825904205311970493132056385139";
const char *const NucleusRe =
    "-0.0890498204168510576051464364829776540425927923462177763848551604488522423837529679718";
const char *const NucleusIm =
    "0.8789029758682524262684676993125632710939102600423807725937421207226908428683271726425";

// On a path of bands from the default view, 2.6e-30 wide: counts 560-780.
const DeepView Dendrite{"-0.08904982041685105760514643669818937",
                        "-0.08904982041685105760514643669562556",
                        "0.87890297586825242626846770272494724",
                        "0.8789029758682524262684677027269194",
                        10000,
                        0};

TEST(DeepLanes, OracleViewsRowForRow) {
  SayWhatIsSkipped();
  Searched searched;
  // The oracle tests' views, off centre as there, at other sizes (widths that leave lanes idle).
  Search("seahorse spiral arms 1e-14", Around(SeahorseRe, SeahorseIm, "1e-14", 37, 25, "0.3", "0.2", 10000),
         37, 25, searched);
  Search("minibrot off centre 1e-47", Around(NucleusRe, NucleusIm, "1e-47", 29, 19, "0.3", "0.2", 5000), 29,
         19, searched);
  Search("next to a minibrot 2e-48", Around(NucleusRe, NucleusIm, "2e-48", 33, 22, "0.13", "0.07", 5000), 33,
         22, searched);
  Search("dendrite 2.6e-30", Dendrite, 31, 21, searched);
  Search("near i 1e-286", Around("0", "1", "1e-286", 23, 16, "0.1", "0.05", 2000), 23, 16, searched);
  Search("reference escapes early", Around("0.2501", "0", "2e-4", 27, 18, "0", "0", 10000), 27, 18, searched);
  Search("seahorse 1e-14 at its centre", Centered(SeahorseRe, SeahorseIm, "1e-14", 26, 18, 3000), 26, 18,
         searched);
  Report("oracle views", searched);
  EXPECT_GT(searched.Tally.Rebases, 1000u);
  EXPECT_GT(searched.Tally.Merges, 1000u);
  EXPECT_GT(searched.Tally.Unsure, 0u);
}

TEST(DeepLanes, BenchmarkViewsRowForRow) {
  SayWhatIsSkipped();
  Searched searched;
  for (const bench::DeepBenchView &entry : bench::DeepBenchViews) {
    DeepView view{entry.Xmin, entry.Xmax, entry.Ymin, entry.Ymax, entry.Limit, 0};
    // A 1/40 of the full size, 6 rows of it.
    Search(entry.Name, view, entry.Width / 40, entry.Height / 40, searched, 6);
  }
  Report("benchmark views", searched);
  EXPECT_GT(searched.Tally.Merges, 1000u);
}

TEST(DeepLanes, HazardFamiliesRowForRow) {
  SayWhatIsSkipped();
  Searched searched;
  // The orbit of -2 runs along |z| = 2 (0, -2, 2, 2, ...): every test of its
  // neighbours is close to 4, through the orbit's margin.
  for (int exponent = 2; exponent <= 120; exponent += 2) {
    const std::string width = "1e-" + std::to_string(exponent);
    Search("tip -2 at " + width, Centered("-2", "0", width.c_str(), 24, 6, 600), 24, 6, searched, 2);
  }
  // |c| = 2 where the first test is taken: the circle through the picture.
  Search("c on |c| = 2", Centered("1.2", "1.6", "1e-6", 26, 10, 50), 26, 10, searched);
  Search("c = 2i", Centered("0", "2", "1e-12", 22, 8, 50), 22, 8, searched);
  // Limits 1, 2 and 3 end pixels before and at their first tests.
  for (const std::int32_t limit : {1, 2, 3})
    Search("limit " + std::to_string(limit), Centered("-0.75", "0.1", "3", 21, 12, limit), 21, 12, searched);
  // Heavy rebasing: a reference inside the set near the boundary, and a
  // reference that escapes at once.
  Search("rebasing at the cardioid's cusp", Centered("0.25", "0", "1e-8", 30, 12, 4000), 30, 12, searched);
  Search("reference escapes at once", Centered("0.5", "0.5", "0.5", 25, 14, 500), 25, 14, searched);
  // Error bounds from small to held at their cap, on pixels that escape
  // after 560-780 steps: the first undecided test moves through their orbits.
  for (int exponent = -120; exponent <= 0; exponent += 1)
    Search("step rounding 2^" + std::to_string(exponent), Dendrite, 19, 4, searched, 2,
           std::ldexp(1.0, exponent));
  Report("hazard families", searched);
  EXPECT_GT(searched.Tally.Unsure, 10u);
  EXPECT_GT(searched.Tally.Rebases, 1000u);
  EXPECT_GT(searched.ReferencePixels, 0u);
}

// The renderer's choice: the same counts and statistics whichever kernel runs,
// and the one that ran reported.
TEST(DeepLanes, RendersTheSamePictureWithEveryKernel) {
  SayWhatIsSkipped();
  const DeepView view = Centered(NucleusRe, NucleusIm, "2e-48", 45, 30, 5000);
  DeepStats scalarStats;
  std::vector<std::int32_t> scalarCounts;
  for (const DeepKernel kernel : {DeepKernel::Scalar, DeepKernel::Avx2, DeepKernel::Avx512}) {
    if (!DeepKernelAvailable(kernel)) continue;
    DeepControl control;
    control.Threads = 2;
    control.Kernel = kernel;
    std::vector<std::int32_t> counts(45 * 30, -1);
    const DeepResult result =
        RenderDeepCounts({view, 45, 30}, control, [&](std::int32_t row, const std::int32_t *c) {
          std::copy(c, c + 45, counts.begin() + static_cast<std::ptrdiff_t>(row) * 45);
        });
    ASSERT_TRUE(result.Completed);
    EXPECT_EQ(result.Stats.Kernel, kernel);
    if (kernel == DeepKernel::Scalar) {
      scalarStats = result.Stats;
      scalarCounts = counts;
      continue;
    }
    EXPECT_EQ(counts, scalarCounts) << DeepKernelName(kernel);
    EXPECT_EQ(result.Stats.Steps, scalarStats.Steps);
    EXPECT_EQ(result.Stats.Rebases, scalarStats.Rebases);
    EXPECT_EQ(result.Stats.SkippedSteps, scalarStats.SkippedSteps);
    EXPECT_EQ(result.Stats.MergedBlocks, scalarStats.MergedBlocks);
    EXPECT_EQ(result.Stats.UnsurePixels, scalarStats.UnsurePixels);
    EXPECT_EQ(result.Stats.ExactPixels, scalarStats.ExactPixels);
  }
  EXPECT_GT(scalarStats.UnsurePixels + scalarStats.Rebases, 0u);
  // Automatic: the scalar loop with merged steps, the widest lanes without (unless VORTELIA_DEEP_KERNEL
  // says otherwise); pictures in the wide type the scalar loop.
  DeepControl control;
  EXPECT_EQ(RenderDeepCounts({view, 4, 3}, control, [](std::int32_t, const std::int32_t *) {}).Stats.Kernel,
            AutomaticDeepKernel(true));
  control.MergeSteps = false;
  EXPECT_EQ(RenderDeepCounts({view, 4, 3}, control, [](std::int32_t, const std::int32_t *) {}).Stats.Kernel,
            AutomaticDeepKernel(false));
  if (std::getenv("VORTELIA_DEEP_KERNEL") == nullptr) {
    EXPECT_EQ(AutomaticDeepKernel(true), DeepKernel::Scalar);
    EXPECT_EQ(AutomaticDeepKernel(false), WidestDeepKernel());
  }
  const DeepView wide = Centered("0", "1", "1e-300", 4, 3, 100);
  ASSERT_TRUE(PrecisionOf(wide, 4, 3).Wide);
  EXPECT_EQ(RenderDeepCounts({wide, 4, 3}, control, [](std::int32_t, const std::int32_t *) {}).Stats.Kernel,
            DeepKernel::Scalar);
}

} // namespace
} // namespace vortelia::deep

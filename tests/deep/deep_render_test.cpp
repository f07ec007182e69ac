/*
 * Runs whole renders through RenderDeepCounts and checks the contract around the counts: rows
 * arrive in order, the thread count changes nothing, bad or oversized requests fail before any
 * row, and a cancel stops either stage. A render computes the reference orbit first and then hands
 * finished rows to a callback, which is why cancelling is tested once in each stage. The default
 * picture is also compared with the single precision model, with the oracle as judge where the two
 * differ.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "deep/deep_errors.h"
#include "deep/deep_memory.h"
#include "deep/deep_render.h"
#include "deep_oracle.h"
#include "engine/escape_count.h"
#include "engine/pixel_mapping.h"
#include "engine/view.h"

namespace vortelia::deep {
namespace {

using vortelia::View;

// Renders a view into one row-major array. The callback must get rows 0, 1, 2 and so on without
// gaps, whatever the number of threads; expectedRow is a plain integer, so the calls must not
// overlap either.
std::vector<std::int32_t> Counts(const DeepView &view, std::int32_t width, std::int32_t height,
                                 std::int32_t threads, DeepStats *stats = nullptr) {
  // No count is -1, so a pixel that was never written stands out. The cast comes first so that the
  // product is not formed in 32 bits.
  std::vector<std::int32_t> counts(static_cast<std::size_t>(width) * height, -1);
  std::int32_t expectedRow = 0;
  DeepControl control;
  control.Threads = threads;
  const DeepResult result =
      RenderDeepCounts({view, width, height}, control, [&](std::int32_t row, const std::int32_t *c) {
        EXPECT_EQ(row, expectedRow++);
        std::copy(c, c + width, counts.begin() + static_cast<std::ptrdiff_t>(row) * width);
      });
  EXPECT_TRUE(result.Completed);
  EXPECT_EQ(expectedRow, height);
  if (stats != nullptr) *stats = result.Stats;
  return counts;
}

// Beside a minibrot of period 463 at 1e-47 (see deep_oracle_test.cpp), and its wide twin far down.
const DeepView Minibrot{"-0.08904982041685105760514643648297765404259279234821778",
                        "-0.08904982041685105760514643648297765404259279233821778",
                        "0.87890297586825242626846769931256327109391026004104744",
                        "0.87890297586825242626846769931256327109391026004771411",
                        5000,
                        0};
// The imaginary bounds differ by 6.67e-300 and the real ones by 1e-299, so at 48x32 the spacing is
// about 2.1e-301 both ways. That is far below 2^-960, about 1e-289, where the wide type takes
// over.
DeepView NearIWide() { return {"-4e-300", "6e-300", "1", "1." + std::string(299, '0') + "667", 2000, 0}; }

TEST(DeepRender, OneAndTwoThreadsGiveTheSameCounts) {
  for (const DeepView &view : {Minibrot, NearIWide()}) {
    DeepStats one;
    DeepStats two;
    EXPECT_EQ(Counts(view, 48, 32, 1, &one), Counts(view, 48, 32, 2, &two));
    // Equal step and rebase totals show that the threads did the same work, not just that they
    // reached the same counts. The check for some rebases keeps the test from passing on views
    // that never use that path.
    EXPECT_EQ(one.Steps, two.Steps);
    EXPECT_EQ(one.Rebases, two.Rebases);
    EXPECT_GT(one.Rebases, 0u);
  }
}

TEST(DeepRender, DefaultViewDiffersFromTheSingleModelOnlyWhereSingleIsWrong) {
  // The single model's counts of its default picture, from its reference engine.
  const std::int32_t width = DefaultWidth;
  const std::int32_t height = DefaultHeight;
  const View single;
  const Steps steps = PixelSteps(single.Bounds, width, height);
  const DeepView deep = DefaultDeepView();
  const std::vector<std::int32_t> counts = Counts(deep, width, height, 2);
  std::vector<PixelAt> differing;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const Point point = PixelPoint(x, y, steps.StepX, steps.StepY, single.Bounds.Xmin, single.Bounds.Ymin);
      if (EscapeCount(point.Re, point.Im, single.LimitValue()) !=
          counts[static_cast<std::size_t>(y) * width + x])
        differing.push_back({x, y});
    }
  }
  // At most one pixel in 200 may differ; without this bound a deep engine that was wrong in many
  // places could hide among single precision's own errors.
  EXPECT_LE(differing.size(), static_cast<std::size_t>(width * height / 200));
  const DeepOracle oracle(deep, width, height);
  for (const PixelAt at : differing) {
    // The point is formed exactly as in the loop above, so this is the same single precision count
    // that differed.
    const Point point =
        PixelPoint(at.X, at.Y, steps.StepX, steps.StepY, single.Bounds.Xmin, single.Bounds.Ymin);
    EXPECT_NE(EscapeCount(point.Re, point.Im, single.LimitValue()), oracle.Pixel(at.X, at.Y).Count)
        << at.X << "," << at.Y;
  }
}

TEST(DeepRender, RefusesBadRequestsBeforeAnyWork) {
  DeepControl control;
  // One flag serves all the requests below, so a single row delivered by any of them fails the
  // test at the end.
  bool called = false;
  const auto row = [&](std::int32_t, const std::int32_t *) { called = true; };
  DeepView bad = DefaultDeepView();
  bad.Xmax = "1.25 ";
  EXPECT_THROW(RenderDeepCounts({bad, 10, 10}, control, row), ConvertError);
  // Starting again from the default view leaves one fault per request, so each exception can be
  // put down to it.
  bad = DefaultDeepView();
  bad.Limit = 16777216;
  EXPECT_THROW(RenderDeepCounts({bad, 10, 10}, control, row), DeepViewError);
  EXPECT_THROW(RenderDeepCounts({DefaultDeepView(), 0, 10}, control, row), DeepViewError);
  control.MemoryBudget = 1 << 20;
  try {
    RenderDeepCounts({DefaultDeepView(), 100000, 10}, control, row);
    FAIL();
  } catch (const DeepMemoryError &error) {
    EXPECT_STREQ(error.what(), "This deep view needs 3 MiB, more than the budget of 1 MiB");
  }
  EXPECT_FALSE(called);
}

TEST(DeepRender, EstimatesMemoryBeforeAllocating) {
  const DeepMemory narrow = EstimateDeepMemory({8, 72, false}, 16777215, 1920, 1080, 2);
  // An orbit that runs to the limit has limit + 1 points, 2^24 here. At 24 bytes each, room for
  // two coordinates and a margin as doubles, that makes 384 MiB; the wide type below takes twice
  // as much.
  EXPECT_EQ(narrow.OrbitBytes, 24u * 16777216u);
  // 3000 is 1920 + 1080: one offset for each column and each row, not for each pixel.
  EXPECT_EQ(narrow.OffsetBytes, 8u * 3000u);
  EXPECT_EQ(narrow.RowBytes, 4u * 1920u * 4u * 2u);
  const DeepMemory wide = EstimateDeepMemory({997, 1061, true}, 16777215, 1920, 1080, 2);
  EXPECT_EQ(wide.OrbitBytes, 48u * 16777216u);
  EXPECT_LE(wide.Total(), DefaultMemoryBudget);
  // The budget is inclusive: a need equal to it passes, and one byte less is refused.
  EXPECT_THROW(CheckDeepMemory(wide, wide.Total() - 1), DeepMemoryError);
  EXPECT_NO_THROW(CheckDeepMemory(wide, wide.Total()));
}

TEST(DeepRender, CancelsDuringTheOrbitAndDuringTheRows) {
  std::atomic<bool> cancel{false};
  DeepControl control;
  control.Cancel = &cancel;
  control.Threads = 2;
  // The orbit of a point inside runs to the limit unless cancelled.
  DeepView inside{"-0.1", "0.1", "-0.1", "0.1", 16777215, 0};
  int reports = 0;
  // The second report raises the flag, and the count must stay at 2: the orbit stops before it
  // reports again, and no row is started.
  control.OrbitProgress = [&](double) {
    if (++reports == 2) cancel = true;
  };
  int rows = 0;
  DeepResult result =
      RenderDeepCounts({inside, 4, 4}, control, [&](std::int32_t, const std::int32_t *) { ++rows; });
  EXPECT_FALSE(result.Completed);
  EXPECT_EQ(reports, 2);
  EXPECT_EQ(rows, 0);

  // The flag stays raised until it is cleared here; the lower limit then lets the orbit finish, so
  // that this cancel falls among the rows.
  cancel = false;
  control.OrbitProgress = {};
  inside.Limit = 100000;
  result = RenderDeepCounts({inside, 64, 64}, control, [&](std::int32_t row, const std::int32_t *) {
    ++rows;
    if (row == 2) cancel = true;
  });
  EXPECT_FALSE(result.Completed);
  // Rows 0, 1 and 2 were delivered. Once the callback raises the flag no further row may follow,
  // even if the other thread has one under way.
  EXPECT_EQ(rows, 3);
}

} // namespace
} // namespace vortelia::deep

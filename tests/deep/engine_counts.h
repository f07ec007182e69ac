#pragma once
// A deep picture's counts from the engine, row after row in one array.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "deep/deep_render.h"

namespace vortelia::deep::testing {

// `certified` false gives the plain kernel's counts, unsure pixels not judged
// again; `merged` false takes every step one by one.
inline std::vector<std::int32_t> EngineCounts(const DeepView &view, std::int32_t width, std::int32_t height,
                                              DeepStats &stats, std::int32_t threads = 2,
                                              bool certified = true, bool merged = true) {
  std::vector<std::int32_t> counts(static_cast<std::size_t>(width) * height, -1);
  DeepControl control;
  control.Threads = threads;
  control.JudgeUnsurePixels = certified;
  control.MergeSteps = merged;
  const DeepResult result =
      RenderDeepCounts({view, width, height}, control, [&](std::int32_t row, const std::int32_t *c) {
        std::copy(c, c + width, counts.begin() + static_cast<std::ptrdiff_t>(row) * width);
      });
  EXPECT_TRUE(result.Completed);
  stats = result.Stats;
  return counts;
}

} // namespace vortelia::deep::testing

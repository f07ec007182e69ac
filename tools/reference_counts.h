#pragma once
// The reference engine's counts, computed pixel by pixel in the plainest way,
// to compare the fast kernels with. They need nothing but the engine and the
// standard library: the kernel search's hazard rows, the tests and the fuzz
// targets share them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "engine/escape_count.h"
#include "engine/pixel_mapping.h"

namespace vortelia::testing {

// EscapeCount of the point, or 0 where it raises "Floating point overflow" (a
// part of magnitude 2^64 or more), as the fast kernels write 0 for such a point.
inline std::int32_t ReferenceCount(float re, float im, float limit) {
  try {
    return EscapeCount(re, im, limit);
  } catch (const OverflowError &) {
    return 0;
  }
}

// The count of the pixel (column, row), or 0 where the reference raises the
// overflow, in PixelPoint (a part beyond single precision) or in EscapeCount.
inline std::int32_t ReferencePixel(std::int32_t column, std::int32_t row, const Steps &steps, float xmin,
                                   float ymin, float limit) {
  Point c{};
  try {
    c = PixelPoint(column, row, steps.StepX, steps.StepY, xmin, ymin);
  } catch (const OverflowError &) {
    return 0;
  }
  return ReferenceCount(c.Re, c.Im, limit);
}

// The counts of `width` pixels of `row` from the left (0 where the reference overflows).
inline std::vector<std::int32_t> ReferenceRow(const Steps &steps, float xmin, float ymin, float limit,
                                              std::int32_t width, std::int32_t row) {
  std::vector<std::int32_t> counts;
  counts.reserve(static_cast<std::size_t>(width > 0 ? width : 0));
  for (std::int32_t column = 0; column < width; ++column)
    counts.push_back(ReferencePixel(column, row, steps, xmin, ymin, limit));
  return counts;
}

// The counts of a whole view, row by row from the top (0 where the reference overflows).
inline std::vector<std::int32_t> ReferenceCounts(const ViewBounds &bounds, std::int32_t width,
                                                 std::int32_t height, float limit) {
  const Steps steps = PixelSteps(bounds, width, height);
  std::vector<std::int32_t> counts;
  for (std::int32_t row = 0; row < height; ++row) {
    const std::vector<std::int32_t> line = ReferenceRow(steps, bounds.Xmin, bounds.Ymin, limit, width, row);
    counts.insert(counts.end(), line.begin(), line.end());
  }
  return counts;
}

} // namespace vortelia::testing

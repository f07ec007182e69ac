// The row kernels against the reference EscapeCount, on rows chosen to reach
// the cases where a fast lane cannot prove its arithmetic.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/escape_count.h"
#include "engine/fast/row_kernel.h"
#include "engine/pixel_mapping.h"

namespace vortelia::fast {
namespace {

std::vector<KernelIsa> AvailableKernels() {
  std::vector<KernelIsa> kernels;
  for (KernelIsa isa : {KernelIsa::Portable, KernelIsa::Avx2, KernelIsa::Avx512})
    if (KernelAvailable(isa)) kernels.push_back(isa);
  return kernels;
}

// The reference's count for a pixel of the row, or 0 when the reference raises
// "Floating point overflow" for it (in PixelPoint or in EscapeCount).
std::int32_t ReferenceCount(std::int32_t column, float stepX, float xmin, float im, float limit) {
  try {
    const Point c = PixelPoint(column, 0, stepX, 0.0f, xmin, im);
    return EscapeCount(c.Re, c.Im, limit);
  } catch (const OverflowError &) {
    return 0;
  }
}

struct Row {
  float StepX, Xmin, Im;
  std::int32_t Width;
  float Limit;
};

std::string Describe(const Row &row) {
  char text[200];
  std::snprintf(text, sizeof text, "stepX=%a xmin=%a im=%a width=%d limit=%g", row.StepX, row.Xmin, row.Im,
                row.Width, row.Limit);
  return text;
}

// Checks every available kernel on the rows; returns the blocks redone exactly.
std::uint64_t ExpectRowsMatch(const std::vector<Row> &rows) {
  std::uint64_t redone = 0;
  for (const Row &row : rows) {
    std::vector<std::int32_t> expected(static_cast<std::size_t>(row.Width));
    for (std::int32_t column = 0; column < row.Width; ++column)
      expected[static_cast<std::size_t>(column)] =
          ReferenceCount(column, row.StepX, row.Xmin, row.Im, row.Limit);
    for (KernelIsa isa : AvailableKernels()) {
      std::vector<std::int32_t> counts(static_cast<std::size_t>(row.Width), -1);
      RowStats stats;
      if (!EscapeCountsRow(isa, row.StepX, row.Xmin, row.Im, row.Width, row.Limit, counts.data(), {},
                           &stats)) {
        ADD_FAILURE() << "row abandoned";
        return redone;
      }
      redone += stats.RedoneBlocks;
      for (std::int32_t column = 0; column < row.Width; ++column) {
        const auto i = static_cast<std::size_t>(column);
        if (counts[i] != expected[i]) {
          ADD_FAILURE() << KernelName(isa) << " column " << column << " of " << Describe(row) << ": got "
                        << counts[i] << ", reference " << expected[i];
          return redone;
        }
      }
    }
  }
  return redone;
}

TEST(RowKernel, DefaultViewRowsAtSeveralLimits) {
  std::vector<Row> rows;
  for (float limit : {1.0f, 2.0f, 3.0f, 17.0f, 512.0f, 2000.0f}) {
    const std::int32_t width = 157, height = 97;
    const Steps steps = PixelSteps(DefaultBounds, width, height);
    for (std::int32_t r = 0; r<height; r += limit> 600 ? 3 : 1) {
      const Point first = PixelPoint(0, r, steps.StepX, steps.StepY, DefaultBounds.Xmin, DefaultBounds.Ymin);
      rows.push_back({steps.StepX, DefaultBounds.Xmin, first.Im, width, limit});
    }
  }
  ExpectRowsMatch(rows);
}

} // namespace
} // namespace vortelia::fast

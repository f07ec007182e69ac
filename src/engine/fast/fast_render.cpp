#include "engine/fast/fast_render.h"

#include <vector>

#include "engine/count_colors.h"
#include "engine/escape_count.h"

namespace vortelia::fast {

RenderTotals RenderPictureFast(const RenderRequest &request, RowsAhead &rows, const RowAccess &rowAt,
                               const RowDone &rowDone) {
  RenderTotals totals;
  const Steps steps = PixelSteps(request.Bounds, request.Width, request.Height);
  const auto limit = static_cast<std::int32_t>(request.Limit);
  RowKey key;
  key.StepX = steps.StepX;
  key.StepY = steps.StepY;
  key.Xmin = request.Bounds.Xmin;
  key.Ymin = request.Bounds.Ymin;
  key.Limit = request.Limit;
  key.Width = request.Width;
  key.Height = request.Height;
  // The colour of every count that draws no noise, looked up instead of
  // computed per pixel; counts that draw noise are coloured in pixel order.
  CountColors colors;
  colors.Prepare(request.Scheme, limit);
  try {
    for (std::int32_t row = 0; row < request.Height; ++row) {
      const std::int32_t *counts = rows.Row(key, row);
      std::uint8_t *pixel = rowAt(row);
      for (std::int32_t column = 0; column < request.Width; ++column) {
        std::int32_t n = counts[column];
        if (n == 0) {
          const Point c =
              PixelPoint(column, row, steps.StepX, steps.StepY, request.Bounds.Xmin, request.Bounds.Ymin);
          n = EscapeCount(c.Re, c.Im, request.Limit);
        }
        totals.Steps += static_cast<std::uint64_t>(n);
        PackPixel(pixel, colors.Color(n));
        pixel += 3;
      }
      if (rowDone) rowDone(row + 1);
    }
  } catch (...) {
    rows.Cancel();
    throw;
  }
  return totals;
}

} // namespace vortelia::fast

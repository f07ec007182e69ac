/*
 * Draws a picture by fetching each row's counts under one key, colouring them into the caller's
 * row and summing the steps.
 */
#include "engine/fast/fast_render.h"

#include "engine/count_colors.h"
#include "engine/fast/row_colors.h"

namespace vortelia::fast {

RenderTotals RenderPictureFast(const PictureRequest &request, RowsAhead &rows, const RowAccess &rowAt,
                               const RowDone &rowDone) {
  RenderTotals totals;
  const RowKey key =
      MakeRowKey(PixelSteps(request.View.Bounds, request.Width, request.Height), request.View.Bounds.Xmin,
                 request.View.Bounds.Ymin, request.View.LimitValue(), request.Width, request.Height);
  CountColors colors;
  colors.Prepare(request.View.Scheme, request.View.Limit);
  try {
    for (std::int32_t row = 0; row < request.Height; ++row) {
      const std::int32_t *counts = rows.Row(key, row);
      totals.Steps += ColorRow(key, row, counts, colors, rowAt(row)).Steps;
      // The number of finished rows: 1 after row 0.
      if (rowDone) rowDone(row + 1);
    }
  } catch (...) {
    // Reached also when rowAt or rowDone throws: the rows ahead are cancelled before the caller
    // sees the exception.
    rows.Cancel();
    throw;
  }
  return totals;
}

} // namespace vortelia::fast

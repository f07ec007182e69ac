/*
 * Turns each pixel into a point, its escape count and then a packed colour, summing the counts.
 */
#include "engine/picture_render.h"

#include "engine/escape_count.h"

namespace vortelia {

RenderTotals RenderPicture(const PictureRequest &request, const RowAccess &rowAt, const RowDone &rowDone) {
  RenderTotals totals;
  const Steps steps = PixelSteps(request.View.Bounds, request.Width, request.Height);
  const auto limit = request.View.Limit;
  for (std::int32_t row = 0; row < request.Height; ++row) {
    // Asked once per row, so the pointer must stay valid until the row's last pixel.
    std::uint8_t *pixel = rowAt(row);
    for (std::int32_t column = 0; column < request.Width; ++column) {
      const Point c = PixelPoint(column, row, steps.StepX, steps.StepY, request.View.Bounds.Xmin,
                                 request.View.Bounds.Ymin);
      const std::int32_t n = EscapeCount(c.Re, c.Im, request.View.LimitValue());
      totals.Steps += static_cast<std::uint64_t>(n);
      // Noise schemes draw here, so another pixel order would give another picture.
      PackPixel(pixel, ResolveColor(SchemeColor(request.View.Scheme, n, limit)));
      pixel += 3;
    }
    if (rowDone) rowDone(row + 1);
  }
  return totals;
}

} // namespace vortelia

#include "engine/picture_render.h"

#include "engine/escape_count.h"

namespace vortelia {

RenderTotals RenderPicture(const RenderRequest &request, const RowAccess &rowAt, const RowDone &rowDone) {
  RenderTotals totals;
  const Steps steps = PixelSteps(request.Bounds, request.Width, request.Height);
  const auto limit = static_cast<std::int32_t>(request.Limit);
  for (std::int32_t row = 0; row < request.Height; ++row) {
    std::uint8_t *pixel = rowAt(row);
    for (std::int32_t column = 0; column < request.Width; ++column) {
      const Point c =
          PixelPoint(column, row, steps.StepX, steps.StepY, request.Bounds.Xmin, request.Bounds.Ymin);
      const std::int32_t n = EscapeCount(c.Re, c.Im, request.Limit);
      totals.Steps += static_cast<std::uint64_t>(n);
      PackPixel(pixel, ResolveColor(SchemeColor(request.Scheme, n, limit)));
      pixel += 3;
    }
    if (rowDone) rowDone(row + 1);
  }
  return totals;
}

} // namespace vortelia

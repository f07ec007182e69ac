#include "render/view_setup.h"

#include "engine/pixel_mapping.h"
#include "numbers/number_formats.h"

namespace vortelia::render {

ViewBounds BuildView(const RenderOptions &options) {
  ViewBounds bounds = DefaultBounds;
  const DecimalSeparator point = DecimalSeparator::Point();
  // Read in the window's order, each stored right after its conversion.
  if (options.XminText) bounds.Xmin = StoreSingle(ParseBound(*options.XminText, point));
  if (options.XmaxText) bounds.Xmax = StoreSingle(ParseBound(*options.XmaxText, point));
  if (options.YminText) bounds.Ymin = StoreSingle(ParseBound(*options.YminText, point));
  if (options.YmaxText) bounds.Ymax = StoreSingle(ParseBound(*options.YmaxText, point));
  for (const ZoomBand &band : options.Zooms)
    bounds = ZoomBounds(bounds, band.X1, band.Y1, band.X2, band.Y2, options.Width, options.Height);
  return bounds;
}

} // namespace vortelia::render

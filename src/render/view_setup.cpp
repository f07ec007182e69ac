#include "render/view_setup.h"

#include "engine/noise_source.h"
#include "engine/pixel_mapping.h"
#include "numbers/number_formats.h"
#include "picture/view_png.h"

namespace vortelia::render {

PictureRequest BuildView(const RenderOptions &options) {
  PictureRequest view;
  if (options.ViewFile) view = ReadViewPng(*options.ViewFile);
  if (options.SizeGiven) {
    view.Width = options.Width;
    view.Height = options.Height;
  }
  if (options.Scheme) view.View.Scheme = *options.Scheme;
  if (options.NoiseState) view.NoiseState = options.NoiseState;
  if (options.LimitText) {
    const std::int32_t limit = ParseLimit(*options.LimitText);
    const WholeRange limits = *RenderOptionNamed("--limit").Range;
    if (!limits.Holds(limit))
      throw UsageError("--limit: the iteration limit must be " + limits.Text() + ", got " +
                       *options.LimitText);
    view.View.Limit = limit;
  }
  const DecimalSeparator point = DecimalSeparator::Point();
  // Read in the window's order, each stored right after its conversion.
  ViewBounds &bounds = view.View.Bounds;
  if (options.XminText) bounds.Xmin = StoreSingle(ParseBound(*options.XminText, point));
  if (options.XmaxText) bounds.Xmax = StoreSingle(ParseBound(*options.XmaxText, point));
  if (options.YminText) bounds.Ymin = StoreSingle(ParseBound(*options.YminText, point));
  if (options.YmaxText) bounds.Ymax = StoreSingle(ParseBound(*options.YmaxText, point));
  for (const ZoomBand &band : options.Zooms)
    bounds = ZoomBounds(bounds, band.X1, band.Y1, band.X2, band.Y2, view.Width, view.Height);
  return PictureRequest::Started(view.View, view.Width, view.Height,
                                 view.NoiseState.value_or(NoiseSource::StartState));
}

} // namespace vortelia::render

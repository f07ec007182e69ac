#pragma once
// Views derived from a deep view: the band a rubber band, a wheel notch or
// --zoom selects. The band's corners are computed exactly from the old texts;
// each new bound is then rounded to the nearest multiple of 10^-k (ties to
// the even multiple), k the least whole number with 10^-k <= s / 1000 on its
// axis (s the new pixel spacing |new extent| / size, or the old view's where
// the new extent is 0), and written without exponent and trailing zeros. So a
// derived view is rounded before it is drawn: the screen, the printed bounds
// and a reopened file are the same view.

#include <cstdint>

#include "deep/deep_view.h"

namespace vortelia::deep {

// The band from (x1, y1) to (x2, y2) on a width x height picture of `view`,
// unsorted and unclamped as ZoomBounds takes it: Xmin' = Xmin + x1 (Xmax -
// Xmin) / width, Xmax' at x2, Ymin' and Ymax' at y1 and y2. The limit and the
// scheme stay. Throws as CheckDeepView when the result is over the depth cap.
DeepView ZoomDeepView(const DeepView &view, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                      std::int32_t y2, std::int32_t width, std::int32_t height);

} // namespace vortelia::deep

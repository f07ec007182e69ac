#pragma once
// Ties the view to the picture's pixels: steps between pixels, the point of a
// pixel and the view selected by a rubber band.

#include <cstdint>

#include "engine/view_bounds.h"

namespace vortelia {

struct Steps {
  float StepX;
  float StepY;
};

struct Point {
  float Re;
  float Im;
};

// StepX = single((Xmax - Xmin) / W), StepY likewise; W or H of 0 traps.
Steps PixelSteps(const ViewBounds &bounds, std::int32_t width, std::int32_t height);

// The pixel's top-left corner: single(column * StepX + Xmin), single(row * StepY + Ymin).
inline Point PixelPoint(std::int32_t column, std::int32_t row, float stepX, float stepY, float xmin,
                        float ymin);

// The band from (x1, y1) to (x2, y2) on a picture of width x height, unsorted
// and unclamped; every new bound is computed from the bounds before the zoom.
ViewBounds ZoomBounds(const ViewBounds &bounds, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                      std::int32_t y2, std::int32_t width, std::int32_t height);

} // namespace vortelia

#include "core/extended.h"

namespace vortelia {

inline Point PixelPoint(std::int32_t column, std::int32_t row, float stepX, float stepY, float xmin,
                        float ymin) {
  const float re = StoreSingle(static_cast<Extended>(column) * stepX + xmin);
  const float im = StoreSingle(static_cast<Extended>(row) * stepY + ymin);
  return {re, im};
}

} // namespace vortelia

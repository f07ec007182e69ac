/*
 * Maps picture pixels onto the view's bounds, each axis on its own: X divides by the width, Y by
 * the height. The arithmetic runs in Extended and StoreSingle comes last, so the order of
 * operations is part of the result.
 */
#include "engine/pixel_mapping.h"

namespace vortelia {

namespace {

// single(difference / size): the difference of two singles, then the quotient.
float AxisStep(float lower, float upper, std::int32_t size) {
  const Extended difference = static_cast<Extended>(upper) - lower;
  return StoreSingle(DivideExtended(difference, size));
}

// single(corner * (upper - lower) / size + lower), in exactly that order.
float ZoomedBound(float lower, float upper, std::int32_t corner, std::int32_t size) {
  const Extended difference = static_cast<Extended>(upper) - lower;
  // Bounds -2 to 1.25, corner 95 of 380: 3.25 * 95 = 308.75, / 380 = 0.8125, and adding -2 gives
  // -1.1875.
  const Extended product = difference * corner;
  return StoreSingle(DivideExtended(product, size) + lower);
}

} // namespace

Steps PixelSteps(const ViewBounds &bounds, std::int32_t width, std::int32_t height) {
  const float stepX = AxisStep(bounds.Xmin, bounds.Xmax, width);
  const float stepY = AxisStep(bounds.Ymin, bounds.Ymax, height);
  return {stepX, stepY};
}

ViewBounds ZoomBounds(const ViewBounds &bounds, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                      std::int32_t y2, std::int32_t width, std::int32_t height) {
  ViewBounds zoomed{};
  zoomed.Xmin = ZoomedBound(bounds.Xmin, bounds.Xmax, x1, width);
  zoomed.Xmax = ZoomedBound(bounds.Xmin, bounds.Xmax, x2, width);
  // Ymin belongs to the top row, so y1 counts down from it without a flip.
  zoomed.Ymin = ZoomedBound(bounds.Ymin, bounds.Ymax, y1, height);
  zoomed.Ymax = ZoomedBound(bounds.Ymin, bounds.Ymax, y2, height);
  return zoomed;
}

} // namespace vortelia

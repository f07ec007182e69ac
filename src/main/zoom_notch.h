#pragma once
// A notch of the wheel, or a press of a zoom key: the rubber band that halves
// the view (in) or doubles it (out) about one picture pixel, and whether the
// view can still go that way. Pure arithmetic on the band's ZoomBounds.

#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/pixel_mapping.h"
#include "engine/view_bounds.h"

namespace vortelia {

// The corners and the picture size given to ZoomBounds.
struct ZoomNotch {
  std::int32_t X1, Y1, X2, Y2;
  std::int32_t Width, Height;
};

// In: the band (px, py)-(px + W, py + H) on a picture of 2W x 2H. Out: the band
// (-px, -py)-(2W - px, 2H - py) on W x H. Either keeps the point of pixel
// (px, py) where it is (before the bounds are rounded) and scales the view by
// exactly 1/2 or 2, at every size.
inline ZoomNotch NotchAt(bool in, std::int32_t px, std::int32_t py, std::int32_t width, std::int32_t height) {
  if (in) return {px, py, px + width, py + height, 2 * width, 2 * height};
  return {-px, -py, 2 * width - px, 2 * height - py, width, height};
}

// The magnitude from which a bound is refused: beyond it the squares of the
// engine's first step leave single precision's range.
inline constexpr float NotchBoundLimit = 18446744073709551616.0f; // 2^64

// The view after the notch, or none at the limits: when the bounds would stay
// as they are, when an axis that has an extent would lose it, or when a bound
// would reach 2^64 in magnitude.
inline std::optional<ViewBounds> NotchBounds(const ViewBounds &bounds, const ZoomNotch &notch) {
  const auto beyond = [](float bound) { return std::fabs(bound) >= NotchBoundLimit; };
  // A band that covers the picture (out) gives an axis that contains the old
  // one: a bound at the limit stays beyond it. Refused before it is computed,
  // since doubling a bound near the largest single would overflow.
  const bool covers = notch.X1 <= 0 && notch.Y1 <= 0 && notch.X2 >= notch.Width && notch.Y2 >= notch.Height;
  if (covers && (beyond(bounds.Xmin) || beyond(bounds.Xmax) || beyond(bounds.Ymin) || beyond(bounds.Ymax)))
    return std::nullopt;
  const ViewBounds next =
      ZoomBounds(bounds, notch.X1, notch.Y1, notch.X2, notch.Y2, notch.Width, notch.Height);
  if (next == bounds) return std::nullopt;
  if ((bounds.Xmin != bounds.Xmax && next.Xmin == next.Xmax) ||
      (bounds.Ymin != bounds.Ymax && next.Ymin == next.Ymax))
    return std::nullopt;
  if (beyond(next.Xmin) || beyond(next.Xmax) || beyond(next.Ymin) || beyond(next.Ymax)) return std::nullopt;
  return next;
}

// Whether two neighbouring columns or rows of a width x height picture of
// `bounds` would get the same single-precision point (PixelPoint), on an axis
// that has an extent: single precision cannot draw that view any more.
inline bool NeighboursSharePoints(const ViewBounds &bounds, std::int32_t width, std::int32_t height) {
  const Steps steps = PixelSteps(bounds, width, height);
  if (bounds.Xmin != bounds.Xmax)
    for (std::int32_t c = 1; c < width; ++c)
      if (PixelPoint(c - 1, 0, steps.StepX, steps.StepY, bounds.Xmin, bounds.Ymin).Re ==
          PixelPoint(c, 0, steps.StepX, steps.StepY, bounds.Xmin, bounds.Ymin).Re)
        return true;
  if (bounds.Ymin != bounds.Ymax)
    for (std::int32_t r = 1; r < height; ++r)
      if (PixelPoint(0, r - 1, steps.StepX, steps.StepY, bounds.Xmin, bounds.Ymin).Im ==
          PixelPoint(0, r, steps.StepX, steps.StepY, bounds.Xmin, bounds.Ymin).Im)
        return true;
  return false;
}

} // namespace vortelia

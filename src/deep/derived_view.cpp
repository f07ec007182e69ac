/*
 * Turns a band of pixels into a new view with rounded decimal bounds. ZoomDeepView reads the old
 * texts as rationals, AxisBounds finds both corners of an axis exactly and rounds them to a common
 * number of places, and the result is checked before it is returned.
 */
#include "deep/derived_view.h"

#include <string>
#include <tuple>
#include <utility>

#include "deep/exact_bounds.h"
#include "deep/exact_decimal.h"

namespace vortelia::deep {

namespace {

// The two new bounds of one axis as texts.
std::pair<std::string, std::string> AxisBounds(mpq_srcptr lower, mpq_srcptr upper, std::int32_t first,
                                               std::int32_t second, std::int32_t size) {
  Mpq a;
  Mpq b;
  AxisPoint(a.get(), lower, upper, first, size);
  AxisPoint(b.get(), lower, upper, second, size);
  Mpq spacing;
  AxisSpacing(spacing.get(), a.get(), b.get(), size);
  if (mpq_sgn(spacing.get()) == 0) AxisSpacing(spacing.get(), lower, upper, size);
  // Both extents 0: the corners are the old bound itself, a decimal already.
  if (mpq_sgn(spacing.get()) == 0) return {ExactDecimal(a.get()), ExactDecimal(b.get())};
  // Spacing 0.002 gives 0.000002 here and so 6 places; rounding moves a corner by at most 1/2000
  // of a pixel.
  Mpq thousand;
  mpq_set_ui(thousand.get(), 1000, 1);
  mpq_div(spacing.get(), spacing.get(), thousand.get());
  const std::int64_t places = LeastDecimalPlaces(spacing.get());
  return {RoundedDecimal(a.get(), places), RoundedDecimal(b.get(), places)};
}

} // namespace

DeepView ZoomDeepView(const DeepView &view, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                      std::int32_t y2, std::int32_t width, std::int32_t height) {
  ExactBounds bounds;
  ReadBounds(bounds, view);
  DeepView zoomed = view;
  std::tie(zoomed.Xmin, zoomed.Xmax) = AxisBounds(bounds.Xmin.get(), bounds.Xmax.get(), x1, x2, width);
  std::tie(zoomed.Ymin, zoomed.Ymax) = AxisBounds(bounds.Ymin.get(), bounds.Ymax.get(), y1, y2, height);
  // Extra places can exceed the length cap, and an unclamped band the magnitude cap.
  CheckDeepView(zoomed);
  return zoomed;
}

} // namespace vortelia::deep

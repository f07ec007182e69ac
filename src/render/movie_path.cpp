/*
 * Computes a frame's bounds from its number and the two end views alone, so frames can be asked
 * for in any order or in part. The constructor's checks come first because the interpolation
 * relies on them.
 */
#include "render/movie_path.h"

#include <cmath>
#include <string>

#include "core/extended.h"
#include "render/render_options.h"

namespace vortelia::render {

namespace {

struct Axis {
  float Low, High; // a and b: Xmin and Xmax, or Ymin and Ymax
};

// Keeps the ratio of the extents finite and above zero, as the power in AxisAt needs. Two negative
// extents pass, being mirrored alike.
void CheckExtents(Axis start, Axis end, const char *name) {
  const Extended s0 = Extended{start.High} - start.Low;
  const Extended s1 = Extended{end.High} - end.Low;
  if (s0 == 0 || s1 == 0)
    throw UsageError(std::string("the movie's views need an extent in ") + name + ": its bounds are equal");
  if ((s0 < 0) != (s1 < 0))
    throw UsageError(std::string("the movie's views are mirrored differently in ") + name +
                     ": one has its bounds in the other order");
}

// From 0..4 to 0..1 at t = 0.5, the extent is 4 * sqrt(1/4) = 2 and the centre 0.5 + 1.5 * (2 - 1)
// / 3 = 1, giving 0..2: the point 0 keeps its place at the edge.
Axis AxisAt(Axis start, Axis end, Extended t) {
  const Extended s0 = Extended{start.High} - start.Low;
  const Extended s1 = Extended{end.High} - end.Low;
  const Extended c0 = (Extended{start.Low} + start.High) / 2;
  const Extended c1 = (Extended{end.Low} + end.High) / 2;
  const Extended s = s0 * powl(s1 / s0, t);
  // Equal extents would divide by zero, so the centre then moves linearly.
  const Extended c = s0 == s1 ? c0 + (c1 - c0) * t : c1 + (c0 - c1) * (s - s1) / (s0 - s1);
  return {StoreSingle(c - s / 2), StoreSingle(c + s / 2)};
}

} // namespace

MoviePath::MoviePath(const ViewBounds &start, const ViewBounds &end, std::int64_t frames)
    : start_(start), end_(end), frames_(frames) {
  if (frames < 2) throw UsageError("a movie needs at least 2 frames");
  CheckExtents({start.Xmin, start.Xmax}, {end.Xmin, end.Xmax}, "Re c (Xmin, Xmax)");
  CheckExtents({start.Ymin, start.Ymax}, {end.Ymin, end.Ymax}, "Im c (Ymin, Ymax)");
}

ViewBounds MoviePath::Bounds(std::int64_t frame) const {
  // Returning the end views directly spares them the rounding of the formula.
  if (frame <= 0) return start_;
  if (frame >= frames_ - 1) return end_;
  const Extended t = static_cast<Extended>(frame) / static_cast<Extended>(frames_ - 1);
  const Axis x = AxisAt({start_.Xmin, start_.Xmax}, {end_.Xmin, end_.Xmax}, t);
  const Axis y = AxisAt({start_.Ymin, start_.Ymax}, {end_.Ymin, end_.Ymax}, t);
  ViewBounds bounds{};
  bounds.Xmin = x.Low;
  bounds.Xmax = x.High;
  bounds.Ymin = y.Low;
  bounds.Ymax = y.High;
  return bounds;
}

} // namespace vortelia::render

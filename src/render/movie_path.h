#pragma once
// The way of a zoom movie from its start view to its end view. Per axis, with
// a and b a view's two bounds (Xmin and Xmax, Ymin and Ymax), its extent is
// s = b - a and its centre c = (a + b) / 2: s0, c0 at the start and s1, c1 at
// the end. Frame k of N is at t = k / (N - 1), where
//
//   s(t) = s0 * powl(s1 / s0, t)
//   c(t) = c1 + (c0 - c1) * (s(t) - s1) / (s0 - s1), or c0 + (c1 - c0) * t where s0 = s1
//
// and its bounds are c(t) - s(t) / 2 and c(t) + s(t) / 2, each computed in
// extended precision and stored in single precision. The extent changes by
// the same factor from every frame to the next; the centre moves in step with
// the extent, so that one point of the plane stays at its place on the screen.
// Frames 0 and N - 1 take the two views' bounds as they are.

#include <cstdint>

#include "engine/view_bounds.h"

namespace vortelia::render {

class MoviePath {
public:
  // Throws UsageError when an axis's extents differ in sign (one view mirrored,
  // the other not) or one of them is zero, or when there are fewer than 2 frames.
  MoviePath(const ViewBounds &start, const ViewBounds &end, std::int64_t frames);

  // The bounds of frame k, 0 <= k < frames.
  ViewBounds Bounds(std::int64_t frame) const;

  std::int64_t Frames() const { return frames_; }

private:
  ViewBounds start_, end_;
  std::int64_t frames_;
};

} // namespace vortelia::render

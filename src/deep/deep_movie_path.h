#pragma once
// The way of a zoom movie between two deep views: the single model's path
// (see the renderer's movie_path.h) evaluated in MPFR. Per axis, with a and b
// a view's two bounds, s = b - a its extent and c = (a + b) / 2 its centre
// (s0, c0 at the start, s1, c1 at the end), frame k of N is at t = k / (N - 1):
//
//   s(t) = s0 (s1 / s0)^t
//   c(t) = c1 + (c0 - c1) (s(t) - s1) / (s0 - s1), or c0 + (c1 - c0) t where s0 = s1
//
// Its bounds c(t) -/+ s(t) / 2 are rounded as a derived view's are: to the
// nearest multiple of 10^-k (ties to the even multiple), k the least whole
// number with 10^-k <= |s(t)| / size / 1000 on the axis, written without
// exponent and trailing zeros. So each frame is a view that --deep draws
// again exactly from its printed texts. Frames 0 and N - 1 are the two
// views' texts as they are. Every frame takes the start's limit and scheme.
//
// The working precision follows from the two views and the size alone, so a
// frame is the same whichever run, or range of frames, computes it.

#include <cstdint>
#include <memory>

#include "core/errors.h"
#include "deep/deep_view.h"

namespace vortelia::deep {

// Two views the path cannot join: an axis whose extents differ in sign (one
// view mirrored, the other not) or where one of them is zero; fewer than 2 frames.
class DeepMovieError : public Exception {
public:
  using Exception::Exception;
};

class DeepMoviePath {
public:
  // Reads both views' bounds (ConvertError or DeepViewError for a bad text;
  // the end's limit and scheme are not used); throws DeepMovieError as above,
  // and DeepViewError when a frame's texts would be over the depth cap.
  DeepMoviePath(const DeepView &start, const DeepView &end, std::int64_t frames, std::int32_t width,
                std::int32_t height);
  ~DeepMoviePath();
  DeepMoviePath(const DeepMoviePath &) = delete;
  DeepMoviePath &operator=(const DeepMoviePath &) = delete;

  // The view of frame k, 0 <= k < Frames().
  DeepView Frame(std::int64_t frame) const;

  std::int64_t Frames() const { return frames_; }

private:
  struct Axis;
  DeepView Computed(std::int64_t frame) const;

  DeepView start_, end_;
  std::int64_t frames_;
  std::unique_ptr<Axis> x_, y_;
};

// Frame `frame` of the path of `frames` frames from `start` to `end` at
// width x height: DeepMoviePath(...).Frame(frame).
DeepView DeepMovieFrameView(const DeepView &start, const DeepView &end, std::int64_t frame,
                            std::int64_t frames, std::int32_t width, std::int32_t height);

} // namespace vortelia::deep

#pragma once
// A picture of the deep model as a PictureRequest holds it (its bounds as
// texts in Deep, its limit and scheme in View), and its render into pixels:
// the deep engine's counts, row by row, coloured through ColorRow exactly as
// the single model's counts are (the schemes' formulas, the noise drawn from
// the noise source as it stands, in pixel order).

#include <cstdint>

#include "deep/deep_control.h"
#include "deep/deep_render.h"
#include "deep/deep_view.h"
#include "engine/picture_render.h"
#include "engine/picture_request.h"

namespace vortelia::deep {

// The deep view of a deep picture (picture.IsDeep()).
DeepView DeepViewOf(const PictureRequest &picture);

// The picture of `view` at width x height whose render starts with the noise
// source at `noiseAtStart` (kept only for a scheme that draws noise).
PictureRequest DeepPicture(const DeepView &view, std::int32_t width, std::int32_t height,
                           std::uint64_t noiseAtStart);

struct DeepPictureResult {
  bool Completed = false;  // false: cancelled through control.Cancel
  std::uint64_t Steps = 0; // the sum of the counts coloured, as RenderTotals counts them
  DeepStats Stats;
};

// Draws a deep picture: each row into rowAt(row), then rowDone(rows done), on
// the calling thread in row order. Throws as RenderDeepCounts does, before
// any row; an exception from rowAt or rowDone stops the render and leaves here.
DeepPictureResult RenderDeepPicture(const PictureRequest &picture, const DeepControl &control,
                                    const RowAccess &rowAt, const RowDone &rowDone);

} // namespace vortelia::deep

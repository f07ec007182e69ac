/*
 * Bridges picture requests and the deep engine: it packs a deep view into a request and back, and
 * colours the engine's counts row by row as they arrive, so no whole picture of counts is kept
 * here.
 */
#include "deep/deep_picture.h"

#include "engine/count_colors.h"
#include "engine/fast/row_colors.h"

namespace vortelia::deep {

DeepView DeepViewOf(const PictureRequest &picture) {
  // Precondition: Deep holds bounds, since the dereference relies on it.
  const DeepBounds &bounds = *picture.Deep;
  return DeepView{bounds.Xmin, bounds.Xmax,        bounds.Ymin,
                  bounds.Ymax, picture.View.Limit, picture.View.Scheme};
}

PictureRequest DeepPicture(const DeepView &view, std::int32_t width, std::int32_t height,
                           std::uint64_t noiseAtStart) {
  vortelia::View single;
  single.Limit = view.Limit;
  single.Scheme = view.Scheme;
  PictureRequest picture = PictureRequest::Started(single, width, height, noiseAtStart);
  picture.Deep = DeepBounds{view.Xmin, view.Xmax, view.Ymin, view.Ymax};
  return picture;
}

DeepPictureResult RenderDeepPicture(const PictureRequest &picture, const DeepControl &control,
                                    const RowAccess &rowAt, const RowDone &rowDone) {
  const DeepRequest request{DeepViewOf(picture), picture.Width, picture.Height};
  CountColors colors;
  colors.Prepare(picture.View.Scheme, picture.View.Limit);
  // Only the width matters to ColorRow here: the deep engine gives every
  // count (1..M+1), so no pixel is left to the single model's reference.
  fast::RowKey key;
  key.Width = picture.Width;
  key.Height = picture.Height;
  DeepPictureResult result;
  const DeepResult counted =
      RenderDeepCounts(request, control, [&](std::int32_t row, const std::int32_t *counts) {
        // Rows come in order on the calling thread, which keeps noise draws in pixel order and
        // lets Steps grow without a lock; after a cancel the sum covers the rows delivered so far.
        result.Steps += fast::ColorRow(key, row, counts, colors, rowAt(row)).Steps;
        if (rowDone) rowDone(row + 1);
      });
  result.Completed = counted.Completed;
  result.Stats = counted.Stats;
  return result;
}

} // namespace vortelia::deep

#pragma once
// The reference engine's counts and pictures, computed pixel by pixel in the
// plainest way, to compare faster or larger paths with.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/escape_count.h"
#include "engine/picture_render.h"
#include "engine/pixel_mapping.h"

namespace vortelia::testing {

// The counts of `width` pixels of `row` from the left.
inline std::vector<std::int32_t> ReferenceRow(const Steps &steps, float xmin, float ymin, float limit,
                                              std::int32_t width, std::int32_t row) {
  std::vector<std::int32_t> counts;
  for (std::int32_t column = 0; column < width; ++column) {
    const Point c = PixelPoint(column, row, steps.StepX, steps.StepY, xmin, ymin);
    counts.push_back(EscapeCount(c.Re, c.Im, limit));
  }
  return counts;
}

// The counts of a whole view, row by row from the top.
inline std::vector<std::int32_t> ReferenceCounts(const ViewBounds &bounds, std::int32_t width,
                                                 std::int32_t height, float limit) {
  const Steps steps = PixelSteps(bounds, width, height);
  std::vector<std::int32_t> counts;
  for (std::int32_t row = 0; row < height; ++row) {
    const std::vector<std::int32_t> line = ReferenceRow(steps, bounds.Xmin, bounds.Ymin, limit, width, row);
    counts.insert(counts.end(), line.begin(), line.end());
  }
  return counts;
}

// A picture drawn into plain bytes (blue, green, red, rows without padding).
struct PictureBytes {
  std::vector<std::uint8_t> Bytes;
  std::uint64_t Steps = 0;
};

// Draws `request` with `render` (RenderPicture or a faster path with its
// signature) into plain bytes.
template <class Render> PictureBytes DrawPicture(const RenderRequest &request, Render render) {
  PictureBytes picture;
  const std::size_t stride = static_cast<std::size_t>(request.Width) * 3;
  picture.Bytes.assign(stride * static_cast<std::size_t>(request.Height), 0);
  const RowAccess rowAt = [&](std::int32_t row) {
    return picture.Bytes.data() + static_cast<std::size_t>(row) * stride;
  };
  picture.Steps = render(request, rowAt).Steps;
  return picture;
}

// The reference picture of `request`.
inline PictureBytes ReferencePicture(const RenderRequest &request) {
  return DrawPicture(request,
                     [](const RenderRequest &r, const RowAccess &rowAt) { return RenderPicture(r, rowAt); });
}

} // namespace vortelia::testing

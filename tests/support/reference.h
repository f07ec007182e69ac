#pragma once
// The reference engine's pictures, drawn pixel by pixel in the plainest way, to
// compare faster or larger paths with; the counts they are made of come from
// tools/reference_counts.h.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/picture_render.h"
#include "reference_counts.h"

namespace vortelia::testing {

// A picture drawn into plain bytes (blue, green, red, rows without padding).
struct PictureBytes {
  std::vector<std::uint8_t> Bytes;
  std::uint64_t Steps = 0;
};

// Draws `request` with `render` (RenderPicture or a faster path with its
// signature) into plain bytes.
template <class Render> PictureBytes DrawPicture(const PictureRequest &request, Render render) {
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
inline PictureBytes ReferencePicture(const PictureRequest &request) {
  return DrawPicture(request,
                     [](const PictureRequest &r, const RowAccess &rowAt) { return RenderPicture(r, rowAt); });
}

} // namespace vortelia::testing

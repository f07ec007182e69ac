#pragma once
// The view that the command line asks for: a saved picture's view when
// --view names one, the bound texts read like the window's bound fields (with
// "."), stored in single precision, then the zooms; the limit read like the
// window's iteration field.

#include <cstdint>
#include <optional>

#include "engine/view.h"
#include "render/render_options.h"

namespace vortelia::render {

// The view and size of the picture to draw, and the noise state to start from.
struct RenderView {
  vortelia::View View;
  std::int32_t Width = DefaultWidth;
  std::int32_t Height = DefaultHeight;
  std::optional<std::uint64_t> NoiseState;
};

// Throws PictureFileError for a --view file that fails, ConvertError or a
// FloatingPointError as the window would, UsageError for a limit out of range.
RenderView BuildView(const RenderOptions &options);

} // namespace vortelia::render

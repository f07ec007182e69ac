#pragma once
// The view that the command line asks for: a saved picture's view when
// --view names one, the bound texts read like the window's bound fields (with
// "."), stored in single precision, then the zooms; the limit read like the
// window's iteration field.

#include <cstdint>
#include <optional>

#include "engine/view_bounds.h"
#include "render/render_options.h"

namespace vortelia::render {

struct RenderView {
  ViewBounds Bounds = DefaultBounds;
  std::int32_t Width = 380;
  std::int32_t Height = 239;
  std::int32_t Limit = 512;
  std::int32_t Scheme = 0;
  std::optional<std::uint64_t> NoiseState;
};

// Throws PictureFileError for a --view file that fails, ConvertError or a
// FloatingPointError as the window would, UsageError for a limit out of range.
RenderView BuildView(const RenderOptions &options);

} // namespace vortelia::render

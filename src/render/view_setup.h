#pragma once
// The view that the command line asks for: the bound texts read like the
// window's bound fields (with "."), stored in single precision, then the zooms.

#include "engine/view_bounds.h"
#include "render/render_options.h"

namespace vortelia::render {

// Throws ConvertError or a FloatingPointError as the window would.
ViewBounds BuildView(const RenderOptions &options);

} // namespace vortelia::render

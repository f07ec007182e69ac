#pragma once
// The view that the command line asks for. With --deep or a --view picture of
// the deep model, a deep view (see BuildDeepView in the source); otherwise
// exactly as ever: a saved picture's view when
// --view names one, the bound texts read like the window's bound fields (with
// "."), stored in single precision, then the zooms; the limit read like the
// window's iteration field. The noise state is --noise-state's, else the saved
// picture's, else the noise source's start: the state its first render starts from.

#include "engine/picture_request.h"
#include "render/render_options.h"

namespace vortelia::render {

// Throws PictureFileError for a --view file that fails, ConvertError or a
// FloatingPointError as the window would, UsageError for a limit out of range;
// for a deep view ConvertError or deep::DeepViewError for a bad text.
PictureRequest BuildView(const RenderOptions &options);

} // namespace vortelia::render

#pragma once
// The view that the command line asks for. With --deep or a --view picture of
// the deep model, a deep view (see BuildDeepView in the source); otherwise
// exactly as ever: a saved picture's view when
// --view names one, the bound texts read like the window's bound fields (with
// "."), stored in single precision, then the zooms; the limit read like the
// window's iteration field. The noise state is --noise-state's, else the saved
// picture's, else the noise source's start: the state its first render starts from.

#include <cstdint>
#include <string>

#include "core/errors.h"
#include "deep/deep_view.h"
#include "engine/picture_request.h"
#include "render/render_options.h"

namespace vortelia::render {

// Throws PictureFileError for a --view file that fails, ConvertError (naming
// the option) or a FloatingPointError as the window would, UsageError for a limit out of range;
// for a deep view ConvertError or deep::DeepViewError for a bad text.
PictureRequest BuildView(const RenderOptions &options);

// The conversion of an option's text, whose ConvertError names the option
// ("--limit: 'abc' is not a valid integer value"): a message of its own names
// no option, as the window's field stands beside its error box.
template <class Convert> auto ConvertedOption(const std::string &name, const Convert &convert) {
  try {
    return convert();
  } catch (const ConvertError &error) {
    throw ConvertError(name + ": " + error.what());
  }
}

// The note of a view whose aspect (the width of its bounds over their height)
// differs from the picture's (its pixels') by more than 1 %: "vortelia-render:
// note: the view's aspect 1.57 differs from the picture's 1.78 by more than
// 1 %; the picture is stretched", `view` naming the view. Empty for none, and
// for a view without an extent.
std::string StretchNote(const ViewBounds &bounds, std::int32_t width, std::int32_t height,
                        const std::string &view = "the view's");
// The same for a deep view, from its exact extents.
std::string StretchNote(const deep::DeepView &deepView, std::int32_t width, std::int32_t height,
                        const std::string &view = "the view's");

// Whether the options give the view's bounds (--xmin, --xmax, --ymin, --ymax).
// Only such a view is noted as stretched: the default view and a saved one
// are drawn as the window draws them.
bool ViewBoundsGiven(const RenderOptions &options);

} // namespace vortelia::render

#pragma once
// vortelia-render's pictures: the view the options ask for, drawn --repeat
// times, the last render's rows handed to the picture's sink as they are done.

#include "render/render_options.h"

namespace vortelia::render {

// Draws the picture of `options` (not a movie); returns the exit status.
// Throws Interrupted (with its note) when a signal stops it.
int RunPicture(const RenderOptions &options);

} // namespace vortelia::render

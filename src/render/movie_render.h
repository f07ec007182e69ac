#pragma once
// vortelia-render's zoom movies: the frames of the way from the start view to
// the end view (movie_path.h), each drawn exactly as a picture of its bounds,
// handed to the writer (an MP4 encoder, PNG files, or nothing) while the next
// one is drawn. A movie whose start view is of the deep model (--deep, or a
// --view picture of it) is a deep movie: its path is deep_movie_path.h's, and
// each frame is drawn as --deep draws a picture of the frame's texts, with a
// reference orbit of its own.
//
// Frame k starts from the movie's start noise state advanced by k x W x H
// draws, the most a W x H picture can take: every frame is drawn alone,
// whatever was drawn before it, so a range of frames drawn apart is the same
// as in the whole run.

#include "render/render_options.h"

namespace vortelia::render {

// Makes the movie of `options` (options.Movie()); returns the exit status.
// Throws UsageError for views the path cannot join and MP4 sides that are not
// even, ConvertError or deep::DeepViewError for a bad deep end text, and Interrupted (with its note) when a
// signal stops it.
int RunMovie(const RenderOptions &options);

} // namespace vortelia::render

#pragma once
// Where a movie of vortelia-render goes: an MP4 file (which appears under its
// name only when complete), a sequence of PNG files (each complete file is
// kept), or nowhere.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "render/movie_writer.h"
#include "render/render_options.h"

namespace vortelia::render {

// Draws the frames into `sink`.
using DrawFrames = std::function<void(FrameSink &sink)>;

class MovieOutput {
public:
  virtual ~MovieOutput() = default;
  // Runs `draw` with the output's sink and completes the output after it;
  // throws when it cannot write.
  virtual void Write(const DrawFrames &draw) = 0;
  // What an interrupted Write left, for "interrupted: ..."; empty: nothing to say.
  virtual std::string InterruptNote() const = 0;
};

// The output of -o's name (its format was checked as the options were read)
// for frames of width x height; nowhere without -o.
std::unique_ptr<MovieOutput> OpenMovieOutput(const RenderOptions &options, std::int32_t width,
                                             std::int32_t height);

} // namespace vortelia::render

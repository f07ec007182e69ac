#pragma once
// Where a picture of vortelia-render goes while its last render draws it: a
// PNG file (with the view it was drawn from, in text chunks), a PPM file, or
// PPM on standard output. Files appear under their names only when complete.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/picture_render.h"
#include "render/render_options.h"

namespace vortelia::render {

// Draws the picture: each row into rowAt(row), then rowDone(rows done).
using DrawRows = std::function<void(const RowAccess &rowAt, const RowDone &rowDone)>;

class PictureSink {
public:
  virtual ~PictureSink() = default;
  // Runs `draw` with the sink's rows and completes `picture` after it; throws
  // when it cannot write, and leaves no file when `draw` throws.
  virtual void Write(const PictureRequest &picture, const DrawRows &draw) = 0;
  // The rows of pixels it held at most, after Write.
  virtual std::int32_t RowsHeld() const = 0;
  // What an interrupted Write leaves, for "interrupted: ..."; empty: nothing to say.
  virtual std::string InterruptNote() const = 0;
};

// The sink of -o's name (its format was checked as the options were read);
// none without -o. PNGs are compressed at --png-level on `compressingThreads`.
std::unique_ptr<PictureSink> OpenPictureSink(const RenderOptions &options, std::int32_t compressingThreads);

} // namespace vortelia::render

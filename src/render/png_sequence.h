#pragma once
// A movie written as PNG files, one a frame, named by the frame's number in
// the whole movie: "frames/zoom-%05d.png" names frame 12 "frames/zoom-00012.png".
// Each file carries the view of its frame (its bounds and the noise state it
// started from) in text chunks, as a picture of vortelia-render does, and
// appears under its name only when it is complete.

#include <atomic>
#include <cstdint>
#include <string>

#include "render/movie_writer.h"

namespace vortelia::render {

// Whether `name` names a PNG sequence: it ends in .png (or .PNG) and holds one
// '%', that of a %0Nd with N from 1 to 9, after its last '/'.
bool IsPngSequenceName(const std::string &name);

// The file of frame `frame` (0 or more) of the sequence `name`: the number
// with at least N digits, as printf writes it.
std::string PngSequenceFile(const std::string &name, std::int64_t frame);

// Writes each frame to its file (see FrameSink), compressed at PNG level `level`
// on the writer's thread.
class PngSequenceSink : public FrameSink {
public:
  PngSequenceSink(std::string name, std::int32_t level);
  void Write(const MovieFrame &frame) override;
  void Finish() override {}

  // The frames written so far, in order from the first; read from any thread.
  std::int64_t Written() const { return written_.load(); }

private:
  std::string name_;
  std::int32_t level_;
  std::atomic<std::int64_t> written_{0};
};

} // namespace vortelia::render

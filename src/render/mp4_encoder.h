#pragma once
// A movie as an MP4 file: H.264 from libx264 through libavcodec, in the MP4
// container of libavformat, the frames turned from 24-bit RGB into 4:2:0
// YUV by libswscale with the BT.709 matrix in limited range, and tagged so
// (primaries, transfer, matrix and range in the stream's video usability
// information). The container goes back to fill in its sizes, so it is
// written through a seekable writer. Nothing of libav shows in this header.

#include <cstdint>
#include <memory>
#include <string>

#include "picture/atomic_file.h"
#include "render/movie_writer.h"

namespace vortelia::render {

struct Mp4Settings {
  std::int32_t Width = 0;  // even
  std::int32_t Height = 0; // even
  std::int32_t Fps = 30;
  std::string Preset = "veryfast"; // libx264's preset
  std::int32_t Crf = 20;           // libx264's constant rate factor, 0..51
};

class Mp4Encoder {
public:
  // Writes the container's header. Throws Exception when libavcodec has no
  // libx264 or refuses the settings, and what `write` throws.
  Mp4Encoder(const Mp4Settings &settings, ByteWriter write, ByteSeeker seek);
  // Without Finish: the file stays incomplete (the caller removes it).
  ~Mp4Encoder();
  Mp4Encoder(const Mp4Encoder &) = delete;
  Mp4Encoder &operator=(const Mp4Encoder &) = delete;

  // The next frame, Height rows of 3 x Width bytes (blue, green, red); its
  // time is its place in this file: the first frame is at time 0 and starts
  // with an IDR picture.
  void AddFrame(const std::uint8_t *bgr);
  // Encodes the frames the encoder still holds and completes the container.
  void Finish();

private:
  struct State;
  std::unique_ptr<State> state_;
};

// The frames of a movie into an encoder.
class Mp4Sink : public FrameSink {
public:
  explicit Mp4Sink(Mp4Encoder &encoder) : encoder_(encoder) {}
  void Write(const MovieFrame &frame) override { encoder_.AddFrame(frame.Pixels.data()); }
  void Finish() override { encoder_.Finish(); }

private:
  Mp4Encoder &encoder_;
};

} // namespace vortelia::render

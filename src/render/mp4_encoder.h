#pragma once
// A movie as an MP4 file: H.264 from libx264 through libavcodec, in the MP4
// container of libavformat, the frames turned from 24-bit RGB into 4:2:0
// YUV by libswscale with the BT.709 matrix in limited range, and tagged so
// (primaries, transfer, matrix and range in the stream's video usability
// information). The container goes back to fill in its sizes, so it is
// written through a seekable writer. Nothing of libav shows in this header:
// the encoder is built into a module of its own (vortelia-mp4.so), which
// vortelia-render loads when it writes an MP4 (mp4_module.h); this interface
// and the factory below are all that crosses between them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "picture/atomic_file.h"
#include "render/movie_writer.h"
#include "render/whole_range.h"

namespace vortelia::render {

// libx264's presets, from the fastest to the slowest.
inline constexpr std::array<std::string_view, 10> X264Presets{"ultrafast", "superfast", "veryfast", "faster",
                                                              "fast",      "medium",    "slow",     "slower",
                                                              "veryslow",  "placebo"};
// libx264's constant rate factors: 0 (lossless) to 51 (the worst).
inline constexpr WholeRange X264CrfRange{0, 51};

// An MP4's encoder settings unless --preset and --crf say otherwise.
inline constexpr const char *MovieDefaultPreset = "veryfast";
inline constexpr std::int32_t MovieDefaultCrf = 20;

struct Mp4Settings {
  std::int32_t Width = 0;                  // even
  std::int32_t Height = 0;                 // even
  std::int32_t Fps = 0;                    // frames a second, 1 or more: the movie's
  std::string Preset = MovieDefaultPreset; // one of X264Presets
  std::int32_t Crf = MovieDefaultCrf;      // in X264CrfRange
};

// An MP4 being written, made by the module's factory: it writes the
// container's header, and throws Exception when libavcodec has no libx264 or
// refuses the settings, and what `write` throws. Destroyed without Finish, it
// leaves the file incomplete (the caller removes it).
class Mp4Encoder {
public:
  virtual ~Mp4Encoder() = default;

  // The next frame, Height rows of 3 x Width bytes (blue, green, red); its
  // time is its place in this file: the first frame is at time 0 and starts
  // with an IDR picture.
  virtual void AddFrame(const std::uint8_t *bgr) = 0;
  // Encodes the frames the encoder still holds and completes the container.
  virtual void Finish() = 0;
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

// The module's one export: a new encoder, the caller's to delete. Its name
// carries the number of this interface, so that a module built from another
// version is refused rather than called: raise the number with any change to
// what crosses (Mp4Settings, Mp4Encoder, ByteWriter, ByteSeeker).
#define VORTELIA_MP4_FACTORY vortelia_mp4_encoder_v1

extern "C" {
[[gnu::visibility("default")]] vortelia::render::Mp4Encoder *
VORTELIA_MP4_FACTORY(const vortelia::render::Mp4Settings &settings, vortelia::ByteWriter write,
                     vortelia::ByteSeeker seek);
}

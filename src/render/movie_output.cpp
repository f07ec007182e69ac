/*
 * Chooses where a movie's frames go and lends the drawing callback a matching sink. The three
 * outputs differ in how long their sink lives: the MP4 and the discarding one make it inside
 * Write, while the PNG sequence keeps it as a member. That is because its note counts the written
 * frames after an exception has left Write.
 */
#include "render/movie_output.h"

#include <utility>

#include "picture/atomic_file.h"
#include "render/interruption.h"
#include "render/mp4_encoder.h"
#include "render/mp4_module.h"
#include "render/png_sequence.h"

namespace vortelia::render {

namespace {

class Mp4Output : public MovieOutput {
public:
  Mp4Output(std::string path, const Mp4Settings &settings) : path_(std::move(path)), settings_(settings) {}

  void Write(const DrawFrames &draw) override {
    // An exception from the drawing passes out through the atomic write, so the file does not take
    // its name. The encoder is made in here because it writes through the two callbacks, and the
    // sink after it because it refers to the encoder.
    WriteSeekableFileAtomically(path_, [&](const ByteWriter &write, const ByteSeeker &seek) {
      const std::unique_ptr<Mp4Encoder> encoder = OpenMp4Encoder(settings_, write, seek);
      Mp4Sink sink(*encoder);
      draw(sink);
      // An interrupt after the last row still leaves no file.
      StopWhenInterrupted();
    });
  }
  std::string InterruptNote() const override { return path_ + " was not written"; }

private:
  std::string path_;
  Mp4Settings settings_;
};

class PngSequenceOutput : public MovieOutput {
public:
  // Members are initialised in the order they are declared, so name_ must stay ahead of sink_,
  // which is built from it.
  PngSequenceOutput(std::string name, std::int32_t level, std::int64_t firstFrame)
      : name_(std::move(name)), firstFrame_(firstFrame), sink_(name_, level) {}

  void Write(const DrawFrames &draw) override { draw(sink_); }
  // Read once Write has left: the writer has stopped.
  std::string InterruptNote() const override {
    // With a first frame of 10 and 5 written, the note names frames 10 to 14.
    const std::int64_t written = sink_.Written();
    return written == 0 ? "no frame of " + name_ + " was written"
                        : "frames " + std::to_string(firstFrame_) + " to " +
                              std::to_string(firstFrame_ + written - 1) + " of " + name_ +
                              " were written, the others were not";
  }

private:
  std::string name_;
  std::int64_t firstFrame_;
  PngSequenceSink sink_;
};

class NoMovieOutput : public MovieOutput {
public:
  // The frames are still drawn in full, so statistics and progress work without an output.
  void Write(const DrawFrames &draw) override {
    NoFrameSink sink;
    draw(sink);
  }
  std::string InterruptNote() const override { return {}; }
};

} // namespace

// The MP4 and PNG sequence cases dereference the output name, so those kinds must come with one.
std::unique_ptr<MovieOutput> OpenMovieOutput(const RenderOptions &options, std::int32_t width,
                                             std::int32_t height) {
  switch (options.OutputAs) {
  case OutputKind::Mp4: {
    Mp4Settings settings;
    settings.Width = width;
    settings.Height = height;
    settings.Fps = options.MovieFps();
    settings.Preset = options.Preset.value_or(MovieDefaultPreset);
    settings.Crf = options.Crf.value_or(MovieDefaultCrf);
    return std::make_unique<Mp4Output>(*options.Output, settings);
  }
  case OutputKind::PngSequence:
    return std::make_unique<PngSequenceOutput>(*options.Output, options.PngLevel, options.MovieRange().First);
  case OutputKind::None:
  case OutputKind::Png: // a picture's
  case OutputKind::PpmFile:
  case OutputKind::PpmStdout: break;
  }
  return std::make_unique<NoMovieOutput>();
}

} // namespace vortelia::render

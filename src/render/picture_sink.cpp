/*
 * Picks the receiver of a picture's pixels by the kind of output in the options, and implements
 * the three kinds. Each Write makes a row stream, gives `draw` one callback that lends the
 * stream's next row and one that completes it, then finishes the stream. The two file kinds do
 * this inside WriteFileAtomically's callback, so a throw from drawing, writing or the interrupt
 * check passes through it. On standard output, pieces go out while later rows are still being
 * drawn.
 */
#include "render/picture_sink.h"

#include <iostream>
#include <optional>
#include <utility>

#include "picture/atomic_file.h"
#include "picture/png_stream.h"
#include "render/interruption.h"
#include "render/ppm_stream.h"

namespace vortelia::render {

namespace {

// A file written whole under a temporary name; an interrupt after its last row still leaves no file.
class FileSink : public PictureSink {
public:
  explicit FileSink(std::string path) : path_(std::move(path)) {}
  std::string InterruptNote() const override { return path_ + " was not written"; }

protected:
  std::string path_;
};

class PngFileSink : public FileSink {
public:
  PngFileSink(std::string path, std::int32_t level, std::int32_t threads) : FileSink(std::move(path)) {
    options_.Level = level;
    options_.Threads = threads;
  }

  void Write(const PictureRequest &picture, const DrawRows &draw) override {
    WriteFileAtomically(path_, [&](const ByteWriter &write) {
      // Made at the first row: a view that fails before it writes nothing.
      std::optional<PngStream> stream;
      // The row numbers are ignored: the stream hands out its own next row, so draw has to ask for
      // rows from the top and finish each before it asks again.
      draw(
          [&](std::int32_t) {
            if (!stream) stream.emplace(picture.Width, picture.Height, TextsOfView(picture), write, options_);
            return stream->Row();
          },
          [&](std::int32_t) { stream->RowDone(); });
      stream->Finish();
      rowsHeld_ = stream->RowsHeld();
      // Has to stay inside the callback: an interrupt thrown here still reaches
      // WriteFileAtomically as a failure.
      StopWhenInterrupted();
    });
  }
  std::int32_t RowsHeld() const override { return rowsHeld_; }

private:
  PngStreamOptions options_;
  std::int32_t rowsHeld_ = 0;
};

class PpmFileSink : public FileSink {
public:
  using FileSink::FileSink;

  void Write(const PictureRequest &picture, const DrawRows &draw) override {
    WriteFileAtomically(path_, [&](const ByteWriter &write) {
      PpmStream stream(picture.Width, picture.Height, write);
      draw([&](std::int32_t) { return stream.Row(); }, [&](std::int32_t) { stream.RowDone(); });
      stream.Finish();
      StopWhenInterrupted();
    });
  }
  std::int32_t RowsHeld() const override { return 1; }
};

class PpmStdoutSink : public PictureSink {
public:
  void Write(const PictureRequest &picture, const DrawRows &draw) override {
    PpmStream stream(picture.Width, picture.Height, [](const std::uint8_t *data, std::size_t size) {
      std::cout.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
      // A failed std::cout stays failed, so this turns false at the first lost piece and PpmStream
      // throws WriteError.
      return static_cast<bool>(std::cout);
    });
    draw([&](std::int32_t) { return stream.Row(); }, [&](std::int32_t) { stream.RowDone(); });
    stream.Finish();
    // Bytes may still wait in std::cout's buffer; their failure shows only after the flush, so the
    // test follows it.
    std::cout.flush();
    if (!std::cout) throw WriteError("could not write the picture");
  }
  std::int32_t RowsHeld() const override { return 1; }
  // What went out is out.
  std::string InterruptNote() const override { return {}; }
};

} // namespace

// The file kinds may read *options.Output because the kind is derived from that name when the
// options are checked.
std::unique_ptr<PictureSink> OpenPictureSink(const RenderOptions &options, std::int32_t compressingThreads) {
  switch (options.OutputAs) {
  case OutputKind::Png:
    return std::make_unique<PngFileSink>(*options.Output, options.PngLevel, compressingThreads);
  case OutputKind::PpmFile: return std::make_unique<PpmFileSink>(*options.Output);
  case OutputKind::PpmStdout: return std::make_unique<PpmStdoutSink>();
  case OutputKind::None:
  case OutputKind::Mp4:         // a movie's
  case OutputKind::PngSequence: // likewise
    break;
  }
  return nullptr;
}

} // namespace vortelia::render

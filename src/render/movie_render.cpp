#include "render/movie_render.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "core/extended.h"
#include "engine/fast/fast_render.h"
#include "engine/fast/row_kernel.h"
#include "engine/noise_source.h"
#include "engine/picture_render.h"
#include "numbers/number_formats.h"
#include "picture/atomic_file.h"
#include "picture/view_png.h"
#include "render/engine_choice.h"
#include "render/movie_path.h"
#include "render/movie_writer.h"
#include "render/mp4_encoder.h"
#include "render/mp4_module.h"
#include "render/png_sequence.h"
#include "render/view_setup.h"

namespace vortelia::render {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The end view's bounds: a saved picture's, or four texts read like the bound fields.
ViewBounds EndBounds(const RenderOptions &options) {
  if (options.MovieToFile) return ReadViewPng(*options.MovieToFile).View.Bounds;
  const DecimalSeparator point = DecimalSeparator::Point();
  const std::vector<std::string> &texts = *options.MovieToBounds;
  ViewBounds bounds{};
  bounds.Xmin = StoreSingle(ParseBound(texts[0], point));
  bounds.Xmax = StoreSingle(ParseBound(texts[1], point));
  bounds.Ymin = StoreSingle(ParseBound(texts[2], point));
  bounds.Ymax = StoreSingle(ParseBound(texts[3], point));
  return bounds;
}

// Frames done, frames a second and the time left, on standard error when it
// is a terminal, redrawn at most ten times a second.
class MovieProgress {
public:
  explicit MovieProgress(std::int64_t frames)
      : frames_(frames), enabled_(isatty(STDERR_FILENO) == 1), start_(Clock::now()), lastDraw_(start_) {}
  ~MovieProgress() {
    if (shown_) std::fputs("\r\033[K", stderr);
  }
  MovieProgress(const MovieProgress &) = delete;
  MovieProgress &operator=(const MovieProgress &) = delete;

  // `done` frames and `part` of the next one.
  void Update(std::int64_t done, double part) {
    if (!enabled_) return;
    const auto now = Clock::now();
    if (now - start_ < std::chrono::milliseconds(500) || now - lastDraw_ < std::chrono::milliseconds(100))
      return;
    lastDraw_ = now;
    shown_ = true;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double perSecond = (static_cast<double>(done) + part) / seconds;
    const double left = perSecond > 0 ? (static_cast<double>(frames_ - done) - part) / perSecond : 0.0;
    const auto whole = static_cast<long long>(left + 0.5);
    std::fprintf(stderr, "\r\033[Kframe %lld/%lld, %.2f frames/s, %lld:%02lld:%02lld left",
                 static_cast<long long>(done), static_cast<long long>(frames_), perSecond, whole / 3600,
                 whole / 60 % 60, whole % 60);
    std::fflush(stderr);
  }

private:
  std::int64_t frames_;
  bool enabled_;
  bool shown_ = false;
  Clock::time_point start_, lastDraw_;
};

// The engine the options ask for, as a picture of vortelia-render uses it.
class FrameEngine {
public:
  explicit FrameEngine(const RenderOptions &options) : fast_(options.Engine == RenderEngine::Fast) {
    UseChosenKernel(options);
    threads_ = fast_ ? CountingThreads(options) : 1;
    if (fast_) rowsAhead_.emplace(threads_ - 1);
  }

  RenderTotals Render(const RenderRequest &request, const RowAccess &rowAt, const RowDone &rowDone) {
    return fast_ ? fast::RenderPictureFast(request, *rowsAhead_, rowAt, rowDone)
                 : RenderPicture(request, rowAt, rowDone);
  }

  std::string Name() const {
    if (!fast_) return "reference";
    return std::string("fast (") + fast::KernelName(fast::BestKernel()) + ", " + std::to_string(threads_) +
           (threads_ == 1 ? " thread)" : " threads)");
  }
  std::optional<std::uint64_t> StepsExecuted() const {
    return rowsAhead_ ? std::optional(rowsAhead_->StepsExecuted()) : std::nullopt;
  }

private:
  bool fast_;
  std::int32_t threads_ = 1;
  std::optional<fast::RowsAhead> rowsAhead_;
};

struct MovieTimes {
  double RenderSeconds = 0; // in the frames' renders
  std::uint64_t Steps = 0;
  double WaitSeconds = 0; // waiting for the writer to free a frame
  double WriterCpuSeconds = 0;
};

void PrintMovieBounds(const MoviePath &path, FrameRange range) {
  const DecimalSeparator point = DecimalSeparator::Point();
  for (std::int64_t k = range.First; k <= range.Last; ++k) {
    const ViewBounds bounds = path.Bounds(k);
    std::cout << k << ' ' << FormatBound(bounds.Xmin, point) << ' ' << FormatBound(bounds.Xmax, point) << ' '
              << FormatBound(bounds.Ymin, point) << ' ' << FormatBound(bounds.Ymax, point) << '\n';
  }
}

} // namespace

int RunMovie(const RenderOptions &options, const std::function<void()> &stopWhenInterrupted,
             std::string &interruptNote) {
  const auto start = Clock::now();
  // A movie's frames are 1280x720 unless --size or --view says otherwise; the
  // zooms apply to the start view at that size.
  RenderOptions startOptions = options;
  if (!options.SizeGiven && !options.ViewFile) {
    startOptions.Width = MovieDefaultWidth;
    startOptions.Height = MovieDefaultHeight;
    startOptions.SizeGiven = true;
  }
  const RenderView view = BuildView(startOptions);
  const MoviePath path(view.View.Bounds, EndBounds(options), options.MovieFrames());
  const std::int32_t width = view.Width;
  const std::int32_t height = view.Height;
  if (options.OutputAs == OutputKind::Mp4 && (width < 2 || height < 2 || width % 2 != 0 || height % 2 != 0))
    throw UsageError("--size: an MP4's sides must be even (and at least 2), got " + std::to_string(width) +
                     "x" + std::to_string(height));
  const FrameRange range = options.MovieRange();
  if (options.PrintBounds) PrintMovieBounds(path, range);
  if (!options.Output && !options.Stats && options.PrintBounds) return 0;

  FrameEngine engine(options);
  MovieFrameFormat format;
  format.Width = width;
  format.Height = height;
  format.Limit = view.View.Limit;
  format.Scheme = view.View.Scheme;
  const std::uint64_t noiseAtStart = view.NoiseState.value_or(NoiseSource::StartState);
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(std::max(width, 0));
  const std::size_t frameBytes = rowBytes * static_cast<std::size_t>(std::max(height, 0));
  const std::int64_t count = std::int64_t{range.Last} - range.First + 1;
  MovieTimes times;

  // Draws the frames of the range into `sink`, each while the one before is written.
  const auto drawFrames = [&](FrameSink &sink) {
    MovieProgress progress(count);
    MovieWriter writer(sink, frameBytes);
    RenderRequest request;
    request.View = view.View;
    request.Width = width;
    request.Height = height;
    for (std::int64_t k = range.First; k <= range.Last; ++k) {
      MovieFrame &frame = writer.Next();
      frame.Number = k;
      frame.Bounds = path.Bounds(k);
      frame.NoiseState = NoiseSource::StateAfter(noiseAtStart, static_cast<std::uint64_t>(k) *
                                                                   static_cast<std::uint64_t>(width) *
                                                                   static_cast<std::uint64_t>(height));
      NoiseSource::Instance().SetState(frame.NoiseState);
      request.View.Bounds = frame.Bounds;
      const std::int64_t done = k - range.First;
      const auto renderStart = Clock::now();
      times.Steps += engine
                         .Render(
                             request,
                             [&](std::int32_t row) {
                               return frame.Pixels.data() + rowBytes * static_cast<std::size_t>(row);
                             },
                             [&](std::int32_t rows) {
                               progress.Update(done, static_cast<double>(rows) / height);
                               stopWhenInterrupted();
                             })
                         .Steps;
      times.RenderSeconds += SecondsSince(renderStart);
      writer.Submit(frame);
      progress.Update(done + 1, 0);
    }
    writer.Finish();
    times.WaitSeconds = writer.WaitSeconds();
    times.WriterCpuSeconds = writer.WriterCpuSeconds();
  };

  switch (options.OutputAs) {
  case OutputKind::Mp4: {
    Mp4Settings settings;
    settings.Width = width;
    settings.Height = height;
    settings.Fps = options.MovieFps();
    settings.Preset = options.Preset.value_or(MovieDefaultPreset);
    settings.Crf = options.Crf.value_or(MovieDefaultCrf);
    WriteSeekableFileAtomically(*options.Output, [&](const ByteWriter &write, const ByteSeeker &seek) {
      const std::unique_ptr<Mp4Encoder> encoder = OpenMp4Encoder(settings, write, seek);
      Mp4Sink sink(*encoder);
      drawFrames(sink);
      // An interrupt after the last row still leaves no file.
      stopWhenInterrupted();
    });
    break;
  }
  case OutputKind::PngSequence: {
    PngSequenceSink sink(*options.Output, format, options.PngLevel);
    try {
      drawFrames(sink);
    } catch (...) {
      const std::int64_t written = sink.Written();
      interruptNote = written == 0 ? "no frame of " + *options.Output + " was written"
                                   : "frames " + std::to_string(range.First) + " to " +
                                         std::to_string(range.First + written - 1) + " of " +
                                         *options.Output + " were written, the others were not";
      throw;
    }
    break;
  }
  default: {
    NoFrameSink sink;
    drawFrames(sink);
    break;
  }
  }

  if (options.Stats) {
    const double seconds = SecondsSince(start);
    std::fprintf(stderr,
                 "frames: %lld\nseconds: %.3f\nrender seconds: %.3f\nsteps: %llu\nsteps per second: %.4g\n",
                 static_cast<long long>(count), seconds, times.RenderSeconds,
                 static_cast<unsigned long long>(times.Steps),
                 times.RenderSeconds > 0 ? static_cast<double>(times.Steps) / times.RenderSeconds : 0.0);
    if (const auto executed = engine.StepsExecuted())
      std::fprintf(stderr, "executed steps: %llu\n", static_cast<unsigned long long>(*executed));
    std::fprintf(stderr, "engine: %s\nwriter wait seconds: %.3f\nwriter CPU seconds: %.3f\n",
                 engine.Name().c_str(), times.WaitSeconds, times.WriterCpuSeconds);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "peak resident memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  }
  if (!options.Output && !options.Stats && !options.PrintBounds)
    std::cerr << "vortelia-render: no -o FILE given: the frames were rendered but not written\n";
  return 0;
}

} // namespace vortelia::render

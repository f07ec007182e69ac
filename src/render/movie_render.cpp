#include "render/movie_render.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>

#include "engine/noise_source.h"
#include "numbers/number_formats.h"
#include "picture/view_png.h"
#include "render/interruption.h"
#include "render/movie_output.h"
#include "render/movie_path.h"
#include "render/movie_writer.h"
#include "render/progress_bar.h"
#include "render/render_pipeline.h"
#include "render/view_setup.h"

namespace vortelia::render {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The end view's bounds: a saved picture's, or four texts read like the bound fields.
ViewBounds EndBounds(const RenderOptions &options) {
  if (options.MovieToFile) {
    const PictureView end = ReadViewPng(*options.MovieToFile);
    if (end.IsDeep())
      throw UsageError(*options.MovieToFile + ": a picture of the deep model: " + DeepMovieRefusal);
    return end.View.Bounds;
  }
  const DecimalSeparator point = DecimalSeparator::Point();
  const std::vector<std::string> &texts = *options.MovieToBounds;
  const auto read = [&](const std::string &text) {
    return StoreSingle(ConvertedOption("--movie-to-bounds", [&] { return ParseBound(text, point); }));
  };
  ViewBounds bounds{};
  bounds.Xmin = read(texts[0]);
  bounds.Xmax = read(texts[1]);
  bounds.Ymin = read(texts[2]);
  bounds.Ymax = read(texts[3]);
  return bounds;
}

struct MovieTimes {
  double RenderSeconds = 0; // in the frames' renders
  std::uint64_t Steps = 0;
  double WaitSeconds = 0; // waiting for the writer to free a frame
  double WriterCpuSeconds = 0;
};

void PrintMovieBounds(const MoviePath &path, FrameRange range) {
  for (std::int64_t k = range.First; k <= range.Last; ++k)
    std::cout << k << ' ' << BoundsText(path.Bounds(k)) << '\n';
}

} // namespace

int RunMovie(const RenderOptions &options) {
  const auto start = Clock::now();
  // A movie's frames are 1280x720 unless --size or --view says otherwise; the
  // zooms apply to the start view at that size.
  RenderOptions startOptions = options;
  if (!options.SizeGiven && !options.ViewFile) {
    startOptions.Width = MovieDefaultWidth;
    startOptions.Height = MovieDefaultHeight;
    startOptions.SizeGiven = true;
  }
  const PictureRequest view = BuildView(startOptions);
  if (view.IsDeep())
    throw UsageError(*options.ViewFile + ": a picture of the deep model: " + DeepMovieRefusal);
  const MoviePath path(view.View.Bounds, EndBounds(options), options.MovieFrames());
  const std::int32_t width = view.Width;
  const std::int32_t height = view.Height;
  if (options.OutputAs == OutputKind::Mp4 && (width < 2 || height < 2 || width % 2 != 0 || height % 2 != 0))
    throw UsageError("--size: an MP4's sides must be even (and at least 2), got " + std::to_string(width) +
                     "x" + std::to_string(height));
  const FrameRange range = options.MovieRange();
  if (options.PrintBounds) PrintMovieBounds(path, range);
  if (!DrawsPictures(options)) return 0;

  RenderPipeline pipeline(options);
  const std::unique_ptr<MovieOutput> output = OpenMovieOutput(options, width, height);
  const std::uint64_t noiseAtStart = view.NoiseState.value_or(NoiseSource::StartState);
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(std::max(width, 0));
  const std::size_t frameBytes = rowBytes * static_cast<std::size_t>(std::max(height, 0));
  const std::int64_t count = std::int64_t{range.Last} - range.First + 1;
  MovieTimes times;

  // Draws the frames of the range into `sink`, each while the one before is written.
  const auto drawFrames = [&](FrameSink &sink) {
    MovieProgress progress(count);
    MovieWriter writer(sink, frameBytes);
    for (std::int64_t k = range.First; k <= range.Last; ++k) {
      MovieFrame &frame = writer.Next();
      frame.Number = k;
      View frameView = view.View;
      frameView.Bounds = path.Bounds(k);
      const std::uint64_t noise = NoiseSource::StateAfter(
          noiseAtStart, static_cast<std::uint64_t>(k) * static_cast<std::uint64_t>(width) *
                            static_cast<std::uint64_t>(height));
      frame.Picture = PictureRequest::Started(frameView, width, height, noise);
      NoiseSource::Instance().SetState(noise);
      const std::int64_t done = k - range.First;
      const auto renderStart = Clock::now();
      times.Steps +=
          pipeline
              .Draw(
                  frame.Picture,
                  [&](std::int32_t row) {
                    return frame.Pixels.data() + rowBytes * static_cast<std::size_t>(row);
                  },
                  [&](std::int32_t rows) { progress.Update(done, static_cast<double>(rows) / height); })
              .Steps;
      times.RenderSeconds += SecondsSince(renderStart);
      writer.Submit(frame);
      progress.Update(done + 1, 0);
    }
    writer.Finish();
    times.WaitSeconds = writer.WaitSeconds();
    times.WriterCpuSeconds = writer.WriterCpuSeconds();
  };

  try {
    output->Write(drawFrames);
  } catch (Interrupted &interrupted) {
    interrupted.Note = output->InterruptNote();
    throw;
  }

  if (options.Stats)
    pipeline.PrintStats(
        [&] {
          std::fprintf(
              stderr,
              "frames: %lld\nseconds: %.3f\nrender seconds: %.3f\nsteps: %llu\nsteps per second: %.4g\n",
              static_cast<long long>(count), SecondsSince(start), times.RenderSeconds,
              static_cast<unsigned long long>(times.Steps),
              times.RenderSeconds > 0 ? static_cast<double>(times.Steps) / times.RenderSeconds : 0.0);
        },
        [&] {
          std::fprintf(stderr, "writer wait seconds: %.3f\nwriter CPU seconds: %.3f\n", times.WaitSeconds,
                       times.WriterCpuSeconds);
        });
  // Once for the movie, of its first end that is stretched, when the frames are done.
  std::string stretched;
  if (ViewBoundsGiven(options)) stretched = StretchNote(view.View.Bounds, width, height, "the start view's");
  if (stretched.empty())
    stretched = StretchNote(path.Bounds(path.Frames() - 1), width, height, "the end view's");
  std::cerr << stretched;
  NoteWhenNotWritten(options, "the frames were");
  return 0;
}

} // namespace vortelia::render

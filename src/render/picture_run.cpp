#include "render/picture_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <vector>

#include "deep/deep_picture.h"
#include "engine/noise_source.h"
#include "render/interruption.h"
#include "render/picture_sink.h"
#include "render/progress_bar.h"
#include "render/render_pipeline.h"
#include "render/view_setup.h"

namespace vortelia::render {

namespace {

using Clock = std::chrono::steady_clock;

struct Timings {
  std::uint64_t Steps = 0;
  double RenderSeconds = 0; // the renders, rows handed to the sink as they are done
  double WriteSeconds = 0;  // after the last row, until the picture is complete in place
};

} // namespace

int RunPicture(const RenderOptions &options) {
  const PictureRequest request = BuildView(options);
  if (options.PrintBounds) std::cout << BoundsText(request) << '\n';
  if (!DrawsPictures(options)) return 0;

  RenderPipeline pipeline(options, request.IsDeep());
  const std::unique_ptr<PictureSink> sink = OpenPictureSink(options, pipeline.CompressingThreads());
  if (request.NoiseState) NoiseSource::Instance().SetState(*request.NoiseState);
  Timings timings;
  const auto start = Clock::now();
  const auto drawOnce = [&](const PictureRequest &picture, const RowAccess &rowAt, const RowDone &handOver) {
    ProgressBar progress(picture.Height);
    timings.Steps += pipeline
                         .Draw(picture, rowAt,
                               [&](std::int32_t rows) {
                                 if (handOver) handOver(rows);
                                 progress.RowsDone(rows);
                               })
                         .Steps;
    timings.RenderSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  };

  try {
    // Every render but the last colours its rows into one row and forgets
    // them: the noise moves on exactly as when they were kept.
    std::vector<std::uint8_t> scratch(3 * static_cast<std::size_t>(std::max(request.Width, 0)));
    const RowAccess intoScratch = [&](std::int32_t) { return scratch.data(); };
    for (std::int32_t k = 0; k + 1 < options.Repeat; ++k)
      drawOnce(request, intoScratch, {});

    // The picture written is the last render's, with the noise it started from.
    PictureRequest last =
        PictureRequest::Started(request.View, request.Width, request.Height, NoiseSource::Instance().State());
    last.Deep = request.Deep;
    if (sink) {
      sink->Write(last,
                  [&](const RowAccess &rowAt, const RowDone &rowDone) { drawOnce(last, rowAt, rowDone); });
      timings.WriteSeconds =
          std::chrono::duration<double>(Clock::now() - start).count() - timings.RenderSeconds;
    } else {
      drawOnce(last, intoScratch, {});
    }
  } catch (Interrupted &interrupted) {
    if (sink) interrupted.Note = sink->InterruptNote();
    throw;
  }

  if (options.Stats)
    pipeline.PrintStats(
        [&] {
          const double seconds = timings.RenderSeconds;
          const double perSecond = seconds > 0 ? static_cast<double>(timings.Steps) / seconds : 0.0;
          std::fprintf(stderr, "renders: %d\nseconds: %.3f\nsteps: %llu\nsteps per second: %.4g\n",
                       options.Repeat, seconds, static_cast<unsigned long long>(timings.Steps), perSecond);
        },
        [&] {
          if (sink)
            std::fprintf(stderr, "write seconds: %.3f\nrows held by the writer: %d\n", timings.WriteSeconds,
                         sink->RowsHeld());
        });
  // Said once the picture is done: a render that fails or is stopped leaves no picture to stretch.
  if (ViewBoundsGiven(options))
    std::cerr << (request.IsDeep() ? StretchNote(deep::DeepViewOf(request), request.Width, request.Height)
                                   : StretchNote(request.View.Bounds, request.Width, request.Height));
  NoteWhenNotWritten(options, "the picture was");
  return 0;
}

} // namespace vortelia::render

// vortelia-render: renders one view of the Mandelbrot set from the command
// line, exactly as the Vortelia window draws it.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/version.h"
#include "engine/fast/fast_render.h"
#include "engine/fast/row_kernel.h"
#include "engine/noise_source.h"
#include "engine/picture_render.h"
#include "numbers/number_formats.h"
#include "picture/png_stream.h"
#include "picture/view_png.h"
#include "render/engine_choice.h"
#include "render/image_writer.h"
#include "render/movie_render.h"
#include "render/progress_bar.h"
#include "render/render_options.h"
#include "render/view_setup.h"

using namespace vortelia;
using namespace vortelia::render;

namespace {

void PrintBounds(const ViewBounds &bounds) {
  const DecimalSeparator point = DecimalSeparator::Point();
  std::cout << FormatBound(bounds.Xmin, point) << ' ' << FormatBound(bounds.Xmax, point) << ' '
            << FormatBound(bounds.Ymin, point) << ' ' << FormatBound(bounds.Ymax, point) << '\n';
}

struct Timings {
  double RenderSeconds = 0; // the renders, rows handed to the writer as they are done
  double WriteSeconds = 0;  // after the last row, until the picture is complete in place
  bool Written = false;
  std::int32_t RowsHeld = 0; // rows of pixels the writer held at most
};

// `executed`: the steps the fast engine's vector lanes took, if it ran.
void PrintStats(const Timings &timings, std::uint64_t steps, std::optional<std::uint64_t> executed,
                std::int32_t renders, const std::string &engine) {
  const double seconds = timings.RenderSeconds;
  const double perSecond = seconds > 0 ? static_cast<double>(steps) / seconds : 0.0;
  std::fprintf(stderr, "renders: %d\nseconds: %.3f\nsteps: %llu\nsteps per second: %.4g\n", renders, seconds,
               static_cast<unsigned long long>(steps), perSecond);
  if (executed) std::fprintf(stderr, "executed steps: %llu\n", static_cast<unsigned long long>(*executed));
  std::fprintf(stderr, "engine: %s\n", engine.c_str());
  if (timings.Written)
    std::fprintf(stderr, "write seconds: %.3f\nrows held by the writer: %d\n", timings.WriteSeconds,
                 timings.RowsHeld);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "peak resident memory: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
}

// A SIGINT, SIGTERM or SIGHUP asks the render to stop after the current row:
// the picture being written is removed, and the program then ends by the signal.
volatile std::sig_atomic_t interruptSignal = 0;

extern "C" void OnInterrupt(int signal) { interruptSignal = signal; }

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal, &action, nullptr);
}

struct Interrupted {
  int Signal;
};

void StopWhenInterrupted() {
  if (interruptSignal != 0) throw Interrupted{interruptSignal};
}

constexpr const char *Program = "vortelia-render: ";

void PrintUsageError(const std::string &what) {
  std::cerr << Program << what << "\nTry 'vortelia-render --help' for more information.\n";
}

// What an interrupted movie's PNG sequence left.
std::string movieInterruptNote;

int Run(const RenderOptions &options) {
  if (options.Movie()) return RunMovie(options, StopWhenInterrupted, movieInterruptNote);
  const RenderView view = BuildView(options);
  const ViewBounds &bounds = view.View.Bounds;
  if (options.PrintBounds) PrintBounds(bounds);
  const bool render = options.Output || options.Stats || !options.PrintBounds;
  if (!render) return 0;
  // The output name's format was checked while the options were read.
  const OutputKind output = options.OutputAs;

  RenderRequest request;
  request.View = view.View;
  request.Width = view.Width;
  request.Height = view.Height;

  // The fast engine's workers compute rows ahead while this thread colours the
  // rows in order and computes rows too whenever its next row is not ready:
  // n threads are this one and n - 1 workers.
  const bool useFast = options.Engine == RenderEngine::Fast;
  UseChosenKernel(options);
  const std::int32_t threads = useFast ? CountingThreads(options) : 1;
  std::optional<fast::RowsAhead> rowsAhead;
  if (useFast) rowsAhead.emplace(threads - 1);
  const std::string engine = useFast ? std::string("fast (") + fast::KernelName(fast::BestKernel()) + ", " +
                                           std::to_string(threads) + (threads == 1 ? " thread)" : " threads)")
                                     : std::string("reference");

  if (view.NoiseState) NoiseSource::Instance().SetState(*view.NoiseState);
  std::uint64_t steps = 0;
  Timings timings;
  const auto start = std::chrono::steady_clock::now();
  auto renderOnce = [&](const RowAccess &rowAt, const RowDone &handOver) {
    ProgressBar progress(view.Height);
    const RowDone rowDone = [&](std::int32_t rows) {
      if (handOver) handOver(rows);
      progress.RowsDone(rows);
      StopWhenInterrupted();
    };
    const RenderTotals totals = useFast ? fast::RenderPictureFast(request, *rowsAhead, rowAt, rowDone)
                                        : RenderPicture(request, rowAt, rowDone);
    steps += totals.Steps;
    timings.RenderSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };

  // Every render but the last colours its rows into one row and forgets them:
  // the noise moves on exactly as when they were kept.
  std::vector<std::uint8_t> scratch(3 * static_cast<std::size_t>(std::max(view.Width, 0)));
  const RowAccess intoScratch = [&](std::int32_t) { return scratch.data(); };
  for (std::int32_t k = 0; k + 1 < options.Repeat; ++k)
    renderOnce(intoScratch, {});

  // The last render hands its rows to the writer as they are done; the file
  // appears under its name only when it is complete.
  const std::uint64_t noiseAtStart = NoiseSource::Instance().State();
  const std::int32_t compressing = useFast && threads > 1 ? threads : 0;
  switch (output) {
  case OutputKind::None:
  case OutputKind::Mp4:         // a movie's, made by RunMovie
  case OutputKind::PngSequence: // likewise
    renderOnce(intoScratch, {});
    break;
  case OutputKind::Png:
    WriteFileAtomically(*options.Output, [&](const ByteWriter &write) {
      // The PNG carries the view of the picture, and the noise it started from.
      PictureView saved;
      saved.View = view.View;
      saved.Width = view.Width;
      saved.Height = view.Height;
      if (SchemeHasNoise(view.View.Scheme)) saved.NoiseState = noiseAtStart;
      PngStreamOptions png;
      png.Level = options.PngLevel;
      png.Threads = compressing;
      // Made at the first row: a view that fails before it writes nothing.
      std::optional<PngStream> stream;
      renderOnce(
          [&](std::int32_t) {
            if (!stream) stream.emplace(view.Width, view.Height, TextsOfView(saved), write, png);
            return stream->Row();
          },
          [&](std::int32_t) { stream->RowDone(); });
      stream->Finish();
      timings.RowsHeld = stream->RowsHeld();
      StopWhenInterrupted();
    });
    timings.Written = true;
    break;
  case OutputKind::PpmFile:
    WriteFileAtomically(*options.Output, [&](const ByteWriter &write) {
      PpmStream stream(view.Width, view.Height, write);
      renderOnce([&](std::int32_t) { return stream.Row(); }, [&](std::int32_t) { stream.RowDone(); });
      stream.Finish();
      timings.RowsHeld = 1;
      StopWhenInterrupted();
    });
    timings.Written = true;
    break;
  case OutputKind::PpmStdout: {
    PpmStream stream(view.Width, view.Height, [](const std::uint8_t *data, std::size_t size) {
      std::cout.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
      return static_cast<bool>(std::cout);
    });
    renderOnce([&](std::int32_t) { return stream.Row(); }, [&](std::int32_t) { stream.RowDone(); });
    stream.Finish();
    std::cout.flush();
    if (!std::cout) throw WriteError("could not write the picture");
    timings.RowsHeld = 1;
    timings.Written = true;
    break;
  }
  }
  if (timings.Written)
    timings.WriteSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() -
                           timings.RenderSeconds;
  if (options.Stats)
    PrintStats(timings, steps, rowsAhead ? std::optional(rowsAhead->StepsExecuted()) : std::nullopt,
               options.Repeat, engine);
  if (!options.Output && !options.Stats && !options.PrintBounds)
    std::cerr << Program << "no -o FILE given: the picture was rendered but not written\n";
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  RenderOptions options;
  try {
    options = ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError &error) {
    PrintUsageError(error.what());
    return 2;
  }
  if (options.Help) {
    std::cout << UsageText();
    return 0;
  }
  if (options.Version) {
    std::cout << "vortelia-render " << Version << '\n';
    return 0;
  }
  CatchInterrupts();
  try {
    return Run(options);
  } catch (const Interrupted &interrupted) {
    if (options.OutputAs == OutputKind::PngSequence)
      std::cerr << Program << "interrupted: " << movieInterruptNote << '\n';
    else
      std::cerr << Program << "interrupted"
                << (options.Output && *options.Output != "-" ? ": " + *options.Output + " was not written"
                                                             : "")
                << '\n';
    // Ends by the signal, as the shell expects of an interrupted program.
    std::signal(interrupted.Signal, SIG_DFL);
    std::raise(interrupted.Signal);
    return 128 + interrupted.Signal;
  } catch (const UsageError &error) {
    PrintUsageError(error.what());
    return 2;
  } catch (const Exception &error) {
    // Every failure of ours: a picture that cannot be read or written, a bad value, an arithmetic fault.
    std::cerr << Program << error.what() << '\n';
    return 1;
  } catch (const std::bad_alloc &) {
    std::cerr << Program << "not enough memory for a picture of that size\n";
    return 1;
  } catch (const std::exception &error) {
    std::cerr << Program << error.what() << '\n';
    return 1;
  }
}

// vortelia-render: renders one view of the Mandelbrot set from the command
// line, exactly as the Vortelia window draws it.

#include <algorithm>
#include <chrono>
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
#include "picture/view_png.h"
#include "render/image_writer.h"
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

void PrintStats(double seconds, std::uint64_t steps, std::int32_t renders, const std::string &engine) {
  const double perSecond = seconds > 0 ? static_cast<double>(steps) / seconds : 0.0;
  std::fprintf(stderr, "renders: %d\nseconds: %.3f\nsteps: %llu\nsteps per second: %.4g\nengine: %s\n",
               renders, seconds, static_cast<unsigned long long>(steps), perSecond, engine.c_str());
}

std::int32_t CountingThreads(const RenderOptions &options) {
  if (options.Threads > 0) return options.Threads;
  return static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

constexpr const char *Program = "vortelia-render: ";

void PrintUsageError(const std::string &what) {
  std::cerr << Program << what << "\nTry 'vortelia-render --help' for more information.\n";
}

bool IsPngPath(const std::string &path) { return path.ends_with(".png") || path.ends_with(".PNG"); }

int Run(const RenderOptions &options) {
  const RenderView view = BuildView(options);
  const ViewBounds &bounds = view.Bounds;
  if (options.PrintBounds) PrintBounds(bounds);
  const bool render = options.Output || options.Stats || !options.PrintBounds;
  if (!render) return 0;

  BgrPicture picture;
  picture.Width = view.Width;
  picture.Height = view.Height;
  picture.Bytes.assign(static_cast<std::size_t>(view.Width) * view.Height * 3, 0);

  RenderRequest request;
  request.Bounds = bounds;
  request.Width = view.Width;
  request.Height = view.Height;
  request.Limit = static_cast<float>(view.Limit);
  request.Scheme = view.Scheme;

  // The fast engine's workers compute rows ahead while this thread colours the
  // rows in order; with one thread it computes the rows itself.
  const bool useFast = options.Engine == RenderEngine::Fast;
  const std::int32_t threads = useFast ? CountingThreads(options) : 1;
  std::optional<fast::RowsAhead> rowsAhead;
  if (useFast) rowsAhead.emplace(threads == 1 ? 0 : threads);
  const std::string engine = useFast ? std::string("fast (") + fast::KernelName(fast::BestKernel()) + ", " +
                                           std::to_string(threads) + (threads == 1 ? " thread)" : " threads)")
                                     : std::string("reference");

  if (view.NoiseState) NoiseSource::Instance().SetState(*view.NoiseState);
  std::uint64_t noiseAtStart = NoiseSource::Instance().State();
  std::uint64_t steps = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::int32_t k = 0; k < options.Repeat; ++k) {
    noiseAtStart = NoiseSource::Instance().State();
    ProgressBar progress(view.Height);
    const RowAccess rowAt = [&](std::int32_t row) { return picture.Row(row); };
    const RowDone rowDone = [&](std::int32_t rows) { progress.RowsDone(rows); };
    const RenderTotals totals = useFast ? fast::RenderPictureFast(request, *rowsAhead, rowAt, rowDone)
                                        : RenderPicture(request, rowAt, rowDone);
    steps += totals.Steps;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (options.Stats) PrintStats(elapsed.count(), steps, options.Repeat, engine);
  if (options.Output && IsPngPath(*options.Output)) {
    // The PNG carries the view of the picture, and the noise it started from.
    PictureView saved;
    saved.Bounds = bounds;
    saved.Limit = view.Limit;
    saved.Scheme = view.Scheme;
    saved.Width = view.Width;
    saved.Height = view.Height;
    if (SchemeHasNoise(view.Scheme)) saved.NoiseState = noiseAtStart;
    SaveViewPng(*options.Output, saved, {picture.Bytes.data(), static_cast<std::ptrdiff_t>(3 * view.Width)});
  } else if (options.Output) {
    WritePicture(picture, *options.Output);
  } else if (!options.Stats && !options.PrintBounds) {
    std::cerr << Program << "no -o FILE given: the picture was rendered but not written\n";
  }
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
  try {
    return Run(options);
  } catch (const UsageError &error) {
    PrintUsageError(error.what());
    return 2;
  } catch (const Exception &error) {
    std::cerr << Program << error.what() << '\n';
    return 1;
  } catch (const PictureFileError &error) {
    std::cerr << Program << error.what() << '\n';
    return 1;
  } catch (const FileWriteError &error) {
    std::cerr << Program << error.what() << '\n';
    return 1;
  } catch (const WriteError &error) {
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

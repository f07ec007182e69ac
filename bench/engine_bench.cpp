// The reference engine against the fast engine on the views that matter:
// counts of whole pictures, single-threaded and with chunks of rows spread
// over threads, and whole coloured pictures through the rows-ahead pipeline.
// The counter "steps/s" is the sum of the counts per second (what a plain loop
// executes), "executed" the steps the vector lanes actually took.
//
//   vortelia-bench --benchmark_filter=...   (names: <view>/<size>/<engine>[/threads:N])

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/escape_count.h"
#include "engine/fast/fast_render.h"
#include "engine/fast/row_kernel.h"
#include "engine/picture_render.h"
#include "engine/pixel_mapping.h"

namespace {

using namespace vortelia;

struct View {
  const char *Name;
  ViewBounds Bounds;
  float Limit;
};

constexpr ViewBounds CardioidBounds{-0.1f, -0.5f, 0.2f, -0.2f};
constexpr ViewBounds BoundaryBounds{-0.7445f, -0.7485f, 0.1040f, 0.1000f};

const View Views[] = {
    {"default-512", DefaultBounds, 512.0f},
    {"default-32767", DefaultBounds, 32767.0f},
    {"cardioid-32767", CardioidBounds, 32767.0f},
    {"boundary-4096", BoundaryBounds, 4096.0f},
};

// One row along the real axis from -2 to 0.25, inside the set, at Im c = +0 and
// at -0 (the middle row of a mirrored view, Ymin -0): the same counts, and
// they should cost the same.
const View AxisRows[] = {
    {"axis-row-plus0", {0.25f, -2.0f, 0.000001f, 0.0f}, 20000.0f},
    {"axis-row-minus0", {0.25f, -2.0f, -0.000001f, -0.0f}, 20000.0f},
};

struct Size {
  std::int32_t Width, Height;
};

std::uint64_t ReferencePicture(const View &view, Size size) {
  const Steps steps = PixelSteps(view.Bounds, size.Width, size.Height);
  std::uint64_t total = 0;
  for (std::int32_t row = 0; row < size.Height; ++row)
    for (std::int32_t column = 0; column < size.Width; ++column) {
      const Point c = PixelPoint(column, row, steps.StepX, steps.StepY, view.Bounds.Xmin, view.Bounds.Ymin);
      total += static_cast<std::uint64_t>(EscapeCount(c.Re, c.Im, view.Limit));
    }
  return total;
}

// Chunks of rows handed out to `threads` threads (1: the calling thread alone),
// as many rows a chunk as the rows-ahead pipeline takes.
// The sum of the counts; `executed` receives the steps the vector lanes took,
// `redone` the lane blocks redone with exact scalar steps.
std::uint64_t FastPicture(const View &view, Size size, std::int32_t threads, fast::KernelIsa isa,
                          std::uint64_t *executed = nullptr, std::uint64_t *redone = nullptr) {
  constexpr std::int32_t Chunk = fast::RowsAhead::DefaultChunk;
  const Steps steps = PixelSteps(view.Bounds, size.Width, size.Height);
  std::atomic<std::int32_t> nextRow{0};
  std::atomic<std::uint64_t> total{0}, vectorSteps{0}, redoneBlocks{0};
  auto work = [&] {
    fast::RowStats stats;
    std::vector<std::int32_t> counts(static_cast<std::size_t>(size.Width) * Chunk);
    std::vector<float> ims(Chunk);
    std::uint64_t sum = 0;
    for (std::int32_t first = nextRow.fetch_add(Chunk); first < size.Height;
         first = nextRow.fetch_add(Chunk)) {
      const std::int32_t rows = std::min(Chunk, size.Height - first);
      for (std::int32_t i = 0; i < rows; ++i)
        fast::RowImaginary(first + i, steps.StepY, view.Bounds.Ymin, ims[i]);
      fast::EscapeCountsRows(isa, steps.StepX, view.Bounds.Xmin, ims.data(), rows, size.Width, view.Limit,
                             counts.data(), {}, &stats);
      for (std::int32_t i = 0; i < rows * size.Width; ++i)
        sum += static_cast<std::uint64_t>(counts[i]);
    }
    total += sum;
    vectorSteps += stats.VectorSteps;
    redoneBlocks += stats.RedoneBlocks;
  };
  std::vector<std::thread> helpers;
  for (std::int32_t t = 1; t < threads; ++t)
    helpers.emplace_back(work);
  work();
  for (std::thread &helper : helpers)
    helper.join();
  if (executed != nullptr) *executed += vectorSteps;
  if (redone != nullptr) *redone += redoneBlocks;
  return total;
}

// The whole picture as vortelia-render draws it: counts, colours and bytes.
std::uint64_t WholePicture(const View &view, Size size, fast::RowsAhead *rows) {
  PictureRequest request;
  request.View.Bounds = view.Bounds;
  request.View.Limit = static_cast<std::int32_t>(view.Limit);
  request.Width = size.Width;
  request.Height = size.Height;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.Width) *
                                  static_cast<std::size_t>(size.Height) * 3);
  const RowAccess rowAt = [&](std::int32_t row) {
    return bytes.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(size.Width) * 3;
  };
  const RenderTotals totals =
      rows != nullptr ? fast::RenderPictureFast(request, *rows, rowAt) : RenderPicture(request, rowAt);
  benchmark::DoNotOptimize(bytes.data());
  return totals.Steps;
}

void Report(benchmark::State &state, std::uint64_t steps) {
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  state.counters["steps"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
}

// The counts of `view` with the kernel `isa` on `threads` threads.
void RegisterFast(const std::string &name, const View &view, Size size, std::int32_t threads,
                  fast::KernelIsa isa) {
  benchmark::RegisterBenchmark(name.c_str(),
                               [view, size, threads, isa](benchmark::State &state) {
                                 std::uint64_t steps = 0, executed = 0, redone = 0;
                                 for (auto _ : state)
                                   steps += FastPicture(view, size, threads, isa, &executed, &redone);
                                 Report(state, steps);
                                 // Steps the vector lanes took: fewer than the counts' sum
                                 // where cycle detection ends interior points early.
                                 const auto runs = static_cast<double>(state.iterations());
                                 state.counters["executed"] = static_cast<double>(executed) / runs;
                                 state.counters["redone"] = static_cast<double>(redone) / runs;
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

void Register() {
  const std::int32_t hardware = static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::int32_t> threadCounts{1};
  if (hardware > 1) threadCounts.push_back(hardware);
  const Size small{380, 239}, medium{480, 270}, full{1920, 1080};
  for (const View &view : Views) {
    const bool slowReference = view.Limit > 4096.0f;
    const bool defaultView = view.Bounds == DefaultBounds;
    std::vector<Size> sizes{medium, full};
    if (defaultView) sizes.insert(sizes.begin(), small);
    for (Size size : sizes) {
      const std::string base =
          std::string(view.Name) + "/" + std::to_string(size.Width) + "x" + std::to_string(size.Height) + "/";
      // The reference at full size would take minutes where the limit is high.
      if (!(slowReference && size.Width == full.Width)) {
        benchmark::RegisterBenchmark((base + "reference").c_str(),
                                     [view, size](benchmark::State &state) {
                                       std::uint64_t steps = 0;
                                       for (auto _ : state)
                                         steps += ReferencePicture(view, size);
                                       Report(state, steps);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
      }
      for (fast::KernelIsa isa :
           {fast::KernelIsa::Portable, fast::KernelIsa::Avx2, fast::KernelIsa::Avx512}) {
        if (!fast::KernelAvailable(isa)) continue;
        if (isa == fast::KernelIsa::Portable && slowReference && size.Width == full.Width) continue;
        for (std::int32_t threads : threadCounts)
          RegisterFast(base + fast::KernelName(isa) + "/threads:" + std::to_string(threads), view, size,
                       threads, isa);
      }
      // Whole pictures with colours, as the renderer draws them, through the rows-ahead pipeline.
      if (defaultView && view.Limit < 1000.0f) {
        benchmark::RegisterBenchmark((base + "picture-reference").c_str(),
                                     [view, size](benchmark::State &state) {
                                       std::uint64_t steps = 0;
                                       for (auto _ : state)
                                         steps += WholePicture(view, size, nullptr);
                                       Report(state, steps);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
      }
      for (std::int32_t threads : threadCounts) {
        const std::string name = base + "picture-fast/workers:" + std::to_string(threads);
        benchmark::RegisterBenchmark(name.c_str(),
                                     [view, size, threads](benchmark::State &state) {
                                       fast::RowsAhead rows(threads);
                                       std::uint64_t steps = 0;
                                       for (auto _ : state)
                                         steps += WholePicture(view, size, &rows);
                                       Report(state, steps);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
    }
  }
  const Size axisRow{4000, 1};
  for (const View &view : AxisRows)
    for (fast::KernelIsa isa : {fast::KernelIsa::Portable, fast::KernelIsa::Avx2, fast::KernelIsa::Avx512})
      if (fast::KernelAvailable(isa))
        RegisterFast(std::string(view.Name) + "/4000x1/" + fast::KernelName(isa) + "/threads:1", view,
                     axisRow, 1, isa);
}

} // namespace

int main(int argc, char **argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The reference engine against the fast engine on the views that matter:
// counts of whole pictures, single-threaded and with the rows spread over
// threads. The counter "steps/s" is the sum of the counts per second.
//
//   vortelia-bench --benchmark_filter=...   (names: <view>/<size>/<engine>)

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/escape_count.h"
#include "engine/fast/row_kernel.h"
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

// Rows handed out one by one to `threads` threads (1: the calling thread alone).
std::uint64_t FastPicture(const View &view, Size size, std::int32_t threads, fast::KernelIsa isa) {
  const Steps steps = PixelSteps(view.Bounds, size.Width, size.Height);
  std::atomic<std::int32_t> nextRow{0};
  std::atomic<std::uint64_t> total{0};
  auto work = [&] {
    std::vector<std::int32_t> counts(static_cast<std::size_t>(size.Width));
    std::uint64_t sum = 0;
    for (std::int32_t row = nextRow++; row < size.Height; row = nextRow++) {
      float im = 0.0f;
      fast::RowImaginary(row, steps.StepY, view.Bounds.Ymin, im);
      fast::EscapeCountsRow(isa, steps.StepX, view.Bounds.Xmin, im, size.Width, view.Limit, counts.data());
      for (std::int32_t n : counts) sum += static_cast<std::uint64_t>(n);
    }
    total += sum;
  };
  std::vector<std::thread> helpers;
  for (std::int32_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread &helper : helpers) helper.join();
  return total;
}

void Report(benchmark::State &state, std::uint64_t steps) {
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  state.counters["steps"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
}

void Register() {
  const std::int32_t hardware = static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  const Size small{380, 239}, medium{480, 270}, full{1920, 1080};
  for (const View &view : Views) {
    const bool slowReference = view.Limit > 4096.0f;
    std::vector<Size> sizes{medium, full};
    if (view.Name == std::string("default-512") || view.Name == std::string("default-32767"))
      sizes.insert(sizes.begin(), small);
    for (Size size : sizes) {
      const std::string base = std::string(view.Name) + "/" + std::to_string(size.Width) + "x" +
                               std::to_string(size.Height) + "/";
      // The reference at full size would take minutes where the limit is high.
      if (!(slowReference && size.Width == full.Width)) {
        benchmark::RegisterBenchmark((base + "reference").c_str(), [view, size](benchmark::State &state) {
          std::uint64_t steps = 0;
          for (auto _ : state) steps += ReferencePicture(view, size);
          Report(state, steps);
        })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
      }
      for (fast::KernelIsa isa : {fast::KernelIsa::Portable, fast::KernelIsa::Avx2, fast::KernelIsa::Avx512}) {
        if (!fast::KernelAvailable(isa)) continue;
        if (isa == fast::KernelIsa::Portable && size.Width == full.Width && slowReference) continue;
        for (std::int32_t threads : {1, hardware}) {
          if (threads == hardware && hardware == 1 && threads != 1) continue;
          const std::string name = base + fast::KernelName(isa) + "/threads:" + std::to_string(threads);
          benchmark::RegisterBenchmark(name.c_str(), [view, size, threads, isa](benchmark::State &state) {
            std::uint64_t steps = 0;
            for (auto _ : state) steps += FastPicture(view, size, threads, isa);
            Report(state, steps);
          })->Unit(benchmark::kMillisecond)->UseRealTime();
          if (hardware == 1) break;
        }
      }
    }
  }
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

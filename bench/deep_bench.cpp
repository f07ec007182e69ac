// The deep engine on the views of deep_views.h, 2 threads, next to the
// oracle's per-pixel MPFR iteration at b + 64 bits (no perturbation) on a
// sample of the same frame, scaled to the frame. Per view, the counters:
//
//   orbit_s, pixel_s   the engine's reference orbit (with the offsets) and rows
//   steps, steps/s     the pixels' iterations (the sum of the counts) and per pixel second
//   rebases, bits      rebases to the orbit's start; b, the view's precision
//   at_limit_%, count_p10/p50/p90   the counts' distribution (p: among the escaped)
//   mpfr_ms/pixel      the oracle's mean time of one sampled pixel at b + 64 bits
//   mpfr_frame_s       that times the frame's pixels, on one thread
//   speedup            mpfr_frame_s / 2 (the same 2 threads, ideally shared) over the engine's orbit_s +
//   pixel_s settled, wrong     the sampled pixels the oracle settles, and of them those where the engine
//   differs
//
//   vortelia-deep-bench [--cheap] [--kernel scalar|avx2|avx512] [--step-by-step] [--benchmark_filter=...]
//
// The label names the pixels' kernel that ran (perturbation_lanes.h): by
// default the widest vector lanes this processor runs. --step-by-step leaves
// out the merged steps (to measure the lanes on single steps alone).
//
// The full sizes take minutes per view on a small machine; --cheap (or
// VORTELIA_DEEP_BENCH=cheap in the environment) draws the same views at a
// tenth of the width and height.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "deep/deep_render.h"
#include "deep/perturbation_lanes.h"
#include "deep_oracle.h"
#include "deep_views.h"

namespace {

using namespace vortelia::deep;
using vortelia::bench::DeepBenchView;
using vortelia::bench::DeepBenchViews;

constexpr std::int32_t Threads = 2;
constexpr std::int64_t OracleSamples = 48;
constexpr std::uint64_t OracleSeed = 1;

bool Cheap = false;
DeepKernel Kernel = DeepKernel::Automatic;
bool StepByStep = false;

DeepView ViewOf(const DeepBenchView &entry) {
  DeepView view;
  view.Xmin = entry.Xmin;
  view.Xmax = entry.Xmax;
  view.Ymin = entry.Ymin;
  view.Ymax = entry.Ymax;
  view.Limit = entry.Limit;
  return view;
}

void SetDistribution(benchmark::State &state, const std::vector<std::int32_t> &counts, std::int32_t limit) {
  std::vector<std::int32_t> escaped;
  escaped.reserve(counts.size());
  for (const std::int32_t count : counts)
    if (count <= limit) escaped.push_back(count);
  std::sort(escaped.begin(), escaped.end());
  const auto at = [&](double q) {
    return escaped.empty()
               ? 0.0
               : static_cast<double>(
                     escaped[static_cast<std::size_t>(q * static_cast<double>(escaped.size() - 1))]);
  };
  state.counters["at_limit_%"] =
      100.0 * static_cast<double>(counts.size() - escaped.size()) / static_cast<double>(counts.size());
  state.counters["count_p10"] = at(0.1);
  state.counters["count_p50"] = at(0.5);
  state.counters["count_p90"] = at(0.9);
}

void DeepFrame(benchmark::State &state, const DeepBenchView &entry) {
  const std::int32_t width = Cheap ? entry.Width / 10 : entry.Width;
  const std::int32_t height = Cheap ? entry.Height / 10 : entry.Height;
  const DeepRequest request{ViewOf(entry), width, height};
  DeepControl control;
  control.Threads = Threads;
  control.Kernel = Kernel;
  control.MergeSteps = !StepByStep;
  std::vector<std::int32_t> counts(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  DeepStats stats;
  for (auto _ : state) {
    const DeepResult result =
        RenderDeepCounts(request, control, [&](std::int32_t row, const std::int32_t *rowCounts) {
          std::copy(rowCounts, rowCounts + width, counts.begin() + static_cast<std::ptrdiff_t>(row) * width);
        });
    stats = result.Stats;
    state.SetIterationTime(stats.OrbitSeconds + stats.TableSeconds + stats.PixelSeconds);
  }
  const double engineSeconds = stats.OrbitSeconds + stats.TableSeconds + stats.PixelSeconds;
  state.counters["orbit_s"] = stats.OrbitSeconds;
  state.counters["table_s"] = stats.TableSeconds;
  state.counters["table_MB"] = static_cast<double>(stats.TableBytes) / 1e6;
  state.counters["merged_steps"] = static_cast<double>(stats.SkippedSteps);
  state.counters["merges"] = static_cast<double>(stats.MergedBlocks);
  state.counters["unsure"] = static_cast<double>(stats.UnsurePixels);
  state.counters["in_mpfr"] = static_cast<double>(stats.ExactPixels);
  state.counters["pixel_s"] = stats.PixelSeconds;
  state.counters["steps"] = static_cast<double>(stats.Steps);
  state.counters["steps/s"] = static_cast<double>(stats.Steps) / stats.PixelSeconds;
  state.counters["rebases"] = static_cast<double>(stats.Rebases);
  state.counters["bits"] = static_cast<double>(stats.Precision.Bits);
  SetDistribution(state, counts, entry.Limit);

  // The oracle on a sample of the frame, outside the timed loop.
  const DeepOracle oracle(request.View, width, height);
  const auto pixels = SamplePixels(width, height, OracleSamples, OracleSeed);
  const OracleSummary summary = CheckAgainstOracle(oracle, counts, width, pixels, Threads);
  const double perPixel = summary.PlainSeconds / static_cast<double>(summary.Checked);
  const double frameSeconds = perPixel * static_cast<double>(width) * static_cast<double>(height);
  state.counters["mpfr_ms/pixel"] = perPixel * 1e3;
  state.counters["mpfr_frame_s"] = frameSeconds;
  state.counters["speedup"] = frameSeconds / Threads / engineSeconds;
  state.counters["settled"] = static_cast<double>(summary.Settled);
  state.counters["wrong"] = static_cast<double>(summary.Wrong.size());
  state.SetLabel(std::to_string(width) + "x" + std::to_string(height) + " " + DeepKernelName(stats.Kernel) +
                 (stats.Kernel == DeepKernel::Scalar ? "" : " lanes"));
}

void RegisterViews() {
  for (const DeepBenchView &entry : DeepBenchViews)
    benchmark::RegisterBenchmark((std::string("deep/") + entry.Name).c_str(),
                                 [&entry](benchmark::State &state) { DeepFrame(state, entry); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
}

} // namespace

int main(int argc, char **argv) {
  const char *mode = std::getenv("VORTELIA_DEEP_BENCH");
  Cheap = mode != nullptr && std::strcmp(mode, "cheap") == 0;
  // Take --cheap out before Google Benchmark reads the flags.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cheap") == 0) {
      Cheap = true;
    } else if (std::strcmp(argv[i], "--step-by-step") == 0) {
      StepByStep = true;
    } else if (std::strcmp(argv[i], "--kernel") == 0 && i + 1 < argc) {
      const char *name = argv[++i];
      bool known = false;
      for (const DeepKernel kernel : {DeepKernel::Scalar, DeepKernel::Avx2, DeepKernel::Avx512})
        if (std::strcmp(name, DeepKernelName(kernel)) == 0) {
          known = true;
          Kernel = kernel;
        }
      if (!known || !DeepKernelAvailable(Kernel)) {
        std::fprintf(stderr, "--kernel %s: expected scalar, avx2 or avx512 that this processor runs\n", name);
        return 2;
      }
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  RegisterViews();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

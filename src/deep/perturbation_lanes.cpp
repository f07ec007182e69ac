#include "deep/perturbation_lanes.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "deep/perturbation_lanes_detail.h"

namespace vortelia::deep {

namespace lanes_detail {

unsigned MergeLanes(const LaneRow &row, LaneState &state, unsigned lanes) {
  unsigned merged = 0;
  for (; lanes != 0; lanes &= lanes - 1) {
    const int k = __builtin_ctz(lanes);
    const auto m = static_cast<std::int32_t>(state.M[k]);
    const auto n = static_cast<std::int32_t>(state.N[k]);
    // As IteratePixel takes a merged step.
    std::int32_t length = 0;
    const BlaStep<double> *step =
        row.Table->Find(m, state.DAbs[k] + state.Error[k], row.Limit - n + 1, length);
    if (step == nullptr) continue;
    TakeMergedStep(*step, state.Dr[k], state.Di[k], state.Error[k], state.DAbs[k], state.Dcr[k], row.Dci,
                   state.DcAbs[k], state.Fixed[k]);
    if (MagnitudeLess(0x1p32, state.Error[k])) state.Error[k] = 0x1p32;
    state.DAbs[k] = Abs(state.Dr[k]) + Abs(state.Di[k]);
    state.M[k] = m + length;
    state.N[k] = n + length - 1;
    row.Tally->Skipped += static_cast<std::uint64_t>(length);
    ++row.Tally->Merges;
    merged |= 1u << k;
  }
  return merged;
}

bool Cancelled(const LaneRow &row) {
  return row.Cancel != nullptr && row.Cancel->load(std::memory_order_relaxed);
}

} // namespace lanes_detail

namespace {

bool CpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

bool CpuHasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f");
}

DeepKernel ChooseKernel() {
  const char *wanted = std::getenv("VORTELIA_DEEP_KERNEL");
  if (wanted != nullptr)
    for (const DeepKernel kernel : {DeepKernel::Scalar, DeepKernel::Avx2, DeepKernel::Avx512})
      if (std::strcmp(wanted, DeepKernelName(kernel)) == 0 && DeepKernelAvailable(kernel)) return kernel;
  return CpuHasAvx512() ? DeepKernel::Avx512 : CpuHasAvx2() ? DeepKernel::Avx2 : DeepKernel::Scalar;
}

} // namespace

bool DeepKernelAvailable(DeepKernel kernel) {
  switch (kernel) {
  case DeepKernel::Automatic:
  case DeepKernel::Scalar: return true;
  case DeepKernel::Avx2: return CpuHasAvx2();
  case DeepKernel::Avx512: return CpuHasAvx512();
  }
  return false;
}

DeepKernel BestDeepKernel() {
  static const DeepKernel kernel = ChooseKernel();
  return kernel;
}

const char *DeepKernelName(DeepKernel kernel) {
  switch (kernel) {
  case DeepKernel::Automatic: return "automatic";
  case DeepKernel::Scalar: return "scalar";
  case DeepKernel::Avx2: return "avx2";
  case DeepKernel::Avx512: return "avx512";
  }
  return "?";
}

LaneOrbit::LaneOrbit(const OrbitPoints<double> &orbit) : orbit_(orbit) {
  if (orbit.Table == nullptr) return;
  // An entry of level L at index i starts at m = i 2^L, and Find looks at
  // every level up to the one m is a multiple of: so at m the entries Find
  // may take are exactly those that start there.
  widest_.assign(static_cast<std::size_t>(orbit.Last) + 1, -std::numeric_limits<double>::infinity());
  const BlaTable<double> &table = *orbit.Table;
  for (std::size_t k = 0; k < table.Levels(); ++k) {
    const int level = table.LowestLevel() + static_cast<int>(k);
    const auto &entries = table.Entries(level);
    for (std::size_t index = 0; index < entries.size(); ++index) {
      const std::size_t m = index << level;
      if (m >= widest_.size()) break;
      if (widest_[m] < entries[index].Radius) widest_[m] = entries[index].Radius;
    }
  }
}

bool CountRowWith(DeepKernel kernel, const LaneOrbit &orbit, const double *columns, std::int32_t width,
                  double dci, std::int32_t limit, std::int32_t *counts, bool *unsure, PixelTally &tally,
                  const std::atomic<bool> *cancel) {
  if (kernel == DeepKernel::Automatic || !DeepKernelAvailable(kernel))
    throw std::logic_error(std::string("the deep kernel ") + DeepKernelName(kernel) + " cannot run here");
  // Below a limit of 1 no step is taken at all.
  if (kernel == DeepKernel::Scalar || limit < 1 || width < 1)
    return CountRow(orbit.Orbit(), columns, width, dci, limit, counts, unsure, tally, cancel);
  const OrbitPoints<double> &points = orbit.Orbit();
  lanes_detail::LaneRow row;
  row.Points = points.Points;
  row.Margins = points.Margins;
  row.Last = points.Last;
  row.StepRounding = points.StepRounding;
  row.Table = points.Table;
  row.WidestRadii = orbit.WidestRadii().data();
  row.Columns = columns;
  row.Width = width;
  row.Dci = dci;
  row.Limit = limit;
  row.Counts = counts;
  row.Unsure = unsure;
  row.Tally = &tally;
  row.Cancel = cancel;
  return kernel == DeepKernel::Avx512 ? lanes_detail::CountRowAvx512(row) : lanes_detail::CountRowAvx2(row);
}

} // namespace vortelia::deep

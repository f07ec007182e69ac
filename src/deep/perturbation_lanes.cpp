/*
 * Chooses how a row of pixels is counted and lays out the orbit's merged-step table for the vector
 * loops. LaneOrbit flattens that table once into an anchor pointer, per-level offsets and sizes,
 * and a widest radius per orbit index. CountRowWith packs these with the row's inputs and outputs
 * into a LaneRow for the AVX2 or AVX-512 loop, or falls back to CountRow. The LaneRow only borrows
 * pointers, so the LaneOrbit and the orbit's arrays must outlive the call.
 */
#include "deep/perturbation_lanes.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "deep/perturbation_lanes_detail.h"

namespace vortelia::deep {

namespace lanes_detail {

// A null flag means the row cannot be cancelled. The relaxed load is a bare signal: seeing true
// orders no other memory.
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

// VORTELIA_DEEP_KERNEL's kernel, Automatic when unset or not run here.
DeepKernel KernelFromEnvironment() {
  const char *wanted = std::getenv("VORTELIA_DEEP_KERNEL");
  // The match is exact and case-sensitive. A known name this processor cannot run is dropped too:
  // "avx512" on an AVX2-only machine gives Automatic, not avx2.
  if (wanted != nullptr)
    for (const DeepKernel kernel : {DeepKernel::Scalar, DeepKernel::Avx2, DeepKernel::Avx512})
      if (std::strcmp(wanted, DeepKernelName(kernel)) == 0 && DeepKernelAvailable(kernel)) return kernel;
  return DeepKernel::Automatic;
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

DeepKernel WidestDeepKernel() {
  return CpuHasAvx512() ? DeepKernel::Avx512 : CpuHasAvx2() ? DeepKernel::Avx2 : DeepKernel::Scalar;
}

DeepKernel AutomaticDeepKernel(bool mergedSteps) {
  // Read once, on the first call; later changes to the environment have no effect.
  static const DeepKernel chosen = KernelFromEnvironment();
  if (chosen != DeepKernel::Automatic) return chosen;
  return mergedSteps ? DeepKernel::Scalar : WidestDeepKernel();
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
  if (orbit.Table == nullptr || orbit.Table->Levels() == 0) return;
  const BlaTable<double> &table = *orbit.Table;
  lowest_ = table.LowestLevel();
  const int top = lowest_ + static_cast<int>(table.Levels()) - 1;
  // The lanes reach every level's entries from one pointer: the distances
  // between the levels' arrays, taken as integers.
  for (int level = lowest_; level <= top && anchor_ == nullptr; ++level)
    if (!table.Entries(level).empty()) anchor_ = &table.Entries(level).front().Radius;
  // top_ is still -1 here, so a table whose levels are all empty reads as having no levels.
  if (anchor_ == nullptr) return;
  top_ = top;
  const auto anchor = reinterpret_cast<std::uintptr_t>(anchor_);
  // Indexed by the level itself: levels 3..5 need 6 elements, the first 3 unused.
  levelOffset_.assign(static_cast<std::size_t>(top_) + 1, 0);
  levelSize_.assign(static_cast<std::size_t>(top_) + 1, 0);
  // An entry of level L at index i starts at m = i 2^L, and Find looks at
  // every level up to the one m is a multiple of: so at m the entries Find
  // may take are exactly those that start there.
  widest_.assign(static_cast<std::size_t>(orbit.Last) + 1, -std::numeric_limits<double>::infinity());
  for (int level = lowest_; level <= top_; ++level) {
    const auto &entries = table.Entries(level);
    const auto at = static_cast<std::size_t>(level);
    levelSize_[at] = static_cast<std::int64_t>(entries.size());
    // An array below the anchor wraps in the unsigned subtraction and the cast makes it negative:
    // 64 bytes below gives -64 / 8 = -8. An empty level keeps offset 0, and its size of 0 rules it
    // out of lookups.
    if (!entries.empty())
      levelOffset_[at] =
          static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(&entries.front().Radius) - anchor) /
          static_cast<std::int64_t>(sizeof(double));
    for (std::size_t index = 0; index < entries.size(); ++index) {
      const std::size_t m = index << level;
      // Starts grow with the index (level 3, index 2 starts at m = 16), so the first one past the
      // orbit ends the level.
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
  // Without merged steps the anchor is null and the arrays are empty; the loop reads them only
  // when TopLevel >= LowestLevel.
  row.Anchor = orbit.anchor_;
  row.LevelOffset = orbit.levelOffset_.data();
  row.LevelSize = orbit.levelSize_.data();
  row.LowestLevel = orbit.lowest_;
  row.TopLevel = orbit.top_;
  row.WidestRadii = orbit.widest_.data();
  row.Columns = columns;
  row.Width = width;
  row.Dci = dci;
  row.Limit = limit;
  row.Counts = counts;
  row.Unsure = unsure;
  row.Tally = &tally;
  row.Cancel = cancel;
  // On false, pixels not yet finished have no count written.
  return kernel == DeepKernel::Avx512 ? lanes_detail::CountRowAvx512(row) : lanes_detail::CountRowAvx2(row);
}

} // namespace vortelia::deep

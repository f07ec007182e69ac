#pragma once
// What the vector kernels of perturbation_lanes.h share with the rest of the
// program. The files built for wider instructions call no inline function of
// the other headers: such a function, emitted there too, could be the copy the
// linker keeps for the whole program. So the scalar parts they need (merged
// steps, the cancel flag) are called through the functions below, built
// without those instructions.

#include <atomic>
#include <cstdint>

#include "deep/perturbation_kernel.h"

namespace vortelia::deep::lanes_detail {

// The most lanes a kernel has.
inline constexpr int MostLanes = 8;

// A row as the kernels read it (see CountRow).
struct LaneRow {
  const double *Points = nullptr;
  const double *Margins = nullptr;
  std::int32_t Last = 0;
  double StepRounding = 0.0;
  const BlaTable<double> *Table = nullptr;
  const double *WidestRadii = nullptr; // with Table
  const double *Columns = nullptr;
  std::int32_t Width = 0;
  double Dci = 0.0;
  std::int32_t Limit = 1; // at least 1
  std::int32_t *Counts = nullptr;
  bool *Unsure = nullptr;
  PixelTally *Tally = nullptr;
  const std::atomic<bool> *Cancel = nullptr;
};

// The lanes' state in memory, where the scalar code reads and changes it.
struct LaneState {
  alignas(64) double Dr[MostLanes];
  alignas(64) double Di[MostLanes];
  alignas(64) double Error[MostLanes];
  alignas(64) double DAbs[MostLanes];
  alignas(64) double Growth[MostLanes];
  alignas(64) double Dcr[MostLanes];
  alignas(64) double DcAbs[MostLanes];
  alignas(64) double Fixed[MostLanes];
  alignas(64) std::int64_t M[MostLanes];
  alignas(64) std::int64_t N[MostLanes];
};

// For each lane in `lanes`: the merged step IteratePixel would take from the
// lane's state, if any, taken there (d, E, |d|1, m and n updated, the tally
// counted). Returns the lanes that took one.
unsigned MergeLanes(const LaneRow &row, LaneState &state, unsigned lanes);

// The row's cancel flag.
bool Cancelled(const LaneRow &row);

// The rows in lanes; false when cancelled.
bool CountRowAvx2(const LaneRow &row);
bool CountRowAvx512(const LaneRow &row);

} // namespace vortelia::deep::lanes_detail

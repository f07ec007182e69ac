#pragma once
// What the vector kernels of perturbation_lanes.h share with the rest of the
// program. The files built for wider instructions call no inline function of
// the other headers: such a function, emitted there too, could be the copy the
// linker keeps for the whole program. So they read the table's entries as
// plain doubles, and the cancel flag through a function built without those
// instructions.

#include <atomic>
#include <cstddef>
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
  // Merged steps (BlaTable::Find's levels): entry i of level L starts at
  // Anchor + LevelOffset[L] + i StepSize (in doubles), its Radius the first;
  // levels LowestLevel .. TopLevel; none when TopLevel < LowestLevel.
  const double *Anchor = nullptr;
  const std::int64_t *LevelOffset = nullptr;
  const std::int64_t *LevelSize = nullptr;
  int LowestLevel = 0;
  int TopLevel = -1;
  const double *WidestRadii = nullptr; // with levels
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

// Where a merged step's values lie in an entry, in doubles (BlaStep<double>).
struct StepFields {
  std::int64_t Size, Ar, Ai, Br, Bi, NormA, ErrA, ErrB, Haa, Hab, Hbb, Gsum, Gmax, MaxA, MaxB;
};
inline constexpr StepFields Fields{
    sizeof(BlaStep<double>) / sizeof(double),         offsetof(BlaStep<double>, Ar) / sizeof(double),
    offsetof(BlaStep<double>, Ai) / sizeof(double),   offsetof(BlaStep<double>, Br) / sizeof(double),
    offsetof(BlaStep<double>, Bi) / sizeof(double),   offsetof(BlaStep<double>, NormA) / sizeof(double),
    offsetof(BlaStep<double>, ErrA) / sizeof(double), offsetof(BlaStep<double>, ErrB) / sizeof(double),
    offsetof(BlaStep<double>, Haa) / sizeof(double),  offsetof(BlaStep<double>, Hab) / sizeof(double),
    offsetof(BlaStep<double>, Hbb) / sizeof(double),  offsetof(BlaStep<double>, Gsum) / sizeof(double),
    offsetof(BlaStep<double>, Gmax) / sizeof(double), offsetof(BlaStep<double>, MaxA) / sizeof(double),
    offsetof(BlaStep<double>, MaxB) / sizeof(double)};
static_assert(offsetof(BlaStep<double>, Radius) == 0 && sizeof(BlaStep<double>) % sizeof(double) == 0);

// The row's cancel flag.
bool Cancelled(const LaneRow &row);

// The rows in lanes; false when cancelled.
bool CountRowAvx2(const LaneRow &row);
bool CountRowAvx512(const LaneRow &row);

} // namespace vortelia::deep::lanes_detail

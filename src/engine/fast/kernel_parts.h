#pragma once
// Pieces shared by the row kernels. The vector kernels live in translation
// units compiled for their instruction set; this header therefore declares
// plain data and out-of-line functions only, so that no inline function is
// ever compiled with instructions the processor may lack.

#include <cstdint>

#include "engine/fast/row_kernel.h"

namespace vortelia::fast::detail {

// The state of one point's iteration after N steps, plus the state saved for
// cycle detection. The squares belong to the state as in the reference loop.
struct Orbit {
  float X = 0.0f;
  float Y = 0.0f;
  float XX = 0.0f;
  float YY = 0.0f;
  float SavedX = 0.0f; // the state (x, y) after some earlier step; 0, 0 is the start
  float SavedY = 0.0f;
  std::int32_t N = 0;
  std::int32_t NextSave = 1; // the state is saved again once N reaches this
};

// Carries out at most `steps` more steps of the reference loop, in its own
// arithmetic (extended intermediates, single-precision state), for the point
// (re, im) whose parts are below 2^64 in magnitude. Returns the count once it
// is known: the escaping step, `cap` (= M + 1) when step M + 1 is reached or
// the state repeats an earlier one; otherwise 0 and `orbit` holds the new state.
std::int32_t ExactSteps(Orbit &orbit, float re, float im, std::int32_t cap, std::int32_t steps);

// The pixels that a vector kernel computes, from one or more rows: real parts
// 0 or of magnitude 2^-27 .. 2^64 (so that Re z sums are exact), imaginary
// parts 0 or of magnitude 2^-60 .. 2^64 (so that Im z is never subnormal); see
// the kernels.
struct PixelBatch {
  const double *Re = nullptr; // the points' parts, single-precision values
  const double *Im = nullptr;
  const std::int64_t *Index = nullptr; // where each count goes
  std::int32_t Count = 0;
  std::int32_t Cap = 0; // M + 1
  RowStats *Stats = nullptr;
};

// A vector lane's block as it went, for RowStats::Audit.
struct LaneBlock {
  double Re = 0, Im = 0;
  double X = 0, Y = 0, XX = 0, YY = 0;             // the state at the block's start
  double EndX = 0, EndY = 0, EndXX = 0, EndYY = 0; // after the lane's steps, unless it escaped
  std::int32_t Steps = 0;                          // steps the lane took in the block
  bool Escaped = false;                            // whether the last of them escaped
};

// Runs the lane's steps exactly from the same state and counts the block into
// the audit of `stats`, as wrong where the lane's end state or escape differs.
void AuditLane(const LaneBlock &lane, RowStats &stats);

// The roundings of a kernel applied to `count` doubles, so that tests can check
// them on their own: to 24 bits with ties to even (Veltkamp's split), to 24
// bits with ties away from zero (where the kernel has it, else Veltkamp's
// again), and whether the double is a midpoint of single precision.
struct Roundings {
  double *TiesEven = nullptr;
  double *TiesAway = nullptr;
  bool *Midpoint = nullptr;
};
void RoundingsAvx2(const double *in, std::int32_t count, const Roundings &out);
void RoundingsAvx512(const double *in, std::int32_t count, const Roundings &out);

// Each writes counts[Index[i]] for every pixel of the batch; false when `stop` said so.
bool CountsAvx2(const PixelBatch &batch, std::int32_t *counts, const StopCheck &stop);
bool CountsAvx512(const PixelBatch &batch, std::int32_t *counts, const StopCheck &stop);

} // namespace vortelia::fast::detail

#pragma once
// Pieces shared by the row kernels. The vector kernels live in translation
// units compiled for their instruction set (-mavx2, -mavx512f). Any inline
// function such a unit uses, a constructor included, may be emitted there with
// those instructions and then chosen by the linker for every caller, also on a
// processor without them. This header is therefore all a vector kernel
// includes besides the intrinsics, and it holds trivial aggregates (checked
// below) and declarations of functions defined in the portable unit only.

#include <cstdint>
#include <type_traits>

namespace vortelia::fast::detail {

// The state of one point's iteration after N steps, plus the state saved for
// cycle detection. The squares belong to the state as in the reference loop.
// The start of an orbit is all zero with NextSave 1.
struct Orbit {
  float X, Y, XX, YY;
  float SavedX, SavedY; // the state (x, y) after some earlier step; 0, 0 is the start
  std::int32_t N;
  std::int32_t NextSave; // the state is saved again once N reaches this
};

// Carries out at most `steps` more steps of the reference loop, in its own
// arithmetic (extended intermediates, single-precision state), for the point
// (re, im) whose parts are below 2^64 in magnitude. Returns the count once it
// is known: the escaping step, `cap` (= M + 1) when step M + 1 is reached or
// the state repeats an earlier one; otherwise 0 and `orbit` holds the new state.
// With `untilProved`, it may stop sooner: after the first step that a vector
// kernel cannot prove, at the first state from which it can (see RedoLanes).
std::int32_t ExactSteps(Orbit &orbit, float re, float im, std::int32_t cap, std::int32_t steps,
                        bool untilProved = false);

// Why the single-precision kernels' Im z step, y' = fma(2x, y, Im c), can be
// exact. The sum 2xy + Im c is exact in extended precision (64 bits) unless its
// terms lie far apart: with e the binary exponents, 2xy a 48-bit product,
//   e(Im c) - e(2xy) <= 15  and  e(2xy) - e(Im c) <= 39
// keep the exact sum within 64 significant bits (49 when they overlap, else
// 2 + 47 + the gap, or 2 + 23 + the gap). Then the reference rounds the exact
// sum once to single, as the fma does; outside, its double rounding could differ.
//
// The kernels make sure of the bounds through the squares they compute anyway.
// The second holds for every state of an orbit that has not escaped:
// |2xy| <= x^2 + y^2 < 8, and batches hold no Im c below 2^-37. The first
// follows from q = single(xx yy) >= Q = 2^(2e - 31), e = e(Im c): three roundings
// give x^2 y^2 >= Q (1 - 3 2^-24) > 2^(2e - 32), so |2xy| > 2^(e - 15). q = 0
// means x = 0 or y = 0, exact, or |xy| <= 2^-74 (a square or their product below
// 2^-150, and |x|, |y| <= 2): then |2xy| <= 2^-73 < 2^(e - 26), and S = Im c + 2xy
// lies more than a quarter of Im c's gap to its neighbours away from the
// midpoints beside it, which are singles' midpoints and extended numbers, so the
// fma and the reference's two roundings both give Im c. So a lane keeps the
// least q of the states it steps from, as bits, and its block is flagged when
// that is below Q. A kernel may spare q = 0 (the AVX-512 kernel keeps bits - 1,
// where 0 - 1 wraps above every other product) or let it flag the block, a rare
// redo (the AVX2 kernel keeps the bits themselves).

// What a kernel counts while it runs; RowStats takes it over afterwards.
struct KernelCounters {
  std::uint64_t VectorSteps; // steps the vector lanes took, each active lane's step counted once
  std::uint64_t RedoneBlocks;
  bool Audit; // check every block a lane went through unflagged (see RowStats::Audit)
  std::uint64_t AuditedBlocks;
  std::uint64_t WrongBlocks;
  float WrongRe, WrongIm;
};

// The pixels that a vector kernel computes, from one or more rows: real parts
// 0 or of magnitude 2^-27 .. 2^64 (so that Re z sums are exact), imaginary
// parts 0 or of magnitude 2^-37 .. 2^64 (so that Im z is never subnormal, and
// 2xy never lies more than 39 binades above Im c while an orbit has not escaped);
// see the kernels.
struct PixelBatch {
  const double *Re; // the points' parts, single-precision values
  const double *Im;
  const std::int64_t *Index; // where each count goes
  std::int32_t Count;
  std::int32_t Cap; // M + 1
  KernelCounters *Counters;
  bool (*ShouldStop)(const void *context); // asked now and then; may be null
  const void *StopContext;
};

// One vector's lanes in memory (up to 16), for the rare work done lane by lane,
// in the kernels' own formats, so that their vectors store into it directly.
struct LaneSet {
  static constexpr int Lanes = 16;
  alignas(64) float X[Lanes], Y[Lanes], XX[Lanes], YY[Lanes];
  alignas(64) float Im[Lanes], SavedX[Lanes], SavedY[Lanes];
  alignas(64) double Re[Lanes];
  alignas(64) std::int32_t N[Lanes], NextSave[Lanes];
};

// Redoes a block of `steps` steps of each lane in the bit mask `lanes` with
// ExactSteps, from the state in `set` (the block's start, N its steps before
// it); writes the state after the block back, or, where the pixel ended, its
// count into N. Returns the mask of the lanes whose pixel ended. A lane's redo
// ends early, once past the step its vector could not prove, at a state the
// vector proves: lanes need not keep pace, N is each lane's own, and the next
// block tests the state it starts from anyway.
unsigned RedoLanes(LaneSet &set, unsigned lanes, std::int32_t cap, std::int32_t steps);

// A vector lane's block as it went, for the audit.
struct LaneBlock {
  double Re, Im;
  double X, Y, XX, YY;             // the state at the block's start
  double EndX, EndY, EndXX, EndYY; // after the lane's steps, unless it escaped
  std::int32_t Steps;              // steps the lane took in the block
  bool Escaped;                    // whether the last of them escaped
};

// Runs the lane's steps exactly from the same state and counts the block into
// the audit, as wrong where the lane's end state or escape differs.
void AuditLane(const LaneBlock &lane, KernelCounters &counters);

// The Im z step of a single-precision kernel applied to `count` lanes of singles
// x, y and Im c, so that tests can check it on its own: its sum, single(2xy + Im c)
// as the fma rounds it, and whether the kernel would flag the step as unsure.
struct ImSums {
  const float *X;
  const float *Y;
  const float *Im;
  float *Sum;
  bool *Unsure;
};
void ImSumsAvx2(std::int32_t count, const ImSums &io);
void ImSumsAvx512(std::int32_t count, const ImSums &io);

// Each writes counts[Index[i]] for every pixel of the batch; false when stopped.
bool CountsAvx2(const PixelBatch &batch, std::int32_t *counts);
bool CountsAvx512(const PixelBatch &batch, std::int32_t *counts);

// No constructor, destructor or member function to be emitted in a kernel's unit.
static_assert(std::is_trivial_v<Orbit> && std::is_trivial_v<KernelCounters> &&
              std::is_trivial_v<PixelBatch> && std::is_trivial_v<LaneSet> && std::is_trivial_v<LaneBlock> &&
              std::is_trivial_v<ImSums>);

} // namespace vortelia::fast::detail

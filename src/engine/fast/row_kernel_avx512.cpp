// The row kernel for AVX-512F: 8 double lanes per vector, several vectors in
// flight. Compiled with -mavx512f for this file only; it includes no header with
// inline functions besides the intrinsics (see kernel_parts.h).
//
// Why double lanes give the reference's counts. Each lane holds x, y, xx, yy
// as double values that are always single-precision values, and performs:
//   y' = Round24(fma(2x, y, Im c))   x' = Round24((xx - yy) + Re c)
//   xx' = Round24(x' x')  yy' = Round24(y' y')   escape when xx' + yy' > 4.
// The proofs of each shortcut stand next to it; where a lane cannot prove its
// step, it is flagged and its block of steps is redone with ExactSteps.
//
// What a block assumes of the state it starts from, whoever produced it (a
// vector block, an exact redo, a fresh pixel, a state saved for cycle detection):
// - x, y, xx, yy are singles and xx, yy the single roundings of x^2, y^2: every
//   producer stores them so (a fresh pixel starts from zeros).
// - xx + yy <= 4, so |x|, |y| <= 2, and |Re c| <= 2 after the first step: a
//   lane is active only at its start or after a step whose escape test failed.
// - xx and yy are 0 or at least 2^-27, so that the first step's Re z sum is
//   exact. An exact redo may end on any square, so this is tested at every
//   block's start (in RunBlock), not inherited.
// - Re c and Im c are 0 or in the ranges of PixelBatch: checked when the batch
//   is made.
// - SavedX, SavedY is a state the orbit went through: it is taken only from the
//   end of an unflagged block, from an exact redo, or is the start (0, 0).
// Every other fact a step uses is proved within the step itself.

#include <immintrin.h>

#include <cstdint>

#include "engine/fast/kernel_parts.h"

namespace vortelia::fast::detail {

namespace {

constexpr int Lanes = 8;
constexpr int Group = 4;       // independent vectors interleaved to hide the latency of a step
constexpr int Block = 16;      // steps between two looks at the lanes
constexpr int SaveEvery = 4;   // steps between the states compared with early in an orbit (see RunBlock)
constexpr int EarlyOrbit = 64; // steps before a block below which a lane takes those extra states

// What a block of steps changes, kept in registers.
struct Hot {
  __m512d X, Y, XX, YY;
  __m512i N;       // steps done by the lane's pixel, the escaping step included, plus
                   // CycleMark for each repetition of a saved state found in the block
  __m512i Unsure;  // unsigned minimum of bits(min(xx, yy)) - 1, or 0 after a midpoint;
                   // below bits(2^-27) - 1 flags the lane
  __mmask8 Active; // pixel still iterating
};

// What a block only reads, or what changes between blocks.
struct Cold {
  __m512d Re, Im;
  __m512d SavedX, SavedY; // state (x, y) saved for cycle detection
  __m512i NextSave;       // N from which the state is saved again
  __m512i Column;         // the lane's pixel
  __mmask8 Live;          // lane holds a pixel
};

struct Constants {
  __m512d Splitter = _mm512_set1_pd(536870913.0); // 2^29 + 1
  __m512d Four = _mm512_set1_pd(4.0);
  __m512d Zero = _mm512_setzero_pd();
  __m512i One = _mm512_set1_epi64(1);
  __m512i Low29 = _mm512_set1_epi64(0x1FFFFFFF);
  __m512i Half29 = _mm512_set1_epi64(0x10000000);
  __m512i EarlySteps = _mm512_set1_epi64(EarlyOrbit);
  __m512i AllOnes = _mm512_set1_epi64(-1);
  // Marks a repetition in N: far above any count, and cut off again by StepBits.
  __m512i CycleMark = _mm512_set1_epi64(std::int64_t{1} << 40);
  __m512i StepBits = _mm512_set1_epi64((std::int64_t{1} << 40) - 1);
  __m512i TinyBits = _mm512_set1_epi64(0x3E40000000000000 - 1); // bits(2^-27) - 1
  __m512i BlockSteps = _mm512_set1_epi64(Block);
  __m512i BlockLow = _mm512_set1_epi64(Block - 1);
  __m512i Cap;
};

// Veltkamp's split with C = 2^29 + 1: g + (a - g), g = C a, is a rounding of the
// double a to 24 bits to nearest, ties to even (every tie of a binade is tested).
// Valid for normal single magnitudes; -ffp-contract=off keeps the three roundings.
inline __m512d Round24(__m512d a, const Constants &k) {
  const __m512d g = _mm512_mul_pd(a, k.Splitter);
  const __m512d d = _mm512_sub_pd(a, g);
  return _mm512_add_pd(g, d);
}

// Adding half a single ulp to the magnitude bits and cutting the 29 low bits
// rounds to 24 bits, ties away from zero (a carry steps into the exponent rightly).
// Equal to the single rounding except on midpoints, which the callers flag: it
// also tells, in `sure`, the lanes of `among` where a is not a midpoint of
// single precision. A midpoint has its bit for half a single ulp set
// and every bit below it clear, exactly when adding half an ulp clears all 29 low bits.
inline __m512d Round24Away(__m512d a, const Constants &k, __mmask8 among, __mmask8 &sure) {
  const __m512i sum = _mm512_add_epi64(_mm512_castpd_si512(a), k.Half29);
  sure = _mm512_mask_test_epi64_mask(among, sum, k.Low29);
  return _mm512_castsi512_pd(_mm512_andnot_si512(k.Low29, sum));
}

template <bool CompareSaved>
inline void Step(Hot &v, const Cold &c, const Constants &k, __m512d savedX, __m512d savedY) {
  const __mmask8 active = v.Active;
  // 2x y has at most 48 significant bits and is exact in double, as in extended:
  // the fma is RN53(2xy + Im c), one rounding of the exact sum, as RN64 is in extended.
  const __m512d ySum = _mm512_fmadd_pd(_mm512_add_pd(v.X, v.X), v.Y, c.Im);
  // xx, yy, Re c are 0 or of magnitude >= 2^-27 (else flagged or not in a batch), so
  // multiples of 2^-50, and |xx - yy + Re c| <= 4 + 2 after a step without escape:
  // fewer than 53 bits, so both sums are exact, in double as in extended.
  const __m512d xSum = _mm512_add_pd(_mm512_sub_pd(v.XX, v.YY), c.Re);
  // Double rounding: RN24(RN53(S)) = RN24(RN64(S)) unless RN53(S) is a single
  // midpoint (both roundings are monotone and fix singles and midpoints, and
  // RN64(S) = m with S != m puts S within ulp53/2 of m, so RN53(S) = m too).
  // Lanes whose ySum is a midpoint are flagged; xSum is exact, so it needs no test.
  // Im z is never subnormal: with Im c = 0 it stays 0; with |Im c| >= 2^-60 and
  // |x|, |y| <= 2 either |2xy| <= |Im c| / 2, or 2xy and Im c are multiples of
  // 2^-108. xSum is 0 or at least 2^-50. So both roundings act on normal singles.
  __mmask8 sure;
  const __m512d y = Round24Away(ySum, k, active, sure);
  const __m512d x = Round24(xSum, k);
  // The squares are exact in double (at most 48 bits, at least 2^-298); a square
  // below 2^-126 would round differently, but every 0 < square < 2^-27 is flagged.
  const __m512d xx = Round24(_mm512_mul_pd(x, x), k);
  const __m512d yy = Round24(_mm512_mul_pd(y, y), k);
  // Unflagged squares are 0 or multiples of 2^-50 below 2^3 when both are at most 4,
  // so xx + yy is exact; a square above 4 makes both sums exceed 4. Same test.
  v.N = _mm512_mask_add_epi64(v.N, active, v.N, k.One);
  v.Active = _mm512_mask_cmp_pd_mask(active, _mm512_add_pd(xx, yy), k.Four, _CMP_LE_OQ);
  const __m512i smaller = _mm512_min_epu64(_mm512_castpd_si512(xx), _mm512_castpd_si512(yy));
  // bits(min) - 1, or 0 where ySum was a midpoint (or the lane inactive, left out by the min).
  v.Unsure = _mm512_mask_min_epu64(v.Unsure, active, v.Unsure, _mm512_maskz_sub_epi64(sure, smaller, k.One));
  // A repeated state (x, y) proves that the lane never escapes (see ExactSteps).
  // Comparing at every other step only delays that proof, by at most a cycle.
  // It is marked in N, which keeps the mask registers free for the active lanes.
  if constexpr (CompareSaved) {
    const __mmask8 repeated = _mm512_mask_cmp_pd_mask(_mm512_mask_cmp_pd_mask(active, x, savedX, _CMP_EQ_OQ),
                                                      y, savedY, _CMP_EQ_OQ);
    v.N = _mm512_mask_add_epi64(v.N, repeated, v.N, k.CycleMark);
  }
  v.X = x;
  v.Y = y;
  v.XX = xx;
  v.YY = yy;
}

// Block steps of every vector, interleaved. The vectors are copied into locals
// that are never addressed, so that they stay in registers.
//
// Orbits inside the set mostly settle within a few dozen steps on a cycle of
// length 1, 2 or 3. A lane with fewer than EarlyOrbit steps before the block
// therefore also compares with its state of every fourth step of the block:
// (x, y) of step s is an actual state of the orbit, so equality at a later step
// of the block proves a repetition as the saved state does. These states are
// only held for the rest of the block: the block's end saves such lanes again
// (see EndBlock), and a redone block starts from the state saved before it.
//
// The block's first step sums the squares it starts from, so they must be 0 or
// at least 2^-27 like the squares the block computes itself. Nothing is assumed
// of whoever produced them: an exact redo of the block before ends on whatever
// square the orbit reached (a tiny yy near the real axis, say), which no vector
// step has tested. So the test Step makes is made first on them, seeding Unsure.
//
// The block reads its start from `from` and writes its end to `to`, so that the
// start stays at hand for a redo without a copy.
inline void RunBlock(const Hot *from, Hot *to, const Cold *cold, const Constants &k) {
  static_assert(Block % SaveEvery == 0);
  Hot v[Group];
  __m512d savedX[Group], savedY[Group];
  __mmask8 early[Group];
#pragma GCC unroll 8
  for (int g = 0; g < Group; ++g) {
    v[g] = from[g];
    const __m512i smaller = _mm512_min_epu64(_mm512_castpd_si512(v[g].XX), _mm512_castpd_si512(v[g].YY));
    v[g].Unsure = _mm512_mask_sub_epi64(k.AllOnes, v[g].Active, smaller, k.One);
    savedX[g] = cold[g].SavedX;
    savedY[g] = cold[g].SavedY;
    early[g] = _mm512_cmplt_epi64_mask(v[g].N, k.EarlySteps);
  }
  // Steps in pairs, the second of each comparing with the saved states.
  static_assert(Block % 2 == 0 && SaveEvery % 2 == 0);
#pragma GCC unroll 16
  for (int s = 0; s < Block; s += 2) {
#pragma GCC unroll 8
    for (int g = 0; g < Group; ++g)
      Step<false>(v[g], cold[g], k, savedX[g], savedY[g]);
#pragma GCC unroll 8
    for (int g = 0; g < Group; ++g)
      Step<true>(v[g], cold[g], k, savedX[g], savedY[g]);
    if ((s + 2) % SaveEvery == 0 && s + 2 < Block) {
#pragma GCC unroll 8
      for (int g = 0; g < Group; ++g) {
        savedX[g] = _mm512_mask_mov_pd(savedX[g], early[g], v[g].X);
        savedY[g] = _mm512_mask_mov_pd(savedY[g], early[g], v[g].Y);
      }
    }
  }
#pragma GCC unroll 8
  for (int g = 0; g < Group; ++g) {
    to[g].X = v[g].X;
    to[g].Y = v[g].Y;
    to[g].XX = v[g].XX;
    to[g].YY = v[g].YY;
    to[g].N = v[g].N;
    to[g].Unsure = v[g].Unsure;
    to[g].Active = v[g].Active;
  }
}

// The state at the start of a block, for redoing it.
using Snapshot = Hot;

class RowRun {
public:
  RowRun(const PixelBatch &batch, std::int32_t *counts) : batch_(batch), counts_(counts) {
    k_.Cap = _mm512_set1_epi64(batch.Cap);
    for (int g = 0; g < Group; ++g) {
      Hot &h = hot_[0][g];
      Cold &c = cold_[g];
      h.X = h.Y = h.XX = h.YY = c.Re = c.Im = c.SavedX = c.SavedY = k_.Zero;
      h.N = c.Column = _mm512_setzero_si512();
      c.NextSave = k_.BlockSteps;
      h.Active = c.Live = 0;
      Refill(h, c, 0xFF);
    }
  }

  bool Run() {
    std::int32_t blocks = 0;
    for (;;) {
      bool live = false;
      for (const Cold &c : cold_)
        live = live || c.Live != 0;
      if (!live) return Finish(true);
      if ((++blocks & 63) == 0 && batch_.ShouldStop != nullptr && batch_.ShouldStop(batch_.StopContext))
        return Finish(false);

      const Hot *start = hot_[current_];
      Hot *end = hot_[1 - current_];
      RunBlock(start, end, cold_, k_);
      for (int g = 0; g < Group; ++g)
        EndBlock(end[g], cold_[g], start[g]);
      current_ = 1 - current_;
    }
  }

private:
  bool Finish(bool done) {
    batch_.Counters->VectorSteps += static_cast<std::uint64_t>(_mm512_reduce_add_epi64(steps_));
    return done;
  }

  void EndBlock(Hot &h, Cold &c, const Snapshot &start) {
    // Steps of each lane in the block, without the marks of repetitions.
    // (an idle lane may keep the marks of its last pixel: they cancel out).
    const __m512i taken = _mm512_and_si512(_mm512_sub_epi64(h.N, start.N), k_.StepBits);
    steps_ = _mm512_add_epi64(steps_, taken);
    const __mmask8 flagged = _mm512_cmplt_epu64_mask(h.Unsure, k_.TinyBits);
    if (batch_.Counters->Audit) [[unlikely]]
      Audit(h, c, start, taken, flagged);
    if (flagged != 0) [[unlikely]] {
      Redo(h, c, start, flagged);
      batch_.Counters->RedoneBlocks += static_cast<unsigned>(__builtin_popcount(flagged));
    }
    // N is the count once the lane stopped or reached M + 1 (or passed it: the
    // steps after M + 1 do not count), and beyond M + 1 where an unflagged block
    // repeated a state: count M + 1. A redo has replaced N of the flagged lanes.
    const auto done = static_cast<__mmask8>(c.Live & (~h.Active | _mm512_cmpge_epi64_mask(h.N, k_.Cap)));
    if (done != 0) {
      Retire(h, c, done);
      Refill(h, c, done);
    }
    // Cycle detection (Brent's scheme with a slower growth): save the state when N
    // passes NextSave; the gap to the next save is a block, or N / 8 in whole
    // blocks once that is more. A cycle of length L is found once a gap reaches L.
    // Early lanes are thus saved after every block, which RunBlock's extra states
    // continue; any saved state is one the orbit passed, so any schedule is exact.
    const __mmask8 save = h.Active & _mm512_cmpge_epi64_mask(h.N, c.NextSave);
    const __m512i gap =
        _mm512_max_epi64(k_.BlockSteps, _mm512_andnot_si512(k_.BlockLow, _mm512_srli_epi64(h.N, 3)));
    const __m512i next = _mm512_add_epi64(h.N, gap);
    c.SavedX = _mm512_mask_mov_pd(c.SavedX, save, h.X);
    c.SavedY = _mm512_mask_mov_pd(c.SavedY, save, h.Y);
    c.NextSave = _mm512_mask_mov_epi64(c.NextSave, save, next);
  }

  // Checks the block of every lane that took steps unflagged (RowStats::Audit).
  void Audit(const Hot &h, const Cold &c, const Snapshot &start, __m512i taken, __mmask8 flagged) {
    alignas(64) std::int64_t steps[Lanes];
    _mm512_store_si512(steps, taken);
    alignas(64) double x[Lanes], y[Lanes], xx[Lanes], yy[Lanes], endX[Lanes], endY[Lanes], endXX[Lanes],
        endYY[Lanes], re[Lanes], im[Lanes];
    _mm512_store_pd(x, start.X);
    _mm512_store_pd(y, start.Y);
    _mm512_store_pd(xx, start.XX);
    _mm512_store_pd(yy, start.YY);
    _mm512_store_pd(endX, h.X);
    _mm512_store_pd(endY, h.Y);
    _mm512_store_pd(endXX, h.XX);
    _mm512_store_pd(endYY, h.YY);
    _mm512_store_pd(re, c.Re);
    _mm512_store_pd(im, c.Im);
    for (unsigned rest = c.Live & ~flagged & 0xFFu; rest != 0; rest &= rest - 1) {
      const int lane = __builtin_ctz(rest);
      if (steps[lane] == 0) continue;
      const bool escaped = (h.Active >> lane & 1) == 0;
      AuditLane({re[lane], im[lane], x[lane], y[lane], xx[lane], yy[lane], endX[lane], endY[lane],
                 endXX[lane], endYY[lane], static_cast<std::int32_t>(steps[lane]), escaped},
                *batch_.Counters);
    }
  }

  // The flagged lanes' block again, with the exact scalar steps from its start.
  // A lane that ends there is no longer active and its N is its count.
  void Redo(Hot &h, Cold &c, const Snapshot &start, __mmask8 flagged) {
    LaneSet set;
    _mm512_store_pd(set.X, start.X);
    _mm512_store_pd(set.Y, start.Y);
    _mm512_store_pd(set.XX, start.XX);
    _mm512_store_pd(set.YY, start.YY);
    _mm512_store_pd(set.Re, c.Re);
    _mm512_store_pd(set.Im, c.Im);
    _mm512_store_pd(set.SavedX, c.SavedX);
    _mm512_store_pd(set.SavedY, c.SavedY);
    _mm512_store_si512(set.N, start.N);
    _mm512_store_si512(set.NextSave, c.NextSave);
    const auto ended = static_cast<__mmask8>(RedoLanes(set, flagged, batch_.Cap, Block));
    h.X = _mm512_mask_load_pd(h.X, flagged, set.X);
    h.Y = _mm512_mask_load_pd(h.Y, flagged, set.Y);
    h.XX = _mm512_mask_load_pd(h.XX, flagged, set.XX);
    h.YY = _mm512_mask_load_pd(h.YY, flagged, set.YY);
    c.SavedX = _mm512_load_pd(set.SavedX);
    c.SavedY = _mm512_load_pd(set.SavedY);
    h.N = _mm512_mask_load_epi64(h.N, flagged, set.N);
    c.NextSave = _mm512_load_si512(set.NextSave);
    h.Active = static_cast<__mmask8>((h.Active & ~flagged) | (flagged & ~ended));
  }

  // Writes the counts of the finished lanes: N, at most M + 1.
  void Retire(const Hot &h, Cold &c, __mmask8 done) {
    const __m256i count = _mm512_cvtepi64_epi32(_mm512_min_epi64(h.N, k_.Cap));
    _mm512_mask_i64scatter_epi32(counts_, done, c.Column, count, 4);
    c.Live = static_cast<__mmask8>(c.Live & ~done);
  }

  // Gives the free lanes `free` the next pixels of the row, from the start state.
  void Refill(Hot &h, Cold &c, __mmask8 free) {
    h.Active = static_cast<__mmask8>(h.Active & ~free);
    const std::int32_t left = batch_.Count - next_;
    if (left <= 0) return;
    // The lowest `left` lanes of `free` when fewer pixels than lanes are left.
    unsigned lowest = free;
    if (left < Lanes) {
      lowest = 0;
      for (unsigned rest = free; rest != 0 && __builtin_popcount(lowest) < left; rest &= rest - 1)
        lowest |= rest & (0u - rest);
    }
    const auto take = static_cast<__mmask8>(lowest);
    c.Re = _mm512_mask_expandloadu_pd(c.Re, take, batch_.Re + next_);
    c.Im = _mm512_mask_expandloadu_pd(c.Im, take, batch_.Im + next_);
    c.Column = _mm512_mask_expandloadu_epi64(c.Column, take, batch_.Index + next_);
    h.X = _mm512_mask_mov_pd(h.X, take, k_.Zero);
    h.Y = _mm512_mask_mov_pd(h.Y, take, k_.Zero);
    h.XX = _mm512_mask_mov_pd(h.XX, take, k_.Zero);
    h.YY = _mm512_mask_mov_pd(h.YY, take, k_.Zero);
    c.SavedX = _mm512_mask_mov_pd(c.SavedX, take, k_.Zero);
    c.SavedY = _mm512_mask_mov_pd(c.SavedY, take, k_.Zero);
    h.N = _mm512_mask_mov_epi64(h.N, take, _mm512_setzero_si512());
    c.NextSave = _mm512_mask_mov_epi64(c.NextSave, take, k_.BlockSteps);
    c.Live = static_cast<__mmask8>(c.Live | take);
    h.Active = static_cast<__mmask8>(h.Active | take);
    next_ += __builtin_popcount(take);
  }

  const PixelBatch &batch_;
  std::int32_t *counts_;
  Constants k_;
  Hot hot_[2][Group]; // a block's start and end, in turns
  int current_ = 0;   // which of them the next block starts from
  Cold cold_[Group];
  std::int32_t next_ = 0;
  __m512i steps_ = _mm512_setzero_si512(); // steps the lanes took, summed in each lane
};

} // namespace

void RoundingsAvx512(const double *in, std::int32_t count, const Roundings &out) {
  Constants k;
  k.Cap = _mm512_setzero_si512();
  for (std::int32_t i = 0; i + Lanes <= count; i += Lanes) {
    const __m512d a = _mm512_loadu_pd(in + i);
    _mm512_storeu_pd(out.TiesEven + i, Round24(a, k));
    __mmask8 sure;
    _mm512_storeu_pd(out.TiesAway + i, Round24Away(a, k, 0xFF, sure));
    for (int lane = 0; lane < Lanes; ++lane)
      out.Midpoint[i + lane] = (sure >> lane & 1) == 0;
  }
}

bool CountsAvx512(const PixelBatch &batch, std::int32_t *counts) {
  RowRun run(batch, counts);
  return run.Run();
}

} // namespace vortelia::fast::detail

// The row kernel for AVX-512F: 16 single-precision lanes per vector, several
// vectors in flight. Compiled with -mavx512f for this file only; it includes no
// header with inline functions besides the intrinsics (see kernel_parts.h).
//
// Why single lanes give the reference's counts. The state x, y, xx, yy is
// single precision in the reference too; only its sums are extended. A lane
// performs
//   y' = fma(2x, y, Im c)                 one rounding of the exact sum, to single
//   x' = single((xx - yy) + Re c)         the sum in double, exact
//   xx' = x' x', yy' = y' y'              one rounding of the exact square, to single
//   escape when xx' + yy' > 4             the sum rounded to single; a sum rounding to 4 is flagged
// The proofs of each shortcut stand next to it; where a lane cannot prove its
// step, it is flagged and its block of steps is redone with ExactSteps.
//
// What a block assumes of the state it starts from, whoever produced it (a
// vector block, an exact redo, a fresh pixel, a state saved for cycle detection):
// - x, y, xx, yy are singles and xx, yy the single roundings of x^2, y^2: every
//   producer stores them so (a fresh pixel starts from zeros).
// - xx + yy <= 4, so |x|, |y| <= 2, and |Re c| <= 2 after the first step: a
//   lane is active only at its start or after a step whose escape test failed.
//   (At the start xx = yy = 0, and the first Re z sum is Re c itself.)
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

constexpr int Lanes = 16;
constexpr int Half = 8;        // lanes of a double vector
constexpr int Group = 3;       // independent vectors interleaved to hide the latency of a step
constexpr int Block = 16;      // steps between two looks at the lanes
constexpr int SaveEvery = 4;   // steps between the states compared with early in an orbit (see RunBlock)
constexpr int EarlyOrbit = 64; // steps before a block below which a lane takes those extra states
constexpr std::uint32_t Unmarked = 0x7FFFFFFF; // N without the mark of a repetition

// What a block of steps changes, kept in registers.
struct Hot {
  __m512 X, Y, XX, YY;
  __m512i N;            // steps done by the lane's pixel, the escaping step included; the
                        // sign bit marks a repetition of a saved state found in the block
  __m512i Unsure;       // unsigned minimum of bits(min(xx, yy)) - 1, or 0 after a sum
                        // rounding to 4; below bits(2^-27) - 1 flags the lane
  __m512i LeastProduct; // unsigned minimum of bits(single(xx yy)) - 1; below the
                        // lane's ProductFloor flags it (see ImSumsSure)
  __mmask16 Active;     // pixel still iterating
};

// What a block only reads, or what changes between blocks.
struct Cold {
  __m512d ReLow, ReHigh; // Re c of lanes 0-7 and 8-15
  __m512 Im;
  __m512i ProductFloor;          // bits(Q) - 1 for the lane's Im c (see ImSumsSure)
  __m512 SavedX, SavedY;         // state (x, y) saved for cycle detection
  __m512i NextSave;              // N from which the state is saved again
  __m512i ColumnLow, ColumnHigh; // the lanes' pixels
  __mmask16 Live;                // lane holds a pixel
};

struct Constants {
  __m512 Four = _mm512_set1_ps(4.0f);
  __m512 Zero = _mm512_setzero_ps();
  __m512i Magnitude = _mm512_set1_epi32(0x7FFFFFFF);
  __m512i One = _mm512_set1_epi32(1);
  __m512i AllOnes = _mm512_set1_epi32(-1);
  __m512i Mark = _mm512_set1_epi32(static_cast<std::int32_t>(0x80000000u));
  __m512i StepBits = _mm512_set1_epi32(static_cast<std::int32_t>(Unmarked));
  __m512i EarlySteps = _mm512_set1_epi32(EarlyOrbit);
  __m512i TinyBits = _mm512_set1_epi32(0x32000000 - 1); // bits(2^-27) - 1
  __m512i BlockSteps = _mm512_set1_epi32(Block);
  __m512i BlockLow = _mm512_set1_epi32(Block - 1);
  __m512i Cap;
};

// Single roundings of (xx - yy) + Re c for the 16 lanes. xx, yy, Re c are 0 or
// of magnitude at least 2^-27 (else flagged or not in a batch), so multiples of
// 2^-50, and |xx - yy + Re c| <= 4 + 2 after a step without escape: fewer than
// 53 bits, so the sum is exact in double as in extended, and the conversion is
// its one rounding to single (to nearest, ties to even; the sum is 0 or at least
// 2^-50, a normal single). At a pixel's first step xx = yy = 0 and the sum is
// Re c, a single.
inline __m512 RealSums(__m512 xx, __m512 yy, __m512d reLow, __m512d reHigh) {
  // The halves are converted from memory: a conversion from a register and the
  // extraction of the upper half would each take the shuffle port, the busiest.
  alignas(64) float squares[2 * Lanes];
  _mm512_store_ps(squares, xx);
  _mm512_store_ps(squares + Lanes, yy);
  __asm__("" : "+m"(squares));
  // xx + Re c first: yy comes last in a step (after the fma and its square).
  const __m512d low = _mm512_sub_pd(_mm512_add_pd(_mm512_cvtps_pd(_mm256_load_ps(squares)), reLow),
                                    _mm512_cvtps_pd(_mm256_load_ps(squares + Lanes)));
  const __m512d high = _mm512_sub_pd(_mm512_add_pd(_mm512_cvtps_pd(_mm256_load_ps(squares + Half)), reHigh),
                                     _mm512_cvtps_pd(_mm256_load_ps(squares + Lanes + Half)));
  return _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(_mm512_cvtpd_ps(low))),
                                             _mm256_castps_pd(_mm512_cvtpd_ps(high)), 1));
}

// The Im z sum: fma(2x, y, Im c) is the reference's value when the least product
// single(xx yy) of the block's states is not below the lane's floor Q (see
// kernel_parts.h): one multiply and no mask per step. These are the lanes of
// `among` whose least bits(q) - 1 is not below bits(Q) - 1, their ProductFloor.
inline __mmask16 ImSumsSure(__m512i leastProduct, __m512i productFloor, __mmask16 among) {
  return _mm512_mask_cmpge_epu32_mask(among, leastProduct, productFloor);
}

// bits(Q) - 1 of each lane for Q = 2^(2e - 31), e the exponent of Im c, from a
// batch's Im c (0, or 2^-37 .. 2): a normal single. For Im c = 0 the sum 2xy + 0
// is always exact, and 0 is below no product.
inline __m512i ProductFloors(__m512 im, const Constants &k) {
  const __m512i magnitude = _mm512_and_si512(_mm512_castps_si512(im), k.Magnitude);
  const __m512i exponent = _mm512_srli_epi32(magnitude, 23); // e + 127
  const __m512i floor = _mm512_sub_epi32(
      _mm512_slli_epi32(_mm512_sub_epi32(_mm512_add_epi32(exponent, exponent), _mm512_set1_epi32(158)), 23),
      k.One);
  return _mm512_maskz_mov_epi32(_mm512_test_epi32_mask(magnitude, magnitude), floor);
}

// The product watched for the Im z sum of the next step, bits(single(xx yy)) - 1.
inline __m512i ProductBits(__m512 xx, __m512 yy, const Constants &k) {
  return _mm512_sub_epi32(_mm512_castps_si512(_mm512_mul_ps(xx, yy)), k.One);
}

template <bool CompareSaved>
inline void Step(Hot &v, const Cold &c, const Constants &k, __m512 savedX, __m512 savedY) {
  const __mmask16 active = v.Active;
  // One rounding of the exact 2xy + Im c (fma), equal to the reference's where sure.
  // The fma rounds subnormal results as a single-precision store does. x (2y) is
  // the same exact product as (2x) y, and y is ready long before x, which ends
  // the longer chain.
  const __m512 twoY = _mm512_add_ps(v.Y, v.Y);
  const __m512 y = _mm512_fmadd_ps(v.X, twoY, c.Im);
  const __m512 x = RealSums(v.XX, v.YY, c.ReLow, c.ReHigh);
  // Products of singles rounded once to single, as the reference's stores round
  // its exact extended products (tiny ones included).
  const __m512 xx = _mm512_mul_ps(x, x);
  const __m512 yy = _mm512_mul_ps(y, y);
  // Unflagged squares are 0 or at least 2^-27, so xx + yy is exact in extended and
  // S > 4 is the reference's test. single(S) > 4 implies S > 4; S > 4 with
  // single(S) <= 4 leaves single(S) = 4, which is flagged. A square above 4
  // makes both sums exceed 4.
  const __m512 sum = _mm512_add_ps(xx, yy);
  v.N = _mm512_mask_add_epi32(v.N, active, v.N, k.One);
  v.Active = _mm512_mask_cmp_ps_mask(active, sum, k.Four, _CMP_LE_OQ);
  // bits(min) - 1, or 0 where the step is not proved. The minima take every lane,
  // without a mask (which would cost a copy of the register a step): a lane whose
  // pixel escaped in this block steps on with values that only grow, so that it
  // rarely lowers them, and then only costs a redo of its block; idle lanes hold
  // no pixel and are never redone (see EndBlock).
  const __mmask16 proved = _mm512_cmp_ps_mask(sum, k.Four, _CMP_NEQ_UQ);
  const __m512i smaller = _mm512_min_epu32(_mm512_castps_si512(xx), _mm512_castps_si512(yy));
  v.Unsure = _mm512_min_epu32(v.Unsure, _mm512_maskz_sub_epi32(proved, smaller, k.One));
  v.LeastProduct = _mm512_min_epu32(v.LeastProduct, ProductBits(xx, yy, k));
  // A repeated state (x, y) proves that the lane never escapes (see ExactSteps).
  // Comparing at every other step only delays that proof, by at most a cycle.
  // It is marked in N, which keeps the mask registers free for the active lanes.
  if constexpr (CompareSaved) {
    const __mmask16 repeated = _mm512_mask_cmp_ps_mask(_mm512_mask_cmp_ps_mask(active, x, savedX, _CMP_EQ_OQ),
                                                       y, savedY, _CMP_EQ_OQ);
    v.N = _mm512_mask_or_epi32(v.N, repeated, v.N, k.Mark);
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
template <int Vectors> inline void RunBlock(const Hot *from, Hot *to, const Cold *cold, const Constants &k) {
  static_assert(Block % SaveEvery == 0);
  Hot v[Vectors];
  __m512 savedX[Vectors], savedY[Vectors];
  __mmask16 early[Vectors];
#pragma GCC unroll 8
  for (int g = 0; g < Vectors; ++g) {
    v[g] = from[g];
    const __m512i smaller = _mm512_min_epu32(_mm512_castps_si512(v[g].XX), _mm512_castps_si512(v[g].YY));
    v[g].Unsure = _mm512_mask_sub_epi32(k.AllOnes, v[g].Active, smaller, k.One);
    v[g].LeastProduct = _mm512_mask_mov_epi32(k.AllOnes, v[g].Active, ProductBits(v[g].XX, v[g].YY, k));
    savedX[g] = cold[g].SavedX;
    savedY[g] = cold[g].SavedY;
    early[g] = _mm512_cmplt_epi32_mask(v[g].N, k.EarlySteps);
  }
  // Steps in pairs, the second of each comparing with the saved states.
  static_assert(Block % 2 == 0 && SaveEvery % 2 == 0);
#pragma GCC unroll 16
  for (int s = 0; s < Block; s += 2) {
#pragma GCC unroll 8
    for (int g = 0; g < Vectors; ++g)
      Step<false>(v[g], cold[g], k, savedX[g], savedY[g]);
#pragma GCC unroll 8
    for (int g = 0; g < Vectors; ++g)
      Step<true>(v[g], cold[g], k, savedX[g], savedY[g]);
    if ((s + 2) % SaveEvery == 0 && s + 2 < Block) {
#pragma GCC unroll 8
      for (int g = 0; g < Vectors; ++g) {
        savedX[g] = _mm512_mask_mov_ps(savedX[g], early[g], v[g].X);
        savedY[g] = _mm512_mask_mov_ps(savedY[g], early[g], v[g].Y);
      }
    }
  }
#pragma GCC unroll 8
  for (int g = 0; g < Vectors; ++g) {
    to[g].X = v[g].X;
    to[g].Y = v[g].Y;
    to[g].XX = v[g].XX;
    to[g].YY = v[g].YY;
    to[g].N = v[g].N;
    to[g].Unsure = v[g].Unsure;
    to[g].LeastProduct = v[g].LeastProduct;
    to[g].Active = v[g].Active;
  }
}

// The state at the start of a block, for redoing it.
using Snapshot = Hot;

class RowRun {
public:
  RowRun(const PixelBatch &batch, std::int32_t *counts) : batch_(batch), counts_(counts) {
    k_.Cap = _mm512_set1_epi32(batch.Cap);
    for (int g = 0; g < Group; ++g) {
      Hot &h = hot_[0][g];
      Cold &c = cold_[g];
      h.X = h.Y = h.XX = h.YY = c.Im = c.SavedX = c.SavedY = k_.Zero;
      c.ReLow = c.ReHigh = _mm512_setzero_pd();
      h.N = c.ColumnLow = c.ColumnHigh = c.ProductFloor = _mm512_setzero_si512();
      c.NextSave = k_.BlockSteps;
      h.Active = c.Live = 0;
      Refill(h, c, 0xFFFF);
    }
  }

  bool Run() {
    std::int32_t blocks = 0;
    for (;;) {
      bool live = false;
      for (int g = 0; g < vectors_; ++g)
        live = live || cold_[g].Live != 0;
      if (!live) return Finish(true);
      if ((++blocks & 63) == 0 && batch_.ShouldStop != nullptr && batch_.ShouldStop(batch_.StopContext))
        return Finish(false);

      const Hot *start = hot_[current_];
      Hot *end = hot_[1 - current_];
      if (next_ >= batch_.Count && vectors_ > 1) Compact();
      static_assert(Group == 3);
      switch (vectors_) {
      case 1: RunBlock<1>(start, end, cold_, k_); break;
      case 2: RunBlock<2>(start, end, cold_, k_); break;
      default: RunBlock<Group>(start, end, cold_, k_); break;
      }
      for (int g = 0; g < vectors_; ++g)
        EndBlock(end[g], cold_[g], start[g]);
      current_ = 1 - current_;
    }
  }

private:
  // Once the batch has no pixels left, its last long orbits would keep every
  // vector stepping for a few live lanes: they are gathered into as few vectors
  // as they fill, and only those step on. Lanes move with their whole state.
  void Compact() {
    Hot *hot = hot_[current_];
    int live = 0;
    for (int g = 0; g < vectors_; ++g)
      live += __builtin_popcount(cold_[g].Live);
    const int needed = (live + Lanes - 1) / Lanes;
    if (needed >= vectors_) return;
    // Each field's live lanes, packed in order; the double and 64-bit fields
    // in halves of 8, whose lanes come in the same order.
    alignas(64) float x[Group * Lanes], y[Group * Lanes], xx[Group * Lanes], yy[Group * Lanes],
        im[Group * Lanes], savedX[Group * Lanes], savedY[Group * Lanes];
    alignas(64) std::int32_t n[Group * Lanes], nextSave[Group * Lanes], floors[Group * Lanes],
        active[Group * Lanes];
    alignas(64) double re[Group * Lanes];
    alignas(64) std::int64_t column[Group * Lanes];
    int count = 0;
    for (int g = 0; g < vectors_; ++g) {
      const __mmask16 from = cold_[g].Live;
      const auto low = static_cast<__mmask8>(from);
      const auto high = static_cast<__mmask8>(from >> Half);
      _mm512_mask_compressstoreu_ps(x + count, from, hot[g].X);
      _mm512_mask_compressstoreu_ps(y + count, from, hot[g].Y);
      _mm512_mask_compressstoreu_ps(xx + count, from, hot[g].XX);
      _mm512_mask_compressstoreu_ps(yy + count, from, hot[g].YY);
      _mm512_mask_compressstoreu_ps(im + count, from, cold_[g].Im);
      _mm512_mask_compressstoreu_ps(savedX + count, from, cold_[g].SavedX);
      _mm512_mask_compressstoreu_ps(savedY + count, from, cold_[g].SavedY);
      _mm512_mask_compressstoreu_epi32(n + count, from, hot[g].N);
      _mm512_mask_compressstoreu_epi32(nextSave + count, from, cold_[g].NextSave);
      _mm512_mask_compressstoreu_epi32(floors + count, from, cold_[g].ProductFloor);
      _mm512_mask_compressstoreu_epi32(active + count, from,
                                       _mm512_maskz_mov_epi32(hot[g].Active, k_.AllOnes));
      _mm512_mask_compressstoreu_pd(re + count, low, cold_[g].ReLow);
      _mm512_mask_compressstoreu_pd(re + count + __builtin_popcount(low), high, cold_[g].ReHigh);
      _mm512_mask_compressstoreu_epi64(column + count, low, cold_[g].ColumnLow);
      _mm512_mask_compressstoreu_epi64(column + count + __builtin_popcount(low), high, cold_[g].ColumnHigh);
      count += __builtin_popcount(from);
    }
    for (int g = 0; g < vectors_; ++g) {
      const int first = g * Lanes;
      const int taken = g < needed ? (count - first < Lanes ? count - first : Lanes) : 0;
      const auto into = static_cast<__mmask16>((1u << taken) - 1);
      const auto low = static_cast<__mmask8>(into);
      const auto high = static_cast<__mmask8>(into >> Half);
      hot[g].X = _mm512_maskz_loadu_ps(into, x + first);
      hot[g].Y = _mm512_maskz_loadu_ps(into, y + first);
      hot[g].XX = _mm512_maskz_loadu_ps(into, xx + first);
      hot[g].YY = _mm512_maskz_loadu_ps(into, yy + first);
      hot[g].N = _mm512_maskz_loadu_epi32(into, n + first);
      hot[g].Active =
          _mm512_mask_test_epi32_mask(into, _mm512_maskz_loadu_epi32(into, active + first), k_.AllOnes);
      cold_[g].Im = _mm512_maskz_loadu_ps(into, im + first);
      cold_[g].SavedX = _mm512_maskz_loadu_ps(into, savedX + first);
      cold_[g].SavedY = _mm512_maskz_loadu_ps(into, savedY + first);
      cold_[g].NextSave = _mm512_maskz_loadu_epi32(into, nextSave + first);
      cold_[g].ProductFloor = _mm512_maskz_loadu_epi32(into, floors + first);
      cold_[g].ReLow = _mm512_maskz_loadu_pd(low, re + first);
      cold_[g].ReHigh = _mm512_maskz_loadu_pd(high, re + first + Half);
      cold_[g].ColumnLow = _mm512_maskz_loadu_epi64(low, column + first);
      cold_[g].ColumnHigh = _mm512_maskz_loadu_epi64(high, column + first + Half);
      cold_[g].Live = into;
    }
    vectors_ = needed;
  }

  bool Finish(bool done) {
    batch_.Counters->VectorSteps += static_cast<std::uint64_t>(_mm512_reduce_add_epi64(steps_));
    return done;
  }

  void EndBlock(Hot &h, Cold &c, const Snapshot &start) {
    // Steps of each lane in the block, without the mark of a repetition
    // (an idle lane may keep the mark of its last pixel: it cancels out).
    const __m512i taken = _mm512_and_si512(_mm512_sub_epi32(h.N, start.N), k_.StepBits);
    steps_ = _mm512_add_epi64(steps_,
                              _mm512_add_epi64(_mm512_cvtepi32_epi64(_mm512_castsi512_si256(taken)),
                                               _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(taken, 1))));
    const __mmask16 flagged =
        static_cast<__mmask16>(c.Live & (_mm512_cmplt_epu32_mask(h.Unsure, k_.TinyBits) |
                                         ~ImSumsSure(h.LeastProduct, c.ProductFloor, 0xFFFF)));
    if (batch_.Counters->Audit) [[unlikely]]
      Audit(h, c, start, taken, flagged);
    if (flagged != 0) [[unlikely]] {
      Redo(h, c, start, flagged);
      batch_.Counters->RedoneBlocks += static_cast<unsigned>(__builtin_popcount(flagged));
    }
    // N is the count once the lane stopped or reached M + 1 (or passed it: the
    // steps after M + 1 do not count), and beyond M + 1, unsigned, where an
    // unflagged block repeated a state: count M + 1. A redo has replaced N of the
    // flagged lanes.
    const auto done = static_cast<__mmask16>(c.Live & (~h.Active | _mm512_cmpge_epu32_mask(h.N, k_.Cap)));
    if (done != 0) {
      Retire(h, c, done);
      Refill(h, c, done);
    }
    // Cycle detection (Brent's scheme with a slower growth): save the state when N
    // passes NextSave; the gap to the next save is a block, or N / 8 in whole
    // blocks once that is more. A cycle of length L is found once a gap reaches L.
    // Early lanes are thus saved after every block, which RunBlock's extra states
    // continue; any saved state is one the orbit passed, so any schedule is exact.
    const __mmask16 save = h.Active & _mm512_cmpge_epi32_mask(h.N, c.NextSave);
    const __m512i gap =
        _mm512_max_epi32(k_.BlockSteps, _mm512_andnot_si512(k_.BlockLow, _mm512_srli_epi32(h.N, 3)));
    const __m512i next = _mm512_add_epi32(h.N, gap);
    c.SavedX = _mm512_mask_mov_ps(c.SavedX, save, h.X);
    c.SavedY = _mm512_mask_mov_ps(c.SavedY, save, h.Y);
    c.NextSave = _mm512_mask_mov_epi32(c.NextSave, save, next);
  }

  // The state of `h` and the point of `c`, lane by lane.
  static void StoreLanes(LaneSet &set, const Hot &h, const Cold &c) {
    _mm512_store_ps(set.X, h.X);
    _mm512_store_ps(set.Y, h.Y);
    _mm512_store_ps(set.XX, h.XX);
    _mm512_store_ps(set.YY, h.YY);
    _mm512_store_pd(set.Re, c.ReLow);
    _mm512_store_pd(set.Re + Half, c.ReHigh);
    _mm512_store_ps(set.Im, c.Im);
  }

  // Checks the block of every lane that took steps unflagged (RowStats::Audit).
  void Audit(const Hot &h, const Cold &c, const Snapshot &start, __m512i taken, __mmask16 flagged) {
    LaneSet from, to; // the block's start and end
    alignas(64) std::int32_t steps[Lanes];
    _mm512_store_si512(steps, taken);
    StoreLanes(from, start, c);
    StoreLanes(to, h, c);
    for (unsigned rest = c.Live & ~flagged & 0xFFFFu; rest != 0; rest &= rest - 1) {
      const int lane = __builtin_ctz(rest);
      if (steps[lane] == 0) continue;
      const bool escaped = (h.Active >> lane & 1) == 0;
      AuditLane({from.Re[lane], from.Im[lane], from.X[lane], from.Y[lane], from.XX[lane], from.YY[lane],
                 to.X[lane], to.Y[lane], to.XX[lane], to.YY[lane], steps[lane], escaped},
                *batch_.Counters);
    }
  }

  // The flagged lanes' block again, with the exact scalar steps from its start.
  // A lane that ends there is no longer active and its N is its count.
  void Redo(Hot &h, Cold &c, const Snapshot &start, __mmask16 flagged) {
    LaneSet set;
    StoreLanes(set, start, c);
    _mm512_store_ps(set.SavedX, c.SavedX);
    _mm512_store_ps(set.SavedY, c.SavedY);
    _mm512_store_si512(set.N, start.N);
    _mm512_store_si512(set.NextSave, c.NextSave);
    const auto ended = static_cast<__mmask16>(RedoLanes(set, flagged, batch_.Cap, Block));
    h.X = _mm512_mask_load_ps(h.X, flagged, set.X);
    h.Y = _mm512_mask_load_ps(h.Y, flagged, set.Y);
    h.XX = _mm512_mask_load_ps(h.XX, flagged, set.XX);
    h.YY = _mm512_mask_load_ps(h.YY, flagged, set.YY);
    c.SavedX = _mm512_load_ps(set.SavedX);
    c.SavedY = _mm512_load_ps(set.SavedY);
    h.N = _mm512_mask_load_epi32(h.N, flagged, set.N);
    c.NextSave = _mm512_load_si512(set.NextSave);
    h.Active = static_cast<__mmask16>((h.Active & ~flagged) | (flagged & ~ended));
  }

  // Writes the counts of the finished lanes: N, at most M + 1 (unsigned).
  void Retire(const Hot &h, Cold &c, __mmask16 done) {
    const __m512i count = _mm512_min_epu32(h.N, k_.Cap);
    _mm512_mask_i64scatter_epi32(counts_, static_cast<__mmask8>(done), c.ColumnLow,
                                 _mm512_castsi512_si256(count), 4);
    _mm512_mask_i64scatter_epi32(counts_, static_cast<__mmask8>(done >> Half), c.ColumnHigh,
                                 _mm512_extracti64x4_epi64(count, 1), 4);
    c.Live = static_cast<__mmask16>(c.Live & ~done);
  }

  // Gives the free lanes `free` the next pixels of the row, from the start state.
  void Refill(Hot &h, Cold &c, __mmask16 free) {
    h.Active = static_cast<__mmask16>(h.Active & ~free);
    const std::int32_t left = batch_.Count - next_;
    if (left <= 0) return;
    // The lowest `left` lanes of `free` when fewer pixels than lanes are left.
    unsigned lowest = free;
    if (left < Lanes) {
      lowest = 0;
      for (unsigned rest = free; rest != 0 && __builtin_popcount(lowest) < left; rest &= rest - 1)
        lowest |= rest & (0u - rest);
    }
    const auto take = static_cast<__mmask16>(lowest);
    const auto takeLow = static_cast<__mmask8>(take);
    const auto takeHigh = static_cast<__mmask8>(take >> Half);
    const std::int32_t high = next_ + __builtin_popcount(takeLow);
    c.ReLow = _mm512_mask_expandloadu_pd(c.ReLow, takeLow, batch_.Re + next_);
    c.ReHigh = _mm512_mask_expandloadu_pd(c.ReHigh, takeHigh, batch_.Re + high);
    const __m512d imLow = _mm512_maskz_expandloadu_pd(takeLow, batch_.Im + next_);
    const __m512d imHigh = _mm512_maskz_expandloadu_pd(takeHigh, batch_.Im + high);
    const __m512 im =
        _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(_mm512_cvtpd_ps(imLow))),
                                            _mm256_castps_pd(_mm512_cvtpd_ps(imHigh)), 1));
    c.Im = _mm512_mask_mov_ps(c.Im, take, im);
    c.ProductFloor = _mm512_mask_mov_epi32(c.ProductFloor, take, ProductFloors(im, k_));
    c.ColumnLow = _mm512_mask_expandloadu_epi64(c.ColumnLow, takeLow, batch_.Index + next_);
    c.ColumnHigh = _mm512_mask_expandloadu_epi64(c.ColumnHigh, takeHigh, batch_.Index + high);
    h.X = _mm512_mask_mov_ps(h.X, take, k_.Zero);
    h.Y = _mm512_mask_mov_ps(h.Y, take, k_.Zero);
    h.XX = _mm512_mask_mov_ps(h.XX, take, k_.Zero);
    h.YY = _mm512_mask_mov_ps(h.YY, take, k_.Zero);
    c.SavedX = _mm512_mask_mov_ps(c.SavedX, take, k_.Zero);
    c.SavedY = _mm512_mask_mov_ps(c.SavedY, take, k_.Zero);
    h.N = _mm512_mask_mov_epi32(h.N, take, _mm512_setzero_si512());
    c.NextSave = _mm512_mask_mov_epi32(c.NextSave, take, k_.BlockSteps);
    c.Live = static_cast<__mmask16>(c.Live | take);
    h.Active = static_cast<__mmask16>(h.Active | take);
    next_ += __builtin_popcount(take);
  }

  const PixelBatch &batch_;
  std::int32_t *counts_;
  Constants k_;
  Hot hot_[2][Group];   // a block's start and end, in turns
  int current_ = 0;     // which of them the next block starts from
  int vectors_ = Group; // vectors that step: fewer once Compact gathered the last lanes
  Cold cold_[Group];
  std::int32_t next_ = 0;
  __m512i steps_ = _mm512_setzero_si512(); // steps the lanes took, summed in eight
};

} // namespace

void ImSumsAvx512(std::int32_t count, const ImSums &io) {
  Constants k;
  k.Cap = _mm512_setzero_si512();
  for (std::int32_t i = 0; i + Lanes <= count; i += Lanes) {
    const __m512 x = _mm512_loadu_ps(io.X + i);
    const __m512 y = _mm512_loadu_ps(io.Y + i);
    const __m512 im = _mm512_loadu_ps(io.Im + i);
    _mm512_storeu_ps(io.Sum + i, _mm512_fmadd_ps(x, _mm512_add_ps(y, y), im));
    // An Im c that no batch holds, in 0 .. 2^-37, is flagged.
    const __mmask16 outside = _mm512_mask_cmplt_epu32_mask(
        _mm512_test_epi32_mask(_mm512_castps_si512(im), k.Magnitude),
        _mm512_and_si512(_mm512_castps_si512(im), k.Magnitude), _mm512_set1_epi32(0x2D000000));
    const __mmask16 sure = static_cast<__mmask16>(
        ImSumsSure(ProductBits(_mm512_mul_ps(x, x), _mm512_mul_ps(y, y), k), ProductFloors(im, k), 0xFFFF) &
        ~outside);
    for (int lane = 0; lane < Lanes; ++lane)
      io.Unsure[i + lane] = (sure >> lane & 1) == 0;
  }
}

bool CountsAvx512(const PixelBatch &batch, std::int32_t *counts) {
  RowRun run(batch, counts);
  return run.Run();
}

} // namespace vortelia::fast::detail

// The row kernel for AVX2 with FMA: 8 single-precision lanes per vector, several
// vectors in flight. Compiled with -mavx2 -mfma for this file only; it includes
// no header with inline functions besides the intrinsics (see kernel_parts.h).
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
// What a block assumes of the state it starts from (as the AVX-512 kernel does):
// - x, y, xx, yy are singles, xx and yy the single roundings of x^2 and y^2.
// - xx + yy <= 4, so |x|, |y| <= 2; and |Re c| <= 2, as a lane holds a pixel
//   only after a first step that did not escape (see Prepare).
// - xx and yy are 0 or at least 2^-27: tested at every block's start, whoever
//   produced the state, as an exact redo may end on any square.
// - Re c and Im c are 0 or in the ranges of PixelBatch: checked when the batch is made.
// - SavedX, SavedY is a state the orbit went through.

#include <immintrin.h>

#include <cstdint>

#include "engine/fast/kernel_parts.h"

namespace vortelia::fast::detail {

namespace {

constexpr int Lanes = 8;
constexpr int Group = 4;  // independent vectors interleaved to hide the latency of a step
constexpr int Block = 12; // steps between two looks at the lanes

struct Vectors {
  __m256 X, Y, XX, YY, Im;
  __m256d ReLow, ReHigh; // Re c of lanes 0-3 and 4-7
  __m256 SavedX, SavedY;
  __m256i N, NextSave;
  __m256i Active;      // all ones in a lane whose pixel is still iterating
  __m256i LeastSquare; // the least of bits(xx) - 1, bits(yy) - 1 over the block, unsigned; 0 after a sum of 4
  __m256i LeastProduct; // the least of bits(single(xx yy)) over the block, unsigned
  __m256i ProductFloor; // bits(Q) for the lane's Im c (see ProductFloor)
  __m256i Cycle;        // nonzero in a lane whose state repeated a saved one in this block
};

struct Constants {
  __m256i FourBits = _mm256_set1_epi32(0x40800000); // bits(4)
  __m256i AboveFour = _mm256_set1_epi32(0x40800001);
  __m256i MinusOne = _mm256_set1_epi32(-1);
  __m256i SquareFloor = _mm256_set1_epi32(0x32000000 - 1); // bits(2^-27) - 1
  __m256i TopBit = _mm256_set1_epi32(static_cast<std::int32_t>(0x80000000u));
  __m256i CapLess1;
  __m256i Cap;
};

// What a block must know of every state (x, y, xx, yy) it steps from, kept as
// running minima so that a step spends no instruction on masks or flags:
//
// - Re z: xx and yy must be 0 or at least 2^-27, for the sum in RealSums to be
//   exact. The squares are not negative, so their bits order as they do; bits - 1
//   puts 0 above every other square, and the least of bits - 1 over the block,
//   unsigned, is below bits(2^-27) - 1 exactly when some square was tiny.
//
// - Im z: fma(2x, y, Im c) is the reference's value when the least product
//   single(xx yy) of the block's states is not below the lane's floor Q (see
//   kernel_parts.h). A product of 0 (x or y exactly 0, which is rare) is below
//   every floor but that of Im c = 0: a redo, never a wrong count.
//
// - The escape test: a sum that rounded to 4 (all ones in `four`) sets LeastSquare
//   to 0, which flags the lane as a tiny square would.
//
// Lanes whose pixel has escaped step on with values that only grow: their squares
// and products stay large, so they rarely set anything here, and what they set
// costs a redo of the block, never a wrong count.
inline void WatchSquares(Vectors &v, __m256 xx, __m256 yy, __m256i four, const Constants &k) {
  const __m256i smaller = _mm256_min_epu32(_mm256_castps_si256(xx), _mm256_castps_si256(yy));
  v.LeastSquare =
      _mm256_min_epu32(v.LeastSquare, _mm256_andnot_si256(four, _mm256_add_epi32(smaller, k.MinusOne)));
  const __m256i product = _mm256_castps_si256(_mm256_mul_ps(xx, yy));
  v.LeastProduct = _mm256_min_epu32(v.LeastProduct, product);
}

// All ones where a is below b, both unsigned.
inline __m256i Below(__m256i a, __m256i b, const Constants &k) {
  return _mm256_cmpgt_epi32(_mm256_xor_si256(b, k.TopBit), _mm256_xor_si256(a, k.TopBit));
}

// bits(Q) for Q = 2^(2e - 31), e the exponent of Im c (see WatchSquares), from
// bits(|Im c|) of a batch's Im c (0, or 2^-37 .. 2): a normal single. For Im c = 0
// the sum 2xy + 0 is always exact, and 0 is below no product. The magnitude's
// bits are Im c's with the sign bit cleared, so that -0 gives 0 as +0 does: a
// comparison with 0 keeps -0 as it is, and its bits would give a floor above
// every product.
std::int32_t ProductFloor(std::uint32_t imBits) {
  if (imBits == 0) return 0;
  const auto exponent = static_cast<std::int32_t>(imBits >> 23); // e + 127
  return (2 * exponent - 158) << 23;                             // (2e - 31) + 127
}

// The flags of a block: a lane that could not prove one of its steps.
inline __m256i BlockFlags(const Vectors &v, const Constants &k) {
  return _mm256_or_si256(Below(v.LeastSquare, k.SquareFloor, k), Below(v.LeastProduct, v.ProductFloor, k));
}

// Single roundings of (xx - yy) + Re c for the 8 lanes. xx, yy, Re c are 0 or of
// magnitude at least 2^-27 (else flagged or not in a batch), so multiples of
// 2^-50, and |xx - yy + Re c| <= 4 + 2: fewer than 53 bits, so the sum is exact
// in double as in extended, and the conversion is its one rounding to single
// (to nearest, ties to even; the sum is 0 or at least 2^-50, a normal single).
inline __m256 RealSums(const Vectors &v) {
  // Each half converted straight from memory: no shuffle to split the vectors.
  const auto *xx = reinterpret_cast<const float *>(&v.XX);
  const auto *yy = reinterpret_cast<const float *>(&v.YY);
  // xx + Re c first: yy comes last in a step (after the fma and its square).
  const __m256d low = _mm256_sub_pd(_mm256_add_pd(_mm256_cvtps_pd(_mm_load_ps(xx)), v.ReLow),
                                    _mm256_cvtps_pd(_mm_load_ps(yy)));
  const __m256d high = _mm256_sub_pd(_mm256_add_pd(_mm256_cvtps_pd(_mm_load_ps(xx + 4)), v.ReHigh),
                                     _mm256_cvtps_pd(_mm_load_ps(yy + 4)));
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(low)), _mm256_cvtpd_ps(high), 1);
}

template <bool CompareSaved> inline void Step(Vectors &v, const Constants &k) {
  const __m256i active = v.Active;
  // One rounding of the exact 2xy + Im c (fma), equal to the reference's unless
  // the state's squares are flagged (WatchSquares). The fma rounds subnormal
  // results as a single-precision store does. x (2y) is the same exact product
  // as (2x) y, and y is ready long before x, which ends the longer chain.
  const __m256 twoY = _mm256_add_ps(v.Y, v.Y);
  const __m256 y = _mm256_fmadd_ps(v.X, twoY, v.Im);
  const __m256 x = RealSums(v);
  // Products of singles rounded once to single, as the reference's stores round
  // its exact extended products (tiny ones included).
  const __m256 xx = _mm256_mul_ps(x, x);
  const __m256 yy = _mm256_mul_ps(y, y);
  // Unflagged squares are 0 or at least 2^-27, so xx + yy is exact in extended and
  // S > 4 is the reference's test. single(S) > 4 implies S > 4; S > 4 with
  // single(S) <= 4 leaves single(S) = 4, which is flagged. A square above 4
  // makes both sums exceed 4. An active lane's sum is not negative, nor NaN, so
  // its bits order as its value does.
  const __m256i sum = _mm256_castps_si256(_mm256_add_ps(xx, yy));
  v.N = _mm256_sub_epi32(v.N, active);
  v.Active = _mm256_and_si256(active, _mm256_cmpgt_epi32(k.AboveFour, sum));
  WatchSquares(v, xx, yy, _mm256_cmpeq_epi32(sum, k.FourBits), k);
  // A repeated state (x, y) proves that the lane never escapes (see ExactSteps).
  // Comparing at every other step only delays that proof, by at most a cycle;
  // comparing bits only misses a repetition that differs in the sign of a zero.
  // A lane that escaped may set it too; EndBlock takes it only from active lanes
  // (a repetition while active means a cycle of states that never escape).
  if constexpr (CompareSaved) {
    const __m256i cycle =
        _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_castps_si256(x), _mm256_castps_si256(v.SavedX)),
                         _mm256_cmpeq_epi32(_mm256_castps_si256(y), _mm256_castps_si256(v.SavedY)));
    v.Cycle = _mm256_or_si256(v.Cycle, cycle);
  }
  v.X = x;
  v.Y = y;
  v.XX = xx;
  v.YY = yy;
}

// One vector's lanes in memory, for the rare work done lane by lane.
struct LaneArrays {
  alignas(32) float X[Lanes], Y[Lanes], XX[Lanes], YY[Lanes], Im[Lanes], SavedX[Lanes], SavedY[Lanes];
  alignas(32) double Re[Lanes];
  alignas(32) std::int32_t ProductFloor[Lanes], N[Lanes], NextSave[Lanes], Active[Lanes];

  void Store(const Vectors &v) {
    _mm256_store_ps(X, v.X);
    _mm256_store_ps(Y, v.Y);
    _mm256_store_ps(XX, v.XX);
    _mm256_store_ps(YY, v.YY);
    _mm256_store_ps(Im, v.Im);
    _mm256_store_ps(SavedX, v.SavedX);
    _mm256_store_ps(SavedY, v.SavedY);
    _mm256_store_pd(Re, v.ReLow);
    _mm256_store_pd(Re + 4, v.ReHigh);
    _mm256_store_si256(reinterpret_cast<__m256i *>(ProductFloor), v.ProductFloor);
    _mm256_store_si256(reinterpret_cast<__m256i *>(N), v.N);
    _mm256_store_si256(reinterpret_cast<__m256i *>(NextSave), v.NextSave);
    _mm256_store_si256(reinterpret_cast<__m256i *>(Active), v.Active);
  }

  void Load(Vectors &v) const {
    v.X = _mm256_load_ps(X);
    v.Y = _mm256_load_ps(Y);
    v.XX = _mm256_load_ps(XX);
    v.YY = _mm256_load_ps(YY);
    v.Im = _mm256_load_ps(Im);
    v.SavedX = _mm256_load_ps(SavedX);
    v.SavedY = _mm256_load_ps(SavedY);
    v.ReLow = _mm256_load_pd(Re);
    v.ReHigh = _mm256_load_pd(Re + 4);
    v.ProductFloor = _mm256_load_si256(reinterpret_cast<const __m256i *>(ProductFloor));
    v.N = _mm256_load_si256(reinterpret_cast<const __m256i *>(N));
    v.NextSave = _mm256_load_si256(reinterpret_cast<const __m256i *>(NextSave));
    v.Active = _mm256_load_si256(reinterpret_cast<const __m256i *>(Active));
  }
};

struct Snapshot {
  __m256 X, Y, XX, YY;
  __m256i N, Active;
};

// Pixels after their first step, ready to enter lanes. They are prepared ahead,
// a few hundred at a time, so that a vector whose lanes finish takes its next
// pixels with a few vector loads and permutes, not lane by lane through memory.
struct Stage {
  static constexpr int Size = 256;
  // Re c and Im c are singles: at the first step x = Re c, y = Im c.
  alignas(32) float Re[Size + Lanes], Im[Size + Lanes], XX[Size + Lanes], YY[Size + Lanes];
  alignas(32) std::int32_t ProductFloor[Size + Lanes];
  std::int64_t Index[Size + Lanes];
  int Head = 0, Count = 0; // the prepared pixels not yet taken are Head .. Count - 1
};

// Ranks[m][l]: how many of the lanes below l are in the bit mask m, so that the
// lanes of m take consecutive pixels with one permute.
struct RankTable {
  std::uint8_t Ranks[1 << Lanes][Lanes];
};
constexpr RankTable MakeRanks() {
  RankTable table{};
  for (int mask = 0; mask < (1 << Lanes); ++mask)
    for (int lane = 0, rank = 0; lane < Lanes; ++lane) {
      table.Ranks[mask][lane] = static_cast<std::uint8_t>(rank);
      rank += mask >> lane & 1;
    }
  return table;
}
constexpr RankTable LaneRanks = MakeRanks();

// Compress[m]: the lanes whose bit is set in m, in order, then zeros, so that one
// permute gathers them at the front of a vector.
struct CompressTable {
  std::uint8_t Order[1 << Lanes][Lanes];
};
constexpr CompressTable MakeCompress() {
  CompressTable table{};
  for (int mask = 0; mask < (1 << Lanes); ++mask)
    for (int lane = 0, to = 0; lane < Lanes; ++lane)
      if ((mask >> lane & 1) != 0) table.Order[mask][to++] = static_cast<std::uint8_t>(lane);
  return table;
}
constexpr CompressTable Compress = MakeCompress();

// The same for four 64-bit lanes, as pairs of 32-bit lanes.
struct CompressPairsTable {
  std::int32_t Order[1 << 4][8];
};
constexpr CompressPairsTable MakeCompressPairs() {
  CompressPairsTable table{};
  for (int mask = 0; mask < 16; ++mask)
    for (int lane = 0, to = 0; lane < 4; ++lane)
      if ((mask >> lane & 1) != 0) {
        table.Order[mask][2 * to] = 2 * lane;
        table.Order[mask][2 * to + 1] = 2 * lane + 1;
        ++to;
      }
  return table;
}
constexpr CompressPairsTable CompressPairs = MakeCompressPairs();

// All ones in the lanes whose bit is set in `lanes`.
inline __m256i LaneMask(unsigned lanes) {
  const __m256i bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
  return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<std::int32_t>(lanes)), bits),
                            bits);
}

class RowRun {
public:
  RowRun(const PixelBatch &batch, std::int32_t *counts) : batch_(batch), counts_(counts) {
    k_.CapLess1 = _mm256_set1_epi32(batch.Cap - 1);
    k_.Cap = _mm256_set1_epi32(batch.Cap);
    // Hides the constants' values from the optimiser, which otherwise rewrites
    // a compare against one into a minimum and a compare (GCC 12).
    __asm__("" : "+m"(k_));
    for (int g = 0; g < Group; ++g) {
      v_[g] = Vectors{};
      Refill(g, (1u << Lanes) - 1);
    }
  }

  bool Run() {
    std::int32_t blocks = 0;
    for (;;) {
      int live = 0;
      for (int g = 0; g < vectors_; ++g)
        live |= live_[g];
      if (live == 0) return Finish(true);
      if ((++blocks & 63) == 0 && batch_.ShouldStop != nullptr && batch_.ShouldStop(batch_.StopContext))
        return Finish(false);
      if (next_ >= batch_.Count && stage_.Head == stage_.Count && vectors_ > 1) Compact();

      Snapshot start[Group];
      for (int g = 0; g < vectors_; ++g) {
        Vectors &v = v_[g];
        start[g] = {v.X, v.Y, v.XX, v.YY, v.N, v.Active};
        // The first step starts from the block's state; whoever produced it (an
        // exact redo ends on any state the orbit reached), its squares are watched here.
        v.LeastSquare = v.LeastProduct = _mm256_set1_epi32(-1);
        WatchSquares(v, v.XX, v.YY, _mm256_setzero_si256(), k_);
        v.Cycle = _mm256_setzero_si256();
      }
      // Steps in pairs, the second of each comparing with the saved state.
      static_assert(Block % 2 == 0);
      for (int s = 0; s < Block; s += 2) {
        for (int g = 0; g < vectors_; ++g)
          Step<false>(v_[g], k_);
        for (int g = 0; g < vectors_; ++g)
          Step<true>(v_[g], k_);
      }
      for (int g = 0; g < vectors_; ++g)
        EndBlock(g, start[g]);
    }
  }

private:
  // Once the batch has no pixels left, its last long orbits would keep every
  // vector stepping for a few live lanes: they are gathered into as few vectors
  // as they fill, and only those step on. Lanes move with their whole state.
  void Compact() {
    int live = 0;
    for (int g = 0; g < vectors_; ++g)
      live += __builtin_popcount(static_cast<unsigned>(live_[g]));
    const int needed = (live + Lanes - 1) / Lanes;
    if (needed >= vectors_) return;
    LaneArrays from[Group];
    std::int64_t columns[Group][Lanes];
    int livePixels[Group];
    for (int g = 0; g < vectors_; ++g) {
      from[g].Store(v_[g]);
      livePixels[g] = live_[g];
      for (int lane = 0; lane < Lanes; ++lane)
        columns[g][lane] = column_[g][lane];
      live_[g] = 0;
    }
    LaneArrays gathered[Group]{}; // lanes left over stay idle: all zero, inactive
    int to = 0;
    for (int g = 0; g < vectors_; ++g)
      for (unsigned rest = static_cast<unsigned>(livePixels[g]); rest != 0; rest &= rest - 1, ++to) {
        const int lane = __builtin_ctz(rest);
        const LaneArrays &out = from[g];
        LaneArrays &into = gathered[to / Lanes];
        const int slot = to % Lanes;
        into.X[slot] = out.X[lane];
        into.Y[slot] = out.Y[lane];
        into.XX[slot] = out.XX[lane];
        into.YY[slot] = out.YY[lane];
        into.Im[slot] = out.Im[lane];
        into.SavedX[slot] = out.SavedX[lane];
        into.SavedY[slot] = out.SavedY[lane];
        into.Re[slot] = out.Re[lane];
        into.ProductFloor[slot] = out.ProductFloor[lane];
        into.N[slot] = out.N[lane];
        into.NextSave[slot] = out.NextSave[lane];
        into.Active[slot] = out.Active[lane];
        column_[to / Lanes][slot] = columns[g][lane];
        live_[to / Lanes] |= 1 << slot;
      }
    for (int g = 0; g < needed; ++g)
      gathered[g].Load(v_[g]);
    vectors_ = needed;
  }

  bool Finish(bool done) {
    alignas(32) std::int64_t steps[4];
    _mm256_store_si256(reinterpret_cast<__m256i *>(steps), steps_);
    batch_.Counters->VectorSteps += static_cast<std::uint64_t>(steps[0] + steps[1] + steps[2] + steps[3]);
    return done;
  }

  void EndBlock(int g, const Snapshot &start) {
    Vectors &v = v_[g];
    const __m256i flags = BlockFlags(v, k_);
    const int flagged = _mm256_movemask_ps(_mm256_castsi256_ps(flags)) & live_[g];
    if (batch_.Counters->Audit) [[unlikely]]
      Audit(g, start, flagged);
    const __m256i taken = _mm256_sub_epi32(v.N, start.N);
    steps_ =
        _mm256_add_epi64(steps_, _mm256_add_epi64(_mm256_cvtepi32_epi64(_mm256_castsi256_si128(taken)),
                                                  _mm256_cvtepi32_epi64(_mm256_extracti128_si256(taken, 1))));
    // A lane whose block went through unflagged and repeated a state: count M + 1.
    const __m256i cycled = _mm256_and_si256(v.Active, _mm256_andnot_si256(flags, v.Cycle));
    v.N = _mm256_blendv_epi8(v.N, k_.Cap, cycled);
    v.Active = _mm256_andnot_si256(cycled, v.Active);
    int active = _mm256_movemask_ps(_mm256_castsi256_ps(v.Active));
    if (flagged != 0) [[unlikely]] {
      LaneArrays lanes;
      lanes.Store(v);
      Redo(lanes, start, flagged);
      batch_.Counters->RedoneBlocks += static_cast<unsigned>(__builtin_popcount(flagged));
      lanes.Load(v);
      active = _mm256_movemask_ps(_mm256_castsi256_ps(v.Active));
    }
    const int capped = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(v.N, k_.CapLess1)));
    const auto finished = static_cast<unsigned>(live_[g] & (~active | capped));
    if (finished != 0) {
      alignas(32) std::int32_t n[Lanes];
      _mm256_store_si256(reinterpret_cast<__m256i *>(n), _mm256_min_epi32(v.N, k_.Cap));
      // Every lane stores, a lane that did not finish into a scratch place: a
      // branch a lane would be mispredicted as often as pixels end.
      std::int32_t scratch;
#pragma GCC unroll 8
      for (int lane = 0; lane < Lanes; ++lane) {
        std::int32_t *to = (finished >> lane & 1) != 0 ? counts_ + column_[g][lane] : &scratch;
        *to = n[lane];
      }
      Refill(g, finished);
    }
    // Cycle detection (Brent's scheme with a slower growth): save the state when N
    // passes NextSave; the gap to the next save is a block, or N / 8 once that is
    // more. A cycle of length L is found once a gap reaches L, so a short cycle
    // soon after the orbit settles, where doubling the gaps would wait for N = 2T.
    const __m256i save = _mm256_and_si256(
        v.Active, _mm256_cmpgt_epi32(v.N, _mm256_sub_epi32(v.NextSave, _mm256_set1_epi32(1))));
    const __m256 saveMask = _mm256_castsi256_ps(save);
    const __m256i gap = _mm256_max_epi32(_mm256_set1_epi32(Block), _mm256_srli_epi32(v.N, 3));
    v.SavedX = _mm256_blendv_ps(v.SavedX, v.X, saveMask);
    v.SavedY = _mm256_blendv_ps(v.SavedY, v.Y, saveMask);
    v.NextSave = _mm256_blendv_epi8(v.NextSave, _mm256_add_epi32(v.N, gap), save);
  }

  // Checks the block of every lane that took steps unflagged (RowStats::Audit).
  void Audit(int g, const Snapshot &start, int flagged) {
    LaneArrays end;
    end.Store(v_[g]);
    alignas(32) float x[Lanes], y[Lanes], xx[Lanes], yy[Lanes];
    alignas(32) std::int32_t n[Lanes], wasActive[Lanes];
    _mm256_store_ps(x, start.X);
    _mm256_store_ps(y, start.Y);
    _mm256_store_ps(xx, start.XX);
    _mm256_store_ps(yy, start.YY);
    _mm256_store_si256(reinterpret_cast<__m256i *>(n), start.N);
    _mm256_store_si256(reinterpret_cast<__m256i *>(wasActive), start.Active);
    for (int lane = 0; lane < Lanes; ++lane) {
      if ((live_[g] >> lane & 1) == 0 || (flagged >> lane & 1) != 0 || wasActive[lane] == 0) continue;
      AuditLane({end.Re[lane], end.Im[lane], x[lane], y[lane], xx[lane], yy[lane], end.X[lane], end.Y[lane],
                 end.XX[lane], end.YY[lane], end.N[lane] - n[lane], end.Active[lane] == 0},
                *batch_.Counters);
    }
  }

  // The flagged lanes' block again, with the exact scalar steps from its start.
  void Redo(LaneArrays &lanes, const Snapshot &start, int flagged) {
    LaneSet set;
    _mm256_store_ps(set.X, start.X);
    _mm256_store_ps(set.Y, start.Y);
    _mm256_store_ps(set.XX, start.XX);
    _mm256_store_ps(set.YY, start.YY);
    _mm256_store_si256(reinterpret_cast<__m256i *>(set.N), start.N);
    for (int lane = 0; lane < Lanes; ++lane) {
      set.Re[lane] = lanes.Re[lane];
      set.Im[lane] = lanes.Im[lane];
      set.SavedX[lane] = lanes.SavedX[lane];
      set.SavedY[lane] = lanes.SavedY[lane];
      set.NextSave[lane] = lanes.NextSave[lane];
    }
    const unsigned ended = RedoLanes(set, static_cast<unsigned>(flagged), batch_.Cap, Block);
    for (unsigned rest = static_cast<unsigned>(flagged); rest != 0; rest &= rest - 1) {
      const int lane = __builtin_ctz(rest);
      lanes.X[lane] = set.X[lane];
      lanes.Y[lane] = set.Y[lane];
      lanes.XX[lane] = set.XX[lane];
      lanes.YY[lane] = set.YY[lane];
      lanes.SavedX[lane] = set.SavedX[lane];
      lanes.SavedY[lane] = set.SavedY[lane];
      lanes.N[lane] = set.N[lane];
      lanes.NextSave[lane] = set.NextSave[lane];
      lanes.Active[lane] = (ended >> lane & 1) != 0 ? 0 : -1;
    }
  }

  // Fills the stage from the batch, keeping the pixels not yet taken. A pixel
  // that escapes at its first step, or whose cap is 1, gets the count 1 here. The
  // first step from z = 0 gives x = Re c and y = Im c exactly, and squares that
  // are exact products in double rounded once to single (Re c, Im c are below
  // 2^64: no overflow).
  void Prepare() {
    Stage &s = stage_;
    int count = 0;
    for (int from = s.Head; from < s.Count; ++from, ++count) {
      s.Re[count] = s.Re[from];
      s.Im[count] = s.Im[from];
      s.XX[count] = s.XX[from];
      s.YY[count] = s.YY[from];
      s.ProductFloor[count] = s.ProductFloor[from];
      s.Index[count] = s.Index[from];
    }
    // Without a branch on the pixel, which would be mispredicted wherever the
    // first escapes are patchy: every pixel is written into the next free place
    // (its count set to 1, in case it ends here), and that place is kept only
    // by the pixels that step on. The stage has room for one past the last.
    const bool single = batch_.Cap <= 1;
    PrepareEights(count);
    for (; next_ < batch_.Count && count < Stage::Size; ++next_) {
      const double re = batch_.Re[next_];
      const double im = batch_.Im[next_];
      const auto xx = static_cast<float>(re * re);
      const auto yy = static_cast<float>(im * im);
      const std::int64_t index = batch_.Index[next_];
      counts_[index] = 1;
      const auto imSingle = static_cast<float>(im);
      std::uint32_t imBits;
      __builtin_memcpy(&imBits, &imSingle, sizeof imBits);
      imBits &= 0x7FFFFFFFu; // bits(|Im c|): -0 is 0 too (the middle row of a mirrored view)
      s.Re[count] = static_cast<float>(re);
      s.Im[count] = imSingle;
      s.XX[count] = xx;
      s.YY[count] = yy;
      s.ProductFloor[count] = ProductFloor(imBits);
      s.Index[count] = index;
      count += (EscapesFirst(xx, yy) | single) ? 0 : 1;
    }
    s.Head = 0;
    s.Count = count;
  }

  // The bulk of Prepare, eight pixels at a time while the stage has room for
  // eight more: the same first step and escape test, the pixels that step on
  // gathered to the front with one permute per field.
  void PrepareEights(int &count) {
    Stage &s = stage_;
    const std::int32_t total = batch_.Count;
    const unsigned all = batch_.Cap <= 1 ? 0xFFu : 0u; // every pixel ends at its first step
    std::int32_t next = next_;
    std::int32_t *counts = counts_;
    const __m256d four = _mm256_set1_pd(4.0);
    const __m256 fourSingle = _mm256_set1_ps(4.0f);
    const __m256 tiny = _mm256_set1_ps(0x1p-62f);
    const __m256i magnitude = _mm256_set1_epi32(0x7FFFFFFF);
    for (; next + Lanes <= total && count < Stage::Size; next += Lanes) {
      const __m256d reLow = _mm256_loadu_pd(batch_.Re + next), reHigh = _mm256_loadu_pd(batch_.Re + next + 4);
      const __m256d imLow = _mm256_loadu_pd(batch_.Im + next), imHigh = _mm256_loadu_pd(batch_.Im + next + 4);
      const auto join = [](__m256d low, __m256d high) {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(low)), _mm256_cvtpd_ps(high), 1);
      };
      const __m256 re = join(reLow, reHigh), im = join(imLow, imHigh);
      const __m256 xx = join(_mm256_mul_pd(reLow, reLow), _mm256_mul_pd(reHigh, reHigh));
      const __m256 yy = join(_mm256_mul_pd(imLow, imLow), _mm256_mul_pd(imHigh, imHigh));
      // EscapesFirst, lane by lane.
      const __m256d sumLow = _mm256_add_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(xx)),
                                           _mm256_cvtps_pd(_mm256_castps256_ps128(yy)));
      const __m256d sumHigh = _mm256_add_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(xx, 1)),
                                            _mm256_cvtps_pd(_mm256_extractf128_ps(yy, 1)));
      const unsigned above =
          static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(sumLow, four, _CMP_GT_OQ)) |
                                _mm256_movemask_pd(_mm256_cmp_pd(sumHigh, four, _CMP_GT_OQ)) << 4);
      const unsigned atFour =
          static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(sumLow, four, _CMP_EQ_OQ)) |
                                _mm256_movemask_pd(_mm256_cmp_pd(sumHigh, four, _CMP_EQ_OQ)) << 4);
      const __m256 overFour = _mm256_or_ps(
          _mm256_and_ps(_mm256_cmp_ps(xx, fourSingle, _CMP_EQ_OQ), _mm256_cmp_ps(yy, tiny, _CMP_GT_OQ)),
          _mm256_and_ps(_mm256_cmp_ps(yy, fourSingle, _CMP_EQ_OQ), _mm256_cmp_ps(xx, tiny, _CMP_GT_OQ)));
      const unsigned ends = above | (atFour & static_cast<unsigned>(_mm256_movemask_ps(overFour))) | all;
      const unsigned keep = ~ends & 0xFFu;
      for (int lane = 0; lane < Lanes; ++lane)
        counts[batch_.Index[next + lane]] = 1;
      // ProductFloor, lane by lane: 0 for Im c = 0 (of either sign).
      const __m256i imBits = _mm256_and_si256(_mm256_castps_si256(im), magnitude);
      const __m256i floors = _mm256_andnot_si256(
          _mm256_cmpeq_epi32(imBits, _mm256_setzero_si256()),
          _mm256_slli_epi32(
              _mm256_sub_epi32(_mm256_add_epi32(_mm256_srli_epi32(imBits, 23), _mm256_srli_epi32(imBits, 23)),
                               _mm256_set1_epi32(158)),
              23));
      const __m256i order =
          _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(Compress.Order[keep])));
      _mm256_storeu_ps(s.Re + count, _mm256_permutevar8x32_ps(re, order));
      _mm256_storeu_ps(s.Im + count, _mm256_permutevar8x32_ps(im, order));
      _mm256_storeu_ps(s.XX + count, _mm256_permutevar8x32_ps(xx, order));
      _mm256_storeu_ps(s.YY + count, _mm256_permutevar8x32_ps(yy, order));
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(s.ProductFloor + count),
                          _mm256_permutevar8x32_epi32(floors, order));
      const unsigned keepLow = keep & 0xFu, keepHigh = keep >> 4;
      const auto *index = reinterpret_cast<const __m256i *>(batch_.Index + next);
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(s.Index + count),
                          _mm256_permutevar8x32_epi32(_mm256_loadu_si256(index),
                                                      _mm256_loadu_si256(reinterpret_cast<const __m256i *>(
                                                          CompressPairs.Order[keepLow]))));
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(s.Index + count + __builtin_popcount(keepLow)),
                          _mm256_permutevar8x32_epi32(_mm256_loadu_si256(index + 1),
                                                      _mm256_loadu_si256(reinterpret_cast<const __m256i *>(
                                                          CompressPairs.Order[keepHigh]))));
      count += __builtin_popcount(keep);
    }
    next_ = next;
  }

  // Gives the lanes in `lanes` the next prepared pixels, in lane order; the lanes
  // left over once the batch has no pixels left become idle (all zero, inactive).
  void Refill(int g, unsigned lanes) {
    Stage &s = stage_;
    const int wanted = __builtin_popcount(lanes);
    if (s.Count - s.Head < wanted) Prepare();
    unsigned filled = lanes;
    for (int missing = wanted - (s.Count - s.Head); missing > 0; --missing)
      filled &= ~(1u << (31 - __builtin_clz(filled)));
    // A filled lane takes the pixel Head + its rank among the filled lanes.
    int taken = 0;
    for (unsigned rest = filled; rest != 0; rest &= rest - 1)
      column_[g][__builtin_ctz(rest)] = s.Index[s.Head + taken++];
    const __m256i order =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(LaneRanks.Ranks[filled])));
    const __m256i reset = LaneMask(lanes);
    const __m256i fill = LaneMask(filled);
    const __m256 resetMask = _mm256_castsi256_ps(reset);
    const __m256 fillMask = _mm256_castsi256_ps(fill);
    const auto take = [&](const float *from) {
      return _mm256_and_ps(fillMask, _mm256_permutevar8x32_ps(_mm256_loadu_ps(from + s.Head), order));
    };
    const __m256 re = take(s.Re);
    const __m256 im = take(s.Im);
    Vectors &v = v_[g];
    v.X = _mm256_blendv_ps(v.X, re, resetMask);
    v.Y = _mm256_blendv_ps(v.Y, im, resetMask);
    v.Im = _mm256_blendv_ps(v.Im, im, resetMask);
    v.XX = _mm256_blendv_ps(v.XX, take(s.XX), resetMask);
    v.YY = _mm256_blendv_ps(v.YY, take(s.YY), resetMask);
    v.ProductFloor = _mm256_blendv_epi8(
        v.ProductFloor, _mm256_castps_si256(take(reinterpret_cast<const float *>(s.ProductFloor))), reset);
    v.ReLow = _mm256_blendv_pd(v.ReLow, _mm256_cvtps_pd(_mm256_castps256_ps128(re)),
                               _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm256_castsi256_si128(reset))));
    v.ReHigh =
        _mm256_blendv_pd(v.ReHigh, _mm256_cvtps_pd(_mm256_extractf128_ps(re, 1)),
                         _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm256_extracti128_si256(reset, 1))));
    v.SavedX = _mm256_andnot_ps(resetMask, v.SavedX);
    v.SavedY = _mm256_andnot_ps(resetMask, v.SavedY);
    v.N = _mm256_blendv_epi8(v.N, _mm256_and_si256(fill, _mm256_set1_epi32(1)), reset);
    v.NextSave = _mm256_blendv_epi8(v.NextSave, _mm256_set1_epi32(Block), reset);
    v.Active = _mm256_blendv_epi8(v.Active, fill, reset);
    s.Head += taken;
    live_[g] = static_cast<int>((static_cast<unsigned>(live_[g]) & ~lanes) | filled);
  }

  // The reference's escape test, extended(xx + yy) > 4. A double sum above 4
  // exceeds 4 + 2^-51, so the extended one is above 4 too; below 4 neither is.
  // A double sum of 4 is exact unless a square is 4: below 4 a single is at most
  // 4 - 2^-22, so a sum near 4 takes the other above 2^-22, and two such singles
  // sum exactly. With 4 itself, extended 4 + t exceeds 4 when t is above half its
  // ulp there, 2^-62 (a tie rounds to the even 4).
  static bool EscapesFirst(float xx, float yy) {
    const double sum = static_cast<double>(xx) + yy;
    // Written with & and | on purpose: no branch for the rare sum of 4.
    return (sum > 4.0) |
           ((sum == 4.0) & (((xx == 4.0f) & (yy > 0x1p-62f)) | ((yy == 4.0f) & (xx > 0x1p-62f))));
  }

  const PixelBatch &batch_;
  std::int32_t *counts_;
  Constants k_;
  Vectors v_[Group];
  std::int64_t column_[Group][Lanes];      // the lane's pixel, where live
  int live_[Group] = {};                   // bit mask of the lanes holding a pixel
  int vectors_ = Group;                    // vectors that step: fewer once Compact gathered the last lanes
  __m256i steps_ = _mm256_setzero_si256(); // steps the lanes took, summed in four
  std::int32_t next_ = 0;                  // the batch's next pixel to prepare
  Stage stage_{}; // zeroed, so that loads past its prepared pixels read defined values
};

} // namespace

void ImSumsAvx2(std::int32_t count, const ImSums &io) {
  Constants k;
  for (std::int32_t i = 0; i + Lanes <= count; i += Lanes) {
    const __m256 x = _mm256_loadu_ps(io.X + i);
    const __m256 y = _mm256_loadu_ps(io.Y + i);
    const __m256 im = _mm256_loadu_ps(io.Im + i);
    _mm256_storeu_ps(io.Sum + i, _mm256_fmadd_ps(x, _mm256_add_ps(y, y), im));
    alignas(32) std::int32_t floors[Lanes];
    bool outside[Lanes]; // an Im c that no batch holds
    for (int lane = 0; lane < Lanes; ++lane) {
      std::uint32_t imBits;
      __builtin_memcpy(&imBits, io.Im + i + lane, sizeof imBits);
      imBits &= 0x7FFFFFFFu;                               // bits(|Im c|), -0 included
      outside[lane] = imBits != 0 && imBits < 0x2D000000u; // 2^-37
      floors[lane] = outside[lane] ? 0 : ProductFloor(imBits);
    }
    Vectors v{};
    v.LeastSquare = v.LeastProduct = k.MinusOne;
    WatchSquares(v, _mm256_mul_ps(x, x), _mm256_mul_ps(y, y), _mm256_setzero_si256(), k);
    const __m256i floor = _mm256_load_si256(reinterpret_cast<const __m256i *>(floors));
    const int unsure = _mm256_movemask_ps(_mm256_castsi256_ps(Below(v.LeastProduct, floor, k)));
    for (int lane = 0; lane < Lanes; ++lane)
      io.Unsure[i + lane] = outside[lane] || (unsure >> lane & 1) != 0;
  }
}

bool CountsAvx2(const PixelBatch &batch, std::int32_t *counts) {
  RowRun run(batch, counts);
  return run.Run();
}

} // namespace vortelia::fast::detail

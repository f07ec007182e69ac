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
//   only after a first step that did not escape (see Start).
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
  __m256i ImGate;        // bits(|Im c|) + GateBias, so that D's range is one signed compare
  __m256d ReLow, ReHigh; // Re c of lanes 0-3 and 4-7
  __m256 SavedX, SavedY;
  __m256i N, NextSave;
  __m256i Active; // all ones in a lane whose pixel is still iterating
  __m256i Flags;  // nonzero in a lane that could not prove a step
  __m256i Cycle;  // nonzero in a lane whose state repeated a saved one in this block
};

struct Constants {
  __m256i FourBits = _mm256_set1_epi32(0x40800000); // bits(4)
  __m256i AboveFour = _mm256_set1_epi32(0x40800001);
  __m256i Magnitude = _mm256_set1_epi32(0x7FFFFFFF);
  __m256i GateTop = _mm256_set1_epi32(vortelia::fast::detail::GateTop);
  __m256i LessOne = _mm256_set1_epi32(0x7FFFFFFF); // 2^31 - 1
  // bits(2^-27) - 1 with its top bit flipped, for an unsigned compare done signed.
  __m256i TinyBits = _mm256_set1_epi32(static_cast<std::int32_t>(0x32000000u - 1 + 0x80000000u));
  __m256i CapLess1;
  __m256i Cap;
};

// All ones where a square is neither 0 nor at least 2^-27, so that a step
// summing it with the others would not be exact in double. The squares are not
// negative, so their bits order as they do; bits - 1 takes 0 above every other
// square, and adding 2^31 to both sides lets a signed compare order them unsigned.
// (Integer instructions where they do the same: they leave the floating-point
// adders, which the conversions keep busy, to the arithmetic.)
inline __m256i TinySquares(__m256 xx, __m256 yy, const Constants &k) {
  const __m256i smaller = _mm256_min_epu32(_mm256_castps_si256(xx), _mm256_castps_si256(yy));
  return _mm256_cmpgt_epi32(k.TinyBits, _mm256_add_epi32(smaller, k.LessOne));
}

// All ones where the Im z sum might not be exact in extended (see GateLow in
// kernel_parts.h). p = 0 is flagged too (when Im c != 0), harmlessly: after a
// lane's first step, which Start takes, x or y is rarely 0 exactly.
inline __m256i ImSumUnsure(__m256 twoX, __m256 y, __m256i imGate, const Constants &k) {
  const __m256i product = _mm256_and_si256(_mm256_castps_si256(_mm256_mul_ps(twoX, y)), k.Magnitude);
  return _mm256_cmpgt_epi32(k.GateTop, _mm256_sub_epi32(product, imGate));
}

// Single roundings of (xx - yy) + Re c for the 8 lanes. xx, yy, Re c are 0 or of
// magnitude at least 2^-27 (else flagged or not in a batch), so multiples of
// 2^-50, and |xx - yy + Re c| <= 4 + 2: fewer than 53 bits, so the sum is exact
// in double as in extended, and the conversion is its one rounding to single
// (to nearest, ties to even; the sum is 0 or at least 2^-50, a normal single).
inline __m256 RealSums(__m256 xx, __m256 yy, __m256d reLow, __m256d reHigh) {
  const __m256d low = _mm256_add_pd(
      _mm256_sub_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(xx)), _mm256_cvtps_pd(_mm256_castps256_ps128(yy))),
      reLow);
  const __m256d high = _mm256_add_pd(_mm256_sub_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(xx, 1)),
                                                   _mm256_cvtps_pd(_mm256_extractf128_ps(yy, 1))),
                                     reHigh);
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(low)), _mm256_cvtpd_ps(high), 1);
}

template <bool CompareSaved> inline void Step(Vectors &v, const Constants &k) {
  const __m256i active = v.Active;
  const __m256 twoX = _mm256_add_ps(v.X, v.X);
  // One rounding of the exact 2xy + Im c (fma), equal to the reference's unless unsure.
  // The fma rounds subnormal results as a single-precision store does.
  const __m256 y = _mm256_fmadd_ps(twoX, v.Y, v.Im);
  const __m256i unsure = ImSumUnsure(twoX, v.Y, v.ImGate, k);
  const __m256 x = RealSums(v.XX, v.YY, v.ReLow, v.ReHigh);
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
  const __m256i four = _mm256_cmpeq_epi32(sum, k.FourBits);
  const __m256i any = _mm256_or_si256(_mm256_or_si256(unsure, four), TinySquares(xx, yy, k));
  v.Flags = _mm256_or_si256(v.Flags, _mm256_and_si256(active, any));
  // A repeated state (x, y) proves that the lane never escapes (see ExactSteps).
  // Comparing at every other step only delays that proof, by at most a cycle;
  // comparing bits only misses a repetition that differs in the sign of a zero.
  if constexpr (CompareSaved) {
    const __m256i cycle =
        _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_castps_si256(x), _mm256_castps_si256(v.SavedX)),
                         _mm256_cmpeq_epi32(_mm256_castps_si256(y), _mm256_castps_si256(v.SavedY)));
    v.Cycle = _mm256_or_si256(v.Cycle, _mm256_and_si256(active, cycle));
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
  alignas(32) std::int32_t ImGate[Lanes], N[Lanes], NextSave[Lanes], Active[Lanes];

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
    _mm256_store_si256(reinterpret_cast<__m256i *>(ImGate), v.ImGate);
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
    v.ImGate = _mm256_load_si256(reinterpret_cast<const __m256i *>(ImGate));
    v.N = _mm256_load_si256(reinterpret_cast<const __m256i *>(N));
    v.NextSave = _mm256_load_si256(reinterpret_cast<const __m256i *>(NextSave));
    v.Active = _mm256_load_si256(reinterpret_cast<const __m256i *>(Active));
  }
};

struct Snapshot {
  __m256 X, Y, XX, YY;
  __m256i N, Active;
};

class RowRun {
public:
  RowRun(const PixelBatch &batch, std::int32_t *counts) : batch_(batch), counts_(counts) {
    k_.CapLess1 = _mm256_set1_epi32(batch.Cap - 1);
    k_.Cap = _mm256_set1_epi32(batch.Cap);
    // Hides the constants' values from the optimiser, which otherwise rewrites
    // a compare against one into a minimum and a compare (GCC 12).
    __asm__("" : "+m"(k_));
    for (int g = 0; g < Group; ++g) {
      LaneArrays lanes{};
      for (int lane = 0; lane < Lanes; ++lane) {
        Start(lanes, g, lane);
      }
      lanes.Load(v_[g]);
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
      if (next_ >= batch_.Count && vectors_ > 1) Compact();

      Snapshot start[Group];
      for (int g = 0; g < vectors_; ++g) {
        Vectors &v = v_[g];
        start[g] = {v.X, v.Y, v.XX, v.YY, v.N, v.Active};
        // The first step sums the squares the block starts from; whoever produced
        // them (an exact redo ends on any square the orbit reached), they are tested here.
        v.Flags = _mm256_and_si256(v.Active, TinySquares(v.XX, v.YY, k_));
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
    LaneArrays gathered[Group];
    for (int g = 0; g < needed; ++g)
      for (int lane = 0; lane < Lanes; ++lane)
        Put(gathered[g], lane, 0.0f, 0.0f, 0.0f, 0.0f, 0.0, 0, 0, 0);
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
        into.ImGate[slot] = out.ImGate[lane];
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
    const int flagged = _mm256_movemask_ps(_mm256_castsi256_ps(v.Flags));
    if (batch_.Counters->Audit) [[unlikely]]
      Audit(g, start, flagged);
    const __m256i taken = _mm256_sub_epi32(v.N, start.N);
    steps_ =
        _mm256_add_epi64(steps_, _mm256_add_epi64(_mm256_cvtepi32_epi64(_mm256_castsi256_si128(taken)),
                                                  _mm256_cvtepi32_epi64(_mm256_extracti128_si256(taken, 1))));
    // A lane whose block went through unflagged and repeated a state: count M + 1.
    const __m256i cycled = _mm256_andnot_si256(v.Flags, v.Cycle);
    v.N = _mm256_blendv_epi8(v.N, k_.Cap, cycled);
    v.Active = _mm256_andnot_si256(cycled, v.Active);
    const int active = _mm256_movemask_ps(_mm256_castsi256_ps(v.Active));
    const int capped = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(v.N, k_.CapLess1)));
    if (flagged != 0 || (live_[g] & (~active | capped)) != 0) {
      LaneArrays lanes;
      lanes.Store(v);
      if (flagged != 0) [[unlikely]] {
        Redo(lanes, start, flagged);
        batch_.Counters->RedoneBlocks += static_cast<unsigned>(__builtin_popcount(flagged));
      }
      for (unsigned rest = static_cast<unsigned>(live_[g]); rest != 0; rest &= rest - 1) {
        const int lane = __builtin_ctz(rest);
        if (lanes.Active[lane] != 0 && lanes.N[lane] < batch_.Cap) continue;
        counts_[column_[g][lane]] = lanes.N[lane] < batch_.Cap ? lanes.N[lane] : batch_.Cap;
        Start(lanes, g, lane);
      }
      lanes.Load(v);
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

  // Puts the next pixel of the row that does not end at its first step into the
  // lane, after that step, or leaves the lane idle. The first step from z = 0
  // gives x = Re c and y = Im c exactly, and squares that are exact products in
  // double rounded once to single (Re c, Im c are below 2^64: no overflow). A
  // pixel escaping there, or whose cap is 1, has the count 1.
  void Start(LaneArrays &lanes, int g, int lane) {
    const std::int32_t cap = batch_.Cap;
    for (; next_ < batch_.Count; ++next_) {
      const double re = batch_.Re[next_];
      const double im = batch_.Im[next_];
      const auto xx = static_cast<float>(re * re);
      const auto yy = static_cast<float>(im * im);
      if (EscapesFirst(xx, yy) || cap <= 1) {
        counts_[batch_.Index[next_]] = 1;
        continue;
      }
      const auto imSingle = static_cast<float>(im);
      std::uint32_t imBits;
      const float magnitude = imSingle < 0 ? -imSingle : imSingle;
      __builtin_memcpy(&imBits, &magnitude, sizeof imBits);
      Put(lanes, lane, static_cast<float>(re), imSingle, xx, yy, re, imBits, 1, -1);
      column_[g][lane] = batch_.Index[next_];
      live_[g] |= 1 << lane;
      ++next_;
      return;
    }
    Put(lanes, lane, 0.0f, 0.0f, 0.0f, 0.0f, 0.0, 0, 0, 0);
    live_[g] &= ~(1 << lane);
  }

  // The reference's escape test, extended(xx + yy) > 4. A double sum above 4
  // exceeds 4 + 2^-51, so the extended one is above 4 too; below 4 neither is.
  // A double sum of 4 is exact unless a square is 4: below 4 a single is at most
  // 4 - 2^-22, so a sum near 4 takes the other above 2^-22, and two such singles
  // sum exactly. With 4 itself, extended 4 + t exceeds 4 when t is above half its
  // ulp there, 2^-62 (a tie rounds to the even 4).
  static bool EscapesFirst(float xx, float yy) {
    const double sum = static_cast<double>(xx) + yy;
    if (sum != 4.0) return sum > 4.0;
    return xx == 4.0f ? yy > 0x1p-62f : yy == 4.0f && xx > 0x1p-62f;
  }

  static void Put(LaneArrays &lanes, int lane, float x, float y, float xx, float yy, double re,
                  std::uint32_t imBits, std::int32_t n, std::int32_t active) {
    lanes.X[lane] = x;
    lanes.Y[lane] = y;
    lanes.XX[lane] = xx;
    lanes.YY[lane] = yy;
    lanes.Im[lane] = y;
    lanes.Re[lane] = re;
    lanes.ImGate[lane] = static_cast<std::int32_t>(imBits + GateBias);
    lanes.SavedX[lane] = lanes.SavedY[lane] = 0.0f;
    lanes.N[lane] = n;
    lanes.NextSave[lane] = Block;
    lanes.Active[lane] = active;
  }

  const PixelBatch &batch_;
  std::int32_t *counts_;
  Constants k_;
  Vectors v_[Group];
  std::int64_t column_[Group][Lanes];      // the lane's pixel, where live
  int live_[Group] = {};                   // bit mask of the lanes holding a pixel
  int vectors_ = Group;                    // vectors that step: fewer once Compact gathered the last lanes
  __m256i steps_ = _mm256_setzero_si256(); // steps the lanes took, summed in four
  std::int32_t next_ = 0;
};

} // namespace

void ImSumsAvx2(std::int32_t count, const ImSums &io) {
  Constants k;
  for (std::int32_t i = 0; i + Lanes <= count; i += Lanes) {
    const __m256 x = _mm256_loadu_ps(io.X + i);
    const __m256 y = _mm256_loadu_ps(io.Y + i);
    const __m256 im = _mm256_loadu_ps(io.Im + i);
    const __m256i imGate = _mm256_add_epi32(_mm256_and_si256(_mm256_castps_si256(im), k.Magnitude),
                                            _mm256_set1_epi32(static_cast<std::int32_t>(GateBias)));
    const __m256 twoX = _mm256_add_ps(x, x);
    _mm256_storeu_ps(io.Sum + i, _mm256_fmadd_ps(twoX, y, im));
    const int unsure = _mm256_movemask_ps(_mm256_castsi256_ps(ImSumUnsure(twoX, y, imGate, k)));
    for (int lane = 0; lane < Lanes; ++lane)
      io.Unsure[i + lane] = (unsure >> lane & 1) != 0;
  }
}

bool CountsAvx2(const PixelBatch &batch, std::int32_t *counts) {
  RowRun run(batch, counts);
  return run.Run();
}

} // namespace vortelia::fast::detail

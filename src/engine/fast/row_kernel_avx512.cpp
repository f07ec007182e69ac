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

#include <immintrin.h>

#include <cstdint>

#include "engine/fast/kernel_parts.h"

namespace vortelia::fast::detail {

namespace {

constexpr int Lanes = 8;
constexpr int Group = 3; // independent vectors interleaved to hide the latency of a step
constexpr int Block = 8; // steps between two looks at the lanes

struct Vectors {
  __m512d X, Y, XX, YY, Re;
  __m512d SavedX, SavedY; // state (x, y) saved for cycle detection
  __m512i N;              // steps done by the lane's pixel
  __m512i NextSave;       // N from which the state is saved again
  __m512i Column;         // the lane's pixel
  __m512i Flags;          // unsigned minimum of the per-step checks; 0 flags the lane
  __m512i Tiny;           // unsigned minimum of bits(min(xx, yy)) - 1
  __mmask8 Cycle;         // the state repeated a saved one in this block
  __mmask8 Active;        // pixel still iterating
  __mmask8 Live;          // lane holds a pixel
};

struct Constants {
  __m512d Splitter = _mm512_set1_pd(536870913.0); // 2^29 + 1
  __m512d Four = _mm512_set1_pd(4.0);
  __m512d Zero = _mm512_setzero_pd();
  __m512i One = _mm512_set1_epi64(1);
  __m512i Low29 = _mm512_set1_epi64(0x1FFFFFFF);
  __m512i Half29 = _mm512_set1_epi64(0x10000000);
  __m512i AllOnes = _mm512_set1_epi64(-1);
  __m512i TinyBits = _mm512_set1_epi64(0x3E40000000000000 - 1); // bits(2^-27) - 1
  __m512i Cap;
  __m512i FirstSave = _mm512_set1_epi64(Block);
  __m512d Im;
};

// Veltkamp's split with C = 2^29 + 1: g + (a - g), g = C a, is a rounding of the
// double a to 24 bits to nearest, ties to even (every tie of a binade is tested).
// Valid for normal single magnitudes; -ffp-contract=off keeps the three roundings.
inline __m512d Round24(__m512d a, const Constants &k) {
  const __m512d g = _mm512_mul_pd(a, k.Splitter);
  const __m512d d = _mm512_sub_pd(a, g);
  return _mm512_add_pd(g, d);
}

// 0 exactly when the double is a midpoint of single precision: its significand
// bit for half a single ulp is set and every bit below it is clear ((a & 2^29-1) ^ 2^28).
inline __m512i MidpointTest(__m512d a, const Constants &k) {
  return _mm512_ternarylogic_epi64(_mm512_castpd_si512(a), k.Low29, k.Half29, 0x6A);
}

inline void Step(Vectors &v, const Constants &k) {
  const __mmask8 active = v.Active;
  // 2x y has at most 48 significant bits and is exact in double, as in extended:
  // the fma is RN53(2xy + Im c), one rounding of the exact sum, as RN64 is in extended.
  const __m512d ySum = _mm512_fmadd_pd(_mm512_add_pd(v.X, v.X), v.Y, k.Im);
  // xx, yy, Re c are 0 or of magnitude >= 2^-27 (else flagged or not in a batch), so
  // multiples of 2^-50, and |xx - yy + Re c| <= 4 + 2 after a step without escape:
  // fewer than 53 bits, so both sums are exact, in double as in extended.
  const __m512d xSum = _mm512_add_pd(_mm512_sub_pd(v.XX, v.YY), v.Re);
  // Double rounding: RN24(RN53(S)) = RN24(RN64(S)) unless RN53(S) is a single
  // midpoint (both roundings are monotone and fix singles and midpoints, and
  // RN64(S) = m with S != m puts S within ulp53/2 of m, so RN53(S) = m too).
  // Lanes whose ySum is a midpoint are flagged; xSum is exact, so it needs no test.
  // Im z is never subnormal: with Im c = 0 it stays 0; with |Im c| >= 2^-60 and
  // |x|, |y| <= 2 either |2xy| <= |Im c| / 2, or 2xy and Im c are multiples of
  // 2^-108. xSum is 0 or at least 2^-50. Elsewhere Round24 is the single rounding.
  const __m512d y = Round24(ySum, k);
  const __m512d x = Round24(xSum, k);
  // The squares are exact in double (at most 48 bits, at least 2^-298); a square
  // below 2^-126 would round differently, but every 0 < square < 2^-27 is flagged.
  const __m512d xx = Round24(_mm512_mul_pd(x, x), k);
  const __m512d yy = Round24(_mm512_mul_pd(y, y), k);
  // Unflagged squares are 0 or multiples of 2^-50 below 2^3 when both are at most 4,
  // so xx + yy is exact; a square above 4 makes both sums exceed 4. Same test.
  const __m512d sum = _mm512_add_pd(xx, yy);
  v.N = _mm512_mask_add_epi64(v.N, active, v.N, k.One);
  v.Active = _mm512_mask_cmp_pd_mask(active, sum, k.Four, _CMP_LE_OQ);
  v.Flags = _mm512_mask_min_epu64(v.Flags, active, v.Flags, MidpointTest(ySum, k));
  // A repeated state (x, y) proves that the lane never escapes (see ExactSteps).
  v.Cycle |= _mm512_mask_cmp_pd_mask(_mm512_mask_cmp_pd_mask(active, x, v.SavedX, _CMP_EQ_OQ), y, v.SavedY,
                                     _CMP_EQ_OQ);
  const __m512i smaller = _mm512_castpd_si512(_mm512_min_pd(xx, yy));
  v.Tiny = _mm512_mask_min_epu64(v.Tiny, active, v.Tiny, _mm512_sub_epi64(smaller, k.One));
  v.X = x;
  v.Y = y;
  v.XX = xx;
  v.YY = yy;
}

// Block steps of every vector, interleaved. The vectors are copied into locals
// that are never addressed, so that they stay in registers.
static_assert(Group == 3);
inline void RunBlock(Vectors *vectors, const Constants &k) {
  Vectors a = vectors[0], b = vectors[1], c = vectors[2];
#pragma GCC unroll 16
  for (int s = 0; s < Block; ++s) {
    Step(a, k);
    Step(b, k);
    Step(c, k);
  }
  vectors[0] = a;
  vectors[1] = b;
  vectors[2] = c;
}

struct Snapshot {
  __m512d X, Y, XX, YY;
  __m512i N;
};

class RowRun {
public:
  RowRun(const RowBatch &batch, std::int32_t *counts) : batch_(batch), counts_(counts) {
    k_.Cap = _mm512_set1_epi64(batch.Cap);
    k_.Im = _mm512_set1_pd(static_cast<double>(batch.Im));
    for (Vectors &v : v_) {
      v.X = v.Y = v.XX = v.YY = v.Re = v.SavedX = v.SavedY = k_.Zero;
      v.N = v.Column = _mm512_setzero_si512();
      v.NextSave = k_.FirstSave;
      v.Active = v.Live = v.Cycle = 0;
      Refill(v, 0xFF);
    }
  }

  bool Run(const StopCheck &stop) {
    std::int32_t blocks = 0;
    for (;;) {
      bool live = false;
      for (const Vectors &v : v_)
        live = live || v.Live != 0;
      if (!live) return true;
      if ((++blocks & 63) == 0 && stop.ShouldStop != nullptr && stop.ShouldStop(stop.Context)) return false;

      Snapshot start[Group];
      for (int g = 0; g < Group; ++g) {
        Vectors &v = v_[g];
        start[g] = {v.X, v.Y, v.XX, v.YY, v.N};
        v.Flags = k_.AllOnes;
        v.Tiny = k_.AllOnes;
        v.Cycle = 0;
      }
      RunBlock(v_, k_);
      for (int g = 0; g < Group; ++g)
        EndBlock(v_[g], start[g]);
    }
  }

private:
  void EndBlock(Vectors &v, const Snapshot &start) {
    const __mmask8 flagged = static_cast<__mmask8>(_mm512_cmpeq_epi64_mask(v.Flags, _mm512_setzero_si512()) |
                                                   _mm512_cmplt_epu64_mask(v.Tiny, k_.TinyBits));
    if (flagged != 0) [[unlikely]] {
      Redo(v, start, flagged);
      if (batch_.Stats != nullptr)
        batch_.Stats->RedoneBlocks += static_cast<unsigned>(__builtin_popcount(flagged));
    }
    // A lane whose block went through unflagged and repeated a state: count M + 1.
    const auto cycled = static_cast<__mmask8>(v.Cycle & ~flagged);
    v.N = _mm512_mask_mov_epi64(v.N, cycled, k_.Cap);
    v.Active = static_cast<__mmask8>(v.Active & ~cycled);
    const __mmask8 done = v.Live & static_cast<__mmask8>(~v.Active | _mm512_cmpge_epi64_mask(v.N, k_.Cap));
    if (done != 0) {
      Retire(v, done);
      Refill(v, done);
    }
    // Cycle detection (Brent): save the state when N passes NextSave, then double it.
    const __mmask8 save = v.Active & _mm512_cmpge_epi64_mask(v.N, v.NextSave);
    v.SavedX = _mm512_mask_mov_pd(v.SavedX, save, v.X);
    v.SavedY = _mm512_mask_mov_pd(v.SavedY, save, v.Y);
    v.NextSave = _mm512_mask_slli_epi64(v.NextSave, save, v.N, 1);
  }

  // The flagged lanes' block again, with the exact scalar steps from its start.
  void Redo(Vectors &v, const Snapshot &start, __mmask8 flagged) {
    alignas(64) double x[Lanes], y[Lanes], xx[Lanes], yy[Lanes], re[Lanes], savedX[Lanes], savedY[Lanes];
    alignas(64) std::int64_t n[Lanes], nextSave[Lanes];
    _mm512_store_pd(x, start.X);
    _mm512_store_pd(y, start.Y);
    _mm512_store_pd(xx, start.XX);
    _mm512_store_pd(yy, start.YY);
    _mm512_store_si512(n, start.N);
    _mm512_store_pd(re, v.Re);
    _mm512_store_pd(savedX, v.SavedX);
    _mm512_store_pd(savedY, v.SavedY);
    _mm512_store_si512(nextSave, v.NextSave);
    __mmask8 active = v.Active;
    for (int lane = 0; lane < Lanes; ++lane) {
      if ((flagged >> lane & 1) == 0) continue;
      Orbit orbit;
      orbit.X = static_cast<float>(x[lane]);
      orbit.Y = static_cast<float>(y[lane]);
      orbit.XX = static_cast<float>(xx[lane]);
      orbit.YY = static_cast<float>(yy[lane]);
      orbit.SavedX = static_cast<float>(savedX[lane]);
      orbit.SavedY = static_cast<float>(savedY[lane]);
      orbit.N = static_cast<std::int32_t>(n[lane]);
      orbit.NextSave = static_cast<std::int32_t>(nextSave[lane]);
      const std::int32_t count =
          ExactSteps(orbit, static_cast<float>(re[lane]), batch_.Im, batch_.Cap, Block);
      const auto bit = static_cast<__mmask8>(1u << lane);
      if (count != 0) {
        n[lane] = count;
        active = static_cast<__mmask8>(active & ~bit);
        continue;
      }
      x[lane] = orbit.X;
      y[lane] = orbit.Y;
      xx[lane] = orbit.XX;
      yy[lane] = orbit.YY;
      savedX[lane] = orbit.SavedX;
      savedY[lane] = orbit.SavedY;
      n[lane] = orbit.N;
      nextSave[lane] = orbit.NextSave;
      active = static_cast<__mmask8>(active | bit);
    }
    v.X = _mm512_mask_load_pd(v.X, flagged, x);
    v.Y = _mm512_mask_load_pd(v.Y, flagged, y);
    v.XX = _mm512_mask_load_pd(v.XX, flagged, xx);
    v.YY = _mm512_mask_load_pd(v.YY, flagged, yy);
    v.SavedX = _mm512_load_pd(savedX);
    v.SavedY = _mm512_load_pd(savedY);
    v.N = _mm512_mask_load_epi64(v.N, flagged, n);
    v.NextSave = _mm512_load_si512(nextSave);
    v.Active = active;
  }

  // Writes the counts of the finished lanes: the escaping step, at most M + 1.
  void Retire(Vectors &v, __mmask8 done) {
    alignas(64) std::int64_t count[Lanes], column[Lanes];
    _mm512_mask_compressstoreu_epi64(count, done, _mm512_min_epi64(v.N, k_.Cap));
    _mm512_mask_compressstoreu_epi64(column, done, v.Column);
    const int finished = __builtin_popcount(done);
    for (int i = 0; i < finished; ++i)
      counts_[column[i]] = static_cast<std::int32_t>(count[i]);
    v.Live = static_cast<__mmask8>(v.Live & ~done);
    v.Active = static_cast<__mmask8>(v.Active & ~done);
  }

  // Gives the free lanes `free` the next pixels of the row, from the start state.
  void Refill(Vectors &v, __mmask8 free) {
    const std::int32_t left = batch_.Count - next_;
    if (left <= 0) return;
    // The lowest `left` lanes of `free` when fewer pixels than lanes are left.
    unsigned lowest = 0;
    for (unsigned rest = free; rest != 0 && __builtin_popcount(lowest) < left; rest &= rest - 1)
      lowest |= rest & (0u - rest);
    const auto take = static_cast<__mmask8>(lowest);
    v.Re = _mm512_mask_expandloadu_pd(v.Re, take, batch_.Re + next_);
    v.Column = _mm512_mask_expandloadu_epi64(v.Column, take, batch_.Column + next_);
    v.X = _mm512_mask_mov_pd(v.X, take, k_.Zero);
    v.Y = _mm512_mask_mov_pd(v.Y, take, k_.Zero);
    v.XX = _mm512_mask_mov_pd(v.XX, take, k_.Zero);
    v.YY = _mm512_mask_mov_pd(v.YY, take, k_.Zero);
    v.SavedX = _mm512_mask_mov_pd(v.SavedX, take, k_.Zero);
    v.SavedY = _mm512_mask_mov_pd(v.SavedY, take, k_.Zero);
    v.N = _mm512_mask_mov_epi64(v.N, take, _mm512_setzero_si512());
    v.NextSave = _mm512_mask_mov_epi64(v.NextSave, take, k_.FirstSave);
    v.Live = static_cast<__mmask8>(v.Live | take);
    v.Active = static_cast<__mmask8>(v.Active | take);
    next_ += __builtin_popcount(take);
  }

  const RowBatch &batch_;
  std::int32_t *counts_;
  Constants k_;
  Vectors v_[Group];
  std::int32_t next_ = 0;
};

} // namespace

bool RowCountsAvx512(const RowBatch &batch, std::int32_t *counts, const StopCheck &stop) {
  RowRun run(batch, counts);
  return run.Run(stop);
}

} // namespace vortelia::fast::detail

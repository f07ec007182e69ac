// The row kernel for AVX2 with FMA: 4 double lanes per vector, several vectors
// in flight. Compiled with -mavx2 -mfma for this file only; it includes no
// header with inline functions besides the intrinsics (see kernel_parts.h).
//
// The arithmetic and its proofs are those of row_kernel_avx512.cpp, step for
// step, and so is what a block assumes of the state it starts from (the tiny
// squares are tested at each block's start here too). Where this kernel
// differs from that one:
// - masks are all-ones lanes of a vector (no mask registers);
// - a lane counts its own steps in N, so no history of active masks is kept;
// - blocks are 8 steps, and cycle
//   detection saves the state at N = 8, 16, 32, ... (Brent's doubling), without
//   the extra early states within a block;
// - finished lanes are refilled lane by lane through memory, not by expansion.

#include <immintrin.h>

#include <cstdint>

#include "engine/fast/kernel_parts.h"

namespace vortelia::fast::detail {

namespace {

constexpr int Lanes = 4;
constexpr int Group = 4;
constexpr int Block = 8;

struct Vectors {
  __m256d X, Y, XX, YY, Re, Im, SavedX, SavedY;
  __m256i N, NextSave;
  __m256i Active; // all ones in a lane whose pixel is still iterating
  __m256i Flags;  // nonzero in a lane that could not prove a step
  __m256i Cycle;  // nonzero in a lane whose state repeated a saved one in this block
};

struct Constants {
  __m256d Splitter = _mm256_set1_pd(536870913.0); // 2^29 + 1
  __m256d Four = _mm256_set1_pd(4.0);
  __m256i Low29 = _mm256_set1_epi64x(0x1FFFFFFF);
  __m256i Zeros = _mm256_setzero_si256();
  __m256i LessOne = _mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF); // 2^63 - 1
  // bits(2^-27) - 1 with its top bit flipped, for an unsigned compare done signed.
  __m256i TinyBits =
      _mm256_set1_epi64x(static_cast<std::int64_t>(0x3E40000000000000ull - 1 + 0x8000000000000000ull));
  __m256i Half29 = _mm256_set1_epi64x(0x10000000);
  __m256i CapLess1;
  __m256i Cap;
};

// Veltkamp's split: a rounding of the double a to 24 bits, to nearest, ties to even.
inline __m256d Round24(__m256d a, const Constants &k) {
  const __m256d g = _mm256_mul_pd(a, k.Splitter);
  const __m256d d = _mm256_sub_pd(a, g);
  return _mm256_add_pd(g, d);
}

// Adding half a single ulp to the magnitude bits and cutting the 29 low bits
// rounds to 24 bits, ties away from zero; equal to the single rounding except
// on midpoints, which come out all ones in `midpoint`: a midpoint has its bit
// for half an ulp set and every bit below it clear, exactly when the addition
// clears all 29 low bits.
inline __m256d Round24Away(__m256d a, const Constants &k, __m256i &midpoint) {
  const __m256i sum = _mm256_add_epi64(_mm256_castpd_si256(a), k.Half29);
  midpoint = _mm256_cmpeq_epi64(_mm256_and_si256(sum, k.Low29), k.Zeros);
  return _mm256_castsi256_pd(_mm256_andnot_si256(k.Low29, sum));
}

// All ones where a square is neither 0 nor at least 2^-27: a step that sums it
// with the others would not be exact in double, and a square below 2^-126 is
// rounded differently from a single-precision store. The squares are not
// negative, so their bits order as they do; bits - 1 takes 0 above every other
// square, and adding 2^63 to both sides lets a signed compare order them unsigned.
inline __m256i TinySquares(__m256d xx, __m256d yy, const Constants &k) {
  const __m256i smaller = _mm256_castpd_si256(_mm256_min_pd(xx, yy));
  return _mm256_cmpgt_epi64(k.TinyBits, _mm256_add_epi64(smaller, k.LessOne));
}

template <bool CompareSaved> inline void Step(Vectors &v, const Constants &k) {
  const __m256i active = v.Active;
  const __m256d ySum = _mm256_fmadd_pd(_mm256_add_pd(v.X, v.X), v.Y, v.Im);
  const __m256d xSum = _mm256_add_pd(_mm256_sub_pd(v.XX, v.YY), v.Re);
  __m256i midpoint;
  const __m256d y = Round24Away(ySum, k, midpoint);
  const __m256d x = Round24(xSum, k);
  const __m256d xx = Round24(_mm256_mul_pd(x, x), k);
  const __m256d yy = Round24(_mm256_mul_pd(y, y), k);
  const __m256d sum = _mm256_add_pd(xx, yy);
  v.N = _mm256_sub_epi64(v.N, active);
  v.Active = _mm256_and_si256(active, _mm256_castpd_si256(_mm256_cmp_pd(sum, k.Four, _CMP_LE_OQ)));
  const __m256i any = _mm256_or_si256(midpoint, TinySquares(xx, yy, k));
  v.Flags = _mm256_or_si256(v.Flags, _mm256_and_si256(active, any));
  // A repeated state (x, y) proves that the lane never escapes (see ExactSteps).
  // Comparing at every other step only delays that proof, by at most a cycle.
  if constexpr (CompareSaved) {
    const __m256d cycle =
        _mm256_and_pd(_mm256_cmp_pd(x, v.SavedX, _CMP_EQ_OQ), _mm256_cmp_pd(y, v.SavedY, _CMP_EQ_OQ));
    v.Cycle = _mm256_or_si256(v.Cycle, _mm256_and_si256(active, _mm256_castpd_si256(cycle)));
  }
  v.X = x;
  v.Y = y;
  v.XX = xx;
  v.YY = yy;
}

// One vector's lanes in memory, for the rare work done lane by lane.
struct LaneArrays {
  alignas(32) double X[Lanes], Y[Lanes], XX[Lanes], YY[Lanes], Re[Lanes], Im[Lanes], SavedX[Lanes],
      SavedY[Lanes];
  alignas(32) std::int64_t N[Lanes], NextSave[Lanes], Active[Lanes];

  void Store(const Vectors &v) {
    _mm256_store_pd(X, v.X);
    _mm256_store_pd(Y, v.Y);
    _mm256_store_pd(XX, v.XX);
    _mm256_store_pd(YY, v.YY);
    _mm256_store_pd(Re, v.Re);
    _mm256_store_pd(Im, v.Im);
    _mm256_store_pd(SavedX, v.SavedX);
    _mm256_store_pd(SavedY, v.SavedY);
    _mm256_store_si256(reinterpret_cast<__m256i *>(N), v.N);
    _mm256_store_si256(reinterpret_cast<__m256i *>(NextSave), v.NextSave);
    _mm256_store_si256(reinterpret_cast<__m256i *>(Active), v.Active);
  }

  void Load(Vectors &v) const {
    v.X = _mm256_load_pd(X);
    v.Y = _mm256_load_pd(Y);
    v.XX = _mm256_load_pd(XX);
    v.YY = _mm256_load_pd(YY);
    v.Re = _mm256_load_pd(Re);
    v.Im = _mm256_load_pd(Im);
    v.SavedX = _mm256_load_pd(SavedX);
    v.SavedY = _mm256_load_pd(SavedY);
    v.N = _mm256_load_si256(reinterpret_cast<const __m256i *>(N));
    v.NextSave = _mm256_load_si256(reinterpret_cast<const __m256i *>(NextSave));
    v.Active = _mm256_load_si256(reinterpret_cast<const __m256i *>(Active));
  }
};

struct Snapshot {
  __m256d X, Y, XX, YY;
  __m256i N, Active;
};

class RowRun {
public:
  RowRun(const PixelBatch &batch, std::int32_t *counts) : batch_(batch), counts_(counts) {
    k_.CapLess1 = _mm256_set1_epi64x(batch.Cap - 1);
    k_.Cap = _mm256_set1_epi64x(batch.Cap);
    for (int g = 0; g < Group; ++g) {
      LaneArrays lanes{};
      for (int lane = 0; lane < Lanes; ++lane) {
        column_[g][lane] = -1;
        Start(lanes, g, lane);
      }
      lanes.Load(v_[g]);
    }
  }

  bool Run() {
    std::int32_t blocks = 0;
    for (;;) {
      bool live = false;
      for (int g = 0; g < Group; ++g)
        for (int lane = 0; lane < Lanes; ++lane)
          live = live || column_[g][lane] >= 0;
      if (!live) return true;
      if ((++blocks & 63) == 0 && batch_.ShouldStop != nullptr && batch_.ShouldStop(batch_.StopContext))
        return false;

      Snapshot start[Group];
      for (int g = 0; g < Group; ++g) {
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
        for (int g = 0; g < Group; ++g)
          Step<false>(v_[g], k_);
        for (int g = 0; g < Group; ++g)
          Step<true>(v_[g], k_);
      }
      for (int g = 0; g < Group; ++g)
        EndBlock(g, start[g]);
    }
  }

private:
  void EndBlock(int g, const Snapshot &start) {
    Vectors &v = v_[g];
    const int flagged = _mm256_movemask_pd(_mm256_castsi256_pd(v.Flags));
    if (batch_.Counters->Audit) [[unlikely]]
      Audit(g, start, flagged);
    alignas(32) std::int64_t taken[Lanes];
    _mm256_store_si256(reinterpret_cast<__m256i *>(taken), _mm256_sub_epi64(v.N, start.N));
    batch_.Counters->VectorSteps += static_cast<std::uint64_t>(taken[0] + taken[1] + taken[2] + taken[3]);
    // A lane whose block went through unflagged and repeated a state: count M + 1.
    const __m256i cycled = _mm256_andnot_si256(v.Flags, v.Cycle);
    v.N = _mm256_castpd_si256(
        _mm256_blendv_pd(_mm256_castsi256_pd(v.N), _mm256_castsi256_pd(k_.Cap), _mm256_castsi256_pd(cycled)));
    v.Active = _mm256_andnot_si256(cycled, v.Active);
    const int active = _mm256_movemask_pd(_mm256_castsi256_pd(v.Active));
    const int capped = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(v.N, k_.CapLess1)));
    int live = 0;
    for (int lane = 0; lane < Lanes; ++lane)
      live |= (column_[g][lane] >= 0 ? 1 : 0) << lane;
    if (flagged != 0 || (live & (~active | capped)) != 0) {
      LaneArrays lanes;
      lanes.Store(v);
      if (flagged != 0) [[unlikely]] {
        Redo(lanes, start, flagged);
        batch_.Counters->RedoneBlocks += static_cast<unsigned>(__builtin_popcount(flagged));
      }
      for (int lane = 0; lane < Lanes; ++lane) {
        if (column_[g][lane] < 0) continue;
        if (lanes.Active[lane] != 0 && lanes.N[lane] < batch_.Cap) continue;
        counts_[column_[g][lane]] =
            static_cast<std::int32_t>(lanes.N[lane] < batch_.Cap ? lanes.N[lane] : batch_.Cap);
        column_[g][lane] = -1;
        Start(lanes, g, lane);
      }
      lanes.Load(v);
    }
    // Cycle detection (Brent): save the state when N passes NextSave, then double it.
    const __m256i save = _mm256_and_si256(
        v.Active, _mm256_cmpgt_epi64(v.N, _mm256_sub_epi64(v.NextSave, _mm256_set1_epi64x(1))));
    const __m256d saveMask = _mm256_castsi256_pd(save);
    v.SavedX = _mm256_blendv_pd(v.SavedX, v.X, saveMask);
    v.SavedY = _mm256_blendv_pd(v.SavedY, v.Y, saveMask);
    v.NextSave = _mm256_castpd_si256(_mm256_blendv_pd(
        _mm256_castsi256_pd(v.NextSave), _mm256_castsi256_pd(_mm256_add_epi64(v.N, v.N)), saveMask));
  }

  // Checks the block of every lane that took steps unflagged (RowStats::Audit).
  void Audit(int g, const Snapshot &start, int flagged) {
    LaneArrays end, begin;
    end.Store(v_[g]);
    begin.Store({start.X, start.Y, start.XX, start.YY, v_[g].Re, v_[g].Im, v_[g].SavedX, v_[g].SavedY,
                 start.N, v_[g].NextSave, start.Active, v_[g].Flags, v_[g].Cycle});
    for (int lane = 0; lane < Lanes; ++lane) {
      if (column_[g][lane] < 0 || (flagged >> lane & 1) != 0 || begin.Active[lane] == 0) continue;
      AuditLane({end.Re[lane], end.Im[lane], begin.X[lane], begin.Y[lane], begin.XX[lane], begin.YY[lane],
                 end.X[lane], end.Y[lane], end.XX[lane], end.YY[lane],
                 static_cast<std::int32_t>(end.N[lane] - begin.N[lane]), end.Active[lane] == 0},
                *batch_.Counters);
    }
  }

  // The flagged lanes' block again, with the exact scalar steps from its start.
  void Redo(LaneArrays &lanes, const Snapshot &start, int flagged) {
    LaneSet set;
    _mm256_store_pd(set.X, start.X);
    _mm256_store_pd(set.Y, start.Y);
    _mm256_store_pd(set.XX, start.XX);
    _mm256_store_pd(set.YY, start.YY);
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

  // Puts the next pixel of the row into the lane, or leaves it idle.
  void Start(LaneArrays &lanes, int g, int lane) {
    lanes.X[lane] = lanes.Y[lane] = lanes.XX[lane] = lanes.YY[lane] = 0.0;
    lanes.SavedX[lane] = lanes.SavedY[lane] = 0.0;
    lanes.N[lane] = 0;
    lanes.NextSave[lane] = Block;
    lanes.Active[lane] = 0;
    lanes.Re[lane] = lanes.Im[lane] = 0.0;
    if (next_ >= batch_.Count) return;
    lanes.Re[lane] = batch_.Re[next_];
    lanes.Im[lane] = batch_.Im[next_];
    lanes.Active[lane] = -1;
    column_[g][lane] = batch_.Index[next_];
    ++next_;
  }

  const PixelBatch &batch_;
  std::int32_t *counts_;
  Constants k_;
  Vectors v_[Group];
  std::int64_t column_[Group][Lanes]; // the lane's pixel, -1 when idle
  std::int32_t next_ = 0;
};

} // namespace

void RoundingsAvx2(const double *in, std::int32_t count, const Roundings &out) {
  Constants k;
  for (std::int32_t i = 0; i + Lanes <= count; i += Lanes) {
    const __m256d a = _mm256_loadu_pd(in + i);
    _mm256_storeu_pd(out.TiesEven + i, Round24(a, k));
    __m256i midpoint;
    _mm256_storeu_pd(out.TiesAway + i, Round24Away(a, k, midpoint));
    const int midpoints = _mm256_movemask_pd(_mm256_castsi256_pd(midpoint));
    for (int lane = 0; lane < Lanes; ++lane)
      out.Midpoint[i + lane] = (midpoints >> lane & 1) != 0;
  }
}

bool CountsAvx2(const PixelBatch &batch, std::int32_t *counts) {
  RowRun run(batch, counts);
  return run.Run();
}

} // namespace vortelia::fast::detail

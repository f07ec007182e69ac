// The lanes' loop on 4 doubles with AVX2 (built with -mavx2 alone: no FMA).

#include <immintrin.h>

#include "deep/perturbation_lanes_loop.h"

namespace vortelia::deep::lanes_detail {

namespace {

// The AVX2 vector type for CountRowInLanes. A Mask is a whole vector, each lane all ones or all
// zeros, and the blends and Bits rely on that.
struct Avx2 {
  static constexpr int Lanes = 4;
  using D = __m256d;
  using I = __m256i;
  using Mask = __m256d;

  static D Set(double value) { return _mm256_set1_pd(value); }
  static I SetI(std::int64_t value) { return _mm256_set1_epi64x(value); }
  // The aligned load and store need 32-byte alignment, which the alignas(64) arrays of LaneState
  // give.
  static D Load(const double *values) { return _mm256_load_pd(values); }
  static I LoadI(const std::int64_t *values) {
    return _mm256_load_si256(reinterpret_cast<const __m256i *>(values));
  }
  static void Store(double *values, D v) { _mm256_store_pd(values, v); }
  static void StoreI(std::int64_t *values, I v) {
    _mm256_store_si256(reinterpret_cast<__m256i *>(values), v);
  }
  static D Add(D a, D b) { return _mm256_add_pd(a, b); }
  static D Sub(D a, D b) { return _mm256_sub_pd(a, b); }
  static D Mul(D a, D b) { return _mm256_mul_pd(a, b); }
  static D Sqrt(D a) { return _mm256_sqrt_pd(a); }
  // max(-a, a) is (-a > a ? -a : a): -a below 0, a itself otherwise (-0 and NaN too), as the scalar Abs.
  static D Abs(D a) { return _mm256_max_pd(_mm256_xor_pd(a, _mm256_set1_pd(-0.0)), a); }
  static Mask Less(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
  static Mask Greater(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
  // The intrinsic takes its second operand where the mask's sign bit is set, hence the swapped
  // arguments.
  static D Blend(Mask mask, D ifSet, D otherwise) { return _mm256_blendv_pd(otherwise, ifSet, mask); }
  // Selects byte by byte, which keeps lanes whole only because a mask lane's 8 bytes agree.
  static I BlendI(Mask mask, I ifSet, I otherwise) {
    return _mm256_blendv_epi8(otherwise, ifSet, _mm256_castpd_si256(mask));
  }
  static I AddI(I a, I b) { return _mm256_add_epi64(a, b); }
  static Mask EqualI(I a, I b) { return _mm256_castsi256_pd(_mm256_cmpeq_epi64(a, b)); }
  // The index counts doubles; the scale of 8 turns it into bytes.
  static D Gather(const double *base, I index) { return _mm256_i64gather_pd(base, index, 8); }
  static I AndI(I a, I b) { return _mm256_and_si256(a, b); }
  static I SubI(I a, I b) { return _mm256_sub_epi64(a, b); }
  static I ShiftRightI(I a, int count) { return _mm256_srl_epi64(a, _mm_cvtsi32_si128(count)); }
  // a b for a and b below 2^32.
  static I MulSmallI(I a, std::int64_t b) { return _mm256_mul_epu32(a, _mm256_set1_epi64x(b)); }
  static Mask GreaterI(I a, I b) { return _mm256_castsi256_pd(_mm256_cmpgt_epi64(a, b)); }
  // Lanes outside the mask are not read and give 0.0, so their indices may point outside the
  // table.
  static D MaskedGather(Mask mask, const double *base, I index) {
    return _mm256_mask_i64gather_pd(_mm256_setzero_pd(), base, index, mask, 8);
  }
  static unsigned Bits(Mask mask) { return static_cast<unsigned>(_mm256_movemask_pd(mask)); }
  // Inverse of Bits. Each lane keeps its own bit, lane 0 the lowest (set_epi64x lists the highest
  // lane first): bits = 5 leaves 1, 0, 4, 0, so lanes 0 and 2 are set.
  static Mask MaskOf(unsigned bits) {
    const I lane = _mm256_and_si256(_mm256_set1_epi64x(bits), _mm256_set_epi64x(8, 4, 2, 1));
    return _mm256_castsi256_pd(_mm256_cmpgt_epi64(lane, _mm256_setzero_si256()));
  }
};

} // namespace

bool CountRowAvx2(const LaneRow &row) { return CountRowInLanes<Avx2>(row); }

} // namespace vortelia::deep::lanes_detail

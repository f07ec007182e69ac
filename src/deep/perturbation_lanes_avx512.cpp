// The lanes' loop on 8 doubles with AVX-512 (built with -mavx512f alone: no FMA).

#include <immintrin.h>

#include "deep/perturbation_lanes_loop.h"

namespace vortelia::deep::lanes_detail {

namespace {

struct Avx512 {
  static constexpr int Lanes = 8;
  using D = __m512d;
  using I = __m512i;
  using Mask = __mmask8;

  static D Set(double value) { return _mm512_set1_pd(value); }
  static I SetI(std::int64_t value) { return _mm512_set1_epi64(value); }
  static D Load(const double *values) { return _mm512_load_pd(values); }
  static I LoadI(const std::int64_t *values) { return _mm512_load_si512(values); }
  static void Store(double *values, D v) { _mm512_store_pd(values, v); }
  static void StoreI(std::int64_t *values, I v) { _mm512_store_si512(values, v); }
  static D Add(D a, D b) { return _mm512_add_pd(a, b); }
  static D Sub(D a, D b) { return _mm512_sub_pd(a, b); }
  static D Mul(D a, D b) { return _mm512_mul_pd(a, b); }
  static D Sqrt(D a) { return _mm512_sqrt_pd(a); }
  // max(-a, a) is (-a > a ? -a : a): -a below 0, a itself otherwise (-0 and NaN too), as the scalar Abs.
  // The sign flips on the integers: AVX-512F has no xor of doubles.
  static D Abs(D a) {
    const D negated =
        _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(a), _mm512_set1_epi64(INT64_MIN)));
    return _mm512_max_pd(negated, a);
  }
  static Mask Less(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
  static Mask Greater(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
  static D Blend(Mask mask, D ifSet, D otherwise) { return _mm512_mask_blend_pd(mask, otherwise, ifSet); }
  static I BlendI(Mask mask, I ifSet, I otherwise) { return _mm512_mask_blend_epi64(mask, otherwise, ifSet); }
  static I AddI(I a, I b) { return _mm512_add_epi64(a, b); }
  static Mask EqualI(I a, I b) { return _mm512_cmpeq_epi64_mask(a, b); }
  static D Gather(const double *base, I index) { return _mm512_i64gather_pd(index, base, 8); }
  static I AndI(I a, I b) { return _mm512_and_si512(a, b); }
  static I SubI(I a, I b) { return _mm512_sub_epi64(a, b); }
  static I ShiftRightI(I a, int count) { return _mm512_srl_epi64(a, _mm_cvtsi32_si128(count)); }
  // a b for a and b below 2^32.
  static I MulSmallI(I a, std::int64_t b) { return _mm512_mul_epu32(a, _mm512_set1_epi64(b)); }
  static Mask GreaterI(I a, I b) { return _mm512_cmpgt_epi64_mask(a, b); }
  static D MaskedGather(Mask mask, const double *base, I index) {
    return _mm512_mask_i64gather_pd(_mm512_setzero_pd(), mask, index, base, 8);
  }
  static unsigned Bits(Mask mask) { return mask; }
  static Mask MaskOf(unsigned bits) { return static_cast<Mask>(bits); }
};

} // namespace

bool CountRowAvx512(const LaneRow &row) { return CountRowInLanes<Avx512>(row); }

} // namespace vortelia::deep::lanes_detail

/*
 * Iterates z^2 + c for a single pixel in MPFR until it escapes, reaches the limit or is cancelled.
 * The coordinates come exact from AxisPoint and are rounded once each; the squares computed for
 * one step's escape test are reused by the next step.
 */
#include "deep/exact_pixel.h"

namespace vortelia::deep {

std::int32_t ExactPixelCount(const ExactBounds &bounds, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height, std::int64_t bits, std::int32_t limit,
                             const std::atomic<bool> *cancel) {
  constexpr std::int32_t StepsPerCheck = 4096;
  const auto precision = static_cast<mpfr_prec_t>(bits);
  Mpq point;
  Mpfr cr(precision), ci(precision);
  AxisPoint(point.get(), bounds.Xmin.get(), bounds.Xmax.get(), x, width);
  mpfr_set_q(cr.get(), point.get(), MPFR_RNDN);
  AxisPoint(point.get(), bounds.Ymin.get(), bounds.Ymax.get(), y, height);
  mpfr_set_q(ci.get(), point.get(), MPFR_RNDN);

  Mpfr zr(precision), zi(precision), rr(precision), ii(precision), t(precision);
  // With z and its squares zero, the first step yields z = c, so n = 1 tests c itself.
  for (Mpfr *v : {&zr, &zi, &rr, &ii})
    mpfr_set_zero(v->get(), 1);
  for (std::int32_t n = 1; n <= limit; ++n) {
    // z' = z^2 + c: Im first from the old parts, then Re from the old squares.
    mpfr_mul(t.get(), zr.get(), zi.get(), MPFR_RNDN);
    mpfr_mul_2ui(t.get(), t.get(), 1, MPFR_RNDN);
    mpfr_add(zi.get(), t.get(), ci.get(), MPFR_RNDN);
    mpfr_sub(t.get(), rr.get(), ii.get(), MPFR_RNDN);
    mpfr_add(zr.get(), t.get(), cr.get(), MPFR_RNDN);
    mpfr_sqr(rr.get(), zr.get(), MPFR_RNDN);
    mpfr_sqr(ii.get(), zi.get(), MPFR_RNDN);
    mpfr_add(t.get(), rr.get(), ii.get(), MPFR_RNDN);
    if (mpfr_cmp_ui(t.get(), 4) > 0) return n;
    // Follows the escape test, so a pixel that escapes on this step still returns its count; -1
    // cannot be mistaken for one, as counts start at 1.
    if (n % StepsPerCheck == 0 && cancel != nullptr && cancel->load(std::memory_order_relaxed)) return -1;
  }
  return limit + 1;
}

} // namespace vortelia::deep

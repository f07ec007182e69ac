/*
 * Turns a view's texts into rationals and derives pixel geometry from them without rounding.
 * ReadBounds fills the ExactBounds that the other functions take whole or one axis at a time; only
 * the last step of DeepViewAspect leaves exact arithmetic.
 */
#include "deep/exact_bounds.h"

#include "deep/exact_decimal.h"

namespace vortelia::deep {

// When a later bound throws, the earlier ones in `out` have already been overwritten.
void ReadBounds(ExactBounds &out, const DeepView &view) {
  SetDecimal(out.Xmin.get(), CheckBoundText("Xmin", view.Xmin));
  SetDecimal(out.Xmax.get(), CheckBoundText("Xmax", view.Xmax));
  SetDecimal(out.Ymin.get(), CheckBoundText("Ymin", view.Ymin));
  SetDecimal(out.Ymax.get(), CheckBoundText("Ymax", view.Ymax));
}

void AxisPoint(mpq_ptr out, mpq_srcptr lower, mpq_srcptr upper, std::int64_t index, std::int64_t size) {
  Mpq step;
  mpq_sub(step.get(), upper, lower);
  Mpq factor;
  mpq_set_si(factor.get(), index, static_cast<unsigned long>(size));
  // mpq_set_si stores 128 / 512 unreduced, but GMP's rational arithmetic needs 1 / 4. `size` must
  // be positive; `index` may lie outside 0..size, which puts the point outside the view.
  mpq_canonicalize(factor.get());
  mpq_mul(step.get(), step.get(), factor.get());
  mpq_add(out, lower, step.get());
}

void AxisSpacing(mpq_ptr out, mpq_srcptr lower, mpq_srcptr upper, std::int64_t size) {
  Mpq extent;
  mpq_sub(extent.get(), upper, lower);
  mpq_abs(extent.get(), extent.get());
  Mpq divisor;
  mpq_set_ui(divisor.get(), static_cast<unsigned long>(size), 1);
  mpq_div(out, extent.get(), divisor.get());
}

void PixelSpacing(mpq_ptr out, const ExactBounds &bounds, std::int32_t width, std::int32_t height) {
  Mpq sx;
  Mpq sy;
  AxisSpacing(sx.get(), bounds.Xmin.get(), bounds.Xmax.get(), width);
  AxisSpacing(sy.get(), bounds.Ymin.get(), bounds.Ymax.get(), height);
  if (mpq_sgn(sx.get()) == 0) {
    mpq_set(out, sy.get());
  } else if (mpq_sgn(sy.get()) == 0 || mpq_cmp(sx.get(), sy.get()) <= 0) {
    mpq_set(out, sx.get());
  } else {
    mpq_set(out, sy.get());
  }
}

void LargestBound(mpq_ptr out, const ExactBounds &bounds) {
  // `out` serves as the running maximum, so it must not be one of the four bounds.
  mpq_set_ui(out, 0, 1);
  Mpq magnitude;
  for (mpq_srcptr bound : {bounds.Xmin.get(), bounds.Xmax.get(), bounds.Ymin.get(), bounds.Ymax.get()}) {
    mpq_abs(magnitude.get(), bound);
    if (mpq_cmp(magnitude.get(), out) > 0) mpq_set(out, magnitude.get());
  }
}

double DeepViewAspect(const DeepView &view) {
  ExactBounds bounds;
  ReadBounds(bounds, view);
  Mpq across, down;
  mpq_sub(across.get(), bounds.Xmax.get(), bounds.Xmin.get());
  mpq_abs(across.get(), across.get());
  mpq_sub(down.get(), bounds.Ymax.get(), bounds.Ymin.get());
  mpq_abs(down.get(), down.get());
  // Has to precede the division, since GMP fails on a zero divisor.
  if (mpq_sgn(across.get()) == 0 || mpq_sgn(down.get()) == 0) return 0.0;
  mpq_div(across.get(), across.get(), down.get());
  // mpq_get_d truncates instead of rounding to nearest.
  return mpq_get_d(across.get());
}

} // namespace vortelia::deep

/*
 * Turns a centre, a width and a picture size into the four bound texts of a deep view. The texts
 * become exact GMP rationals, so no binary rounding enters, and the finished view is checked
 * before it is returned.
 */
#include "deep/centered_view.h"

#include "deep/deep_errors.h"
#include "deep/exact_decimal.h"
#include "deep/mp_values.h"
#include "deep/short_text.h"

namespace vortelia::deep {

namespace {

Mpq ValueOf(std::string_view name, std::string_view text) {
  Mpq value;
  SetDecimal(value.get(), CheckBoundText(name, text));
  return value;
}

} // namespace

DeepView CenteredDeepView(std::string_view re, std::string_view im, std::string_view width,
                          std::int32_t pixelsWide, std::int32_t pixelsHigh, std::int32_t limit,
                          std::int32_t scheme) {
  const Mpq centreRe = ValueOf("--center", re);
  const Mpq centreIm = ValueOf("--center", im);
  const Mpq extent = ValueOf("--width", width);
  // Must precede the spacing below: no power of ten is small enough for a spacing of zero or less.
  if (mpq_sgn(extent.get()) <= 0) throw DeepViewError("--width '" + ShortText(width) + "' is not above 0");

  // Half the width and half the height: W / 2 and W H / (2 w).
  Mpq halfWidth;
  mpq_div_2exp(halfWidth.get(), extent.get(), 1);
  Mpq halfHeight;
  Mpq aspect;
  // mpq_set_si leaves 200/300 unreduced, and GMP arithmetic needs 2/3; pixelsWide must be above 0.
  mpq_set_si(aspect.get(), pixelsHigh, static_cast<unsigned long>(pixelsWide));
  mpq_canonicalize(aspect.get());
  mpq_mul(halfHeight.get(), halfWidth.get(), aspect.get());

  // The places of the rounded bounds: from the spacing W / w over 1000.
  Mpq spacing;
  mpq_set_si(spacing.get(), 1, static_cast<unsigned long>(pixelsWide) * 1000ul);
  mpq_canonicalize(spacing.get());
  mpq_mul(spacing.get(), spacing.get(), extent.get());
  // Width 3 over 300 pixels gives 3 / 300000 = 10^-5, so 5 places.
  const std::int64_t places = LeastDecimalPlaces(spacing.get());

  DeepView view;
  Mpq bound;
  mpq_sub(bound.get(), centreRe.get(), halfWidth.get());
  // Halving a finite decimal stays finite, so this is exact; the aspect can bring in thirds, hence
  // the rounding of Ymin and Ymax.
  view.Xmin = ExactDecimal(bound.get());
  mpq_add(bound.get(), centreRe.get(), halfWidth.get());
  view.Xmax = ExactDecimal(bound.get());
  mpq_sub(bound.get(), centreIm.get(), halfHeight.get());
  view.Ymin = RoundedDecimal(bound.get(), places);
  mpq_add(bound.get(), centreIm.get(), halfHeight.get());
  view.Ymax = RoundedDecimal(bound.get(), places);
  view.Limit = limit;
  view.Scheme = scheme;
  CheckDeepView(view);
  return view;
}

} // namespace vortelia::deep

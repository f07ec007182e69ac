#pragma once
// Views around a point, for the deep tests.

#include <cstdint>

#include "deep/deep_view.h"
#include "deep/exact_decimal.h"
#include "deep/mp_values.h"

namespace vortelia::deep {

// A view of `width` (a decimal text) around re + i im, its height from the picture's aspect,
// its centre moved by (shiftX, shiftY) widths; exact decimal texts.
inline DeepView Around(const char *re, const char *im, const char *width, std::int32_t w, std::int32_t h,
                       const char *shiftX, const char *shiftY, std::int32_t limit) {
  Mpq cr, ci, extent, sx, sy, half, tall;
  SetDecimal(cr.get(), ParseDecimal(re));
  SetDecimal(ci.get(), ParseDecimal(im));
  SetDecimal(extent.get(), ParseDecimal(width));
  SetDecimal(sx.get(), ParseDecimal(shiftX));
  SetDecimal(sy.get(), ParseDecimal(shiftY));
  mpq_mul(sx.get(), sx.get(), extent.get());
  mpq_mul(sy.get(), sy.get(), extent.get());
  mpq_add(cr.get(), cr.get(), sx.get());
  mpq_add(ci.get(), ci.get(), sy.get());
  mpq_set_si(tall.get(), h, static_cast<unsigned long>(w));
  mpq_div_2exp(half.get(), extent.get(), 1);
  DeepView view;
  Mpq bound;
  mpq_sub(bound.get(), cr.get(), half.get());
  view.Xmin = ExactDecimal(bound.get());
  mpq_add(bound.get(), cr.get(), half.get());
  view.Xmax = ExactDecimal(bound.get());
  mpq_mul(half.get(), half.get(), tall.get());
  mpq_sub(bound.get(), ci.get(), half.get());
  view.Ymin = ExactDecimal(bound.get());
  mpq_add(bound.get(), ci.get(), half.get());
  view.Ymax = ExactDecimal(bound.get());
  view.Limit = limit;
  return view;
}

} // namespace vortelia::deep

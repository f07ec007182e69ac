#pragma once
// Rounding MPFR numbers and exact rationals to the pixels' types. For the deep
// model's own sources.

#include "deep/double_double.h"
#include "deep/mp_values.h"
#include "deep/wide_float.h"

namespace vortelia::deep {

// The nearest wide value (ties to even) of an MPFR number.
inline WideFloat NearestWide(mpfr_srcptr value) {
  Mpfr rounded(53);
  mpfr_set(rounded.get(), value, MPFR_RNDN);
  long exponent = 0;
  const double mantissa = mpfr_get_d_2exp(&exponent, rounded.get(), MPFR_RNDN); // exact: 53 bits in [1/2, 1)
  return MakeWide(mantissa, exponent);
}

inline WideFloat NearestWide(mpq_srcptr value) {
  Mpfr rounded(53);
  mpfr_set_q(rounded.get(), value, MPFR_RNDN);
  return NearestWide(rounded.get());
}

// Rounding to double: the nearest double, subnormals included.
inline double NearestReal(mpfr_srcptr value, double) { return mpfr_get_d(value, MPFR_RNDN); }
inline WideFloat NearestReal(mpfr_srcptr value, const WideFloat &) { return NearestWide(value); }

// The nearest double-double: Hi the nearest double, Lo the nearest double to the rest.
inline DoubleDouble NearestReal(mpfr_srcptr value, const DoubleDouble &) {
  const double hi = mpfr_get_d(value, MPFR_RNDN);
  Mpfr rest(mpfr_get_prec(value) + 64);
  mpfr_sub_d(rest.get(), value, hi, MPFR_RNDN); // exact: the rest needs no more bits than the value
  return {hi, mpfr_get_d(rest.get(), MPFR_RNDN)};
}

} // namespace vortelia::deep

#pragma once
// Rounding MPFR numbers and exact rationals to the pixels' types. For the deep
// model's own sources.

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

} // namespace vortelia::deep

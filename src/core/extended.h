#pragma once
// The arithmetic model: every expression is evaluated in the 80-bit extended
// format (`long double` on x86-64, 64-bit significand, ties to even) and is
// rounded to single precision only when it is stored. A store beyond the
// single-precision range traps as an overflow; the trap is an explicit test.

#include <cfloat>
#include <cmath>

#include "core/errors.h"

static_assert(LDBL_MANT_DIG == 64, "the arithmetic model needs the 80-bit extended format");

namespace vortelia {

using Extended = long double;

// Rounds an extended value to single precision as a store does.
inline float StoreSingle(Extended value) {
  const float stored = static_cast<float>(value);
  if (!std::isfinite(stored)) [[unlikely]] {
    if (std::isnan(stored)) throw InvalidOperationError();
    throw OverflowError();
  }
  return stored;
}

// Extended quotient with the division traps: 0/0 is invalid, x/0 divides by zero.
inline Extended DivideExtended(Extended numerator, Extended denominator) {
  if (denominator == 0) [[unlikely]] {
    if (numerator == 0 || std::isnan(numerator)) throw InvalidOperationError();
    throw ZeroDivideError();
  }
  return numerator / denominator;
}

} // namespace vortelia

#pragma once
// The decimal digits of an extended value, as the number formats round them:
// first to 18 significant digits (ties to even), then half up to fewer.

#include <string>

#include "core/extended.h"

namespace vortelia {

// |value| = 0.d1 d2 ... dn x 10^Exponent with d1 != 0 and no trailing zeros;
// zero has no digits.
struct DecimalDigits {
  bool Negative = false;
  std::string Digits;
  int Exponent = 0;

  static DecimalDigits Of(Extended value);

  // Keeps `count` significant digits (0 or fewer allowed), rounding half up
  // on the first dropped digit; a carry out of the first digit raises the exponent.
  void RoundHalfUp(int count);
};

} // namespace vortelia

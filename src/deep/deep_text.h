#pragma once
// A deep bound's text: its grammar and what it says as a decimal number.
//
// The grammar: an optional sign, digits with at most one "." among them (at
// least one digit in all), then optionally "e" or "E", an optional sign and
// digits. Nothing else: no blanks, no "inf" or "nan", no hexadecimal.

#include <cstdint>
#include <string>
#include <string_view>

namespace vortelia::deep {

// The value 0.Digits x 10^Exponent, negated when Negative. Digits has neither
// leading nor trailing zeros; it is empty for zero (then Negative is false).
struct DecimalParts {
  bool Negative = false;
  std::string Digits;
  std::int64_t Exponent = 0;

  friend bool operator==(const DecimalParts &, const DecimalParts &) = default;
};

// Reads a text of the grammar above. Exponents beyond +/-10^12 are held at
// that (such a number is refused anyway by the view's caps). Throws
// ConvertError "'text' is not a decimal number" (the text shortened).
DecimalParts ParseDecimal(std::string_view text);

// How many characters the number has when written without exponent and
// without superfluous zeros ("-0.00125", "1200", "0").
std::int64_t PlainLength(const DecimalParts &number);

} // namespace vortelia::deep

#pragma once
// How bounds, the iteration limit and the render time are written and read.
// Pure functions of the text and the user's decimal separator.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/extended.h"
#include "numbers/decimal_separator.h"

namespace vortelia {

// A single-precision bound as its field shows it: 15 significant digits,
// fixed notation for decimal exponents -3..15, scientific ("E") otherwise.
std::string FormatBound(float value, const DecimalSeparator &separator);

// The general number format with the given number of significant digits.
std::string FormatGeneral(Extended value, int precision, const DecimalSeparator &separator);

// A bound field: spaces, sign, digits, separator, digits, exponent, spaces.
// Throws ConvertError "'text' is not a valid floating point value".
Extended ParseBound(std::string_view text, const DecimalSeparator &separator);

// The iteration field: spaces, then a signed decimal or a "$"/"x"/"0x"
// hexadecimal number, nothing after. Throws ConvertError
// "'text' is not a valid integer value".
std::int32_t ParseLimit(std::string_view text);

// Fixed-point with two decimals after rounding to at most six significant
// digits; more than six integer digits fall back to the general format.
std::string FormatSeconds(Extended seconds, const DecimalSeparator &separator);

// Plain decimal digits of a whole number, with "-" when negative.
std::string FormatInteger(std::int64_t value);

} // namespace vortelia

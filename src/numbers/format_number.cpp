/*
 * Turns numbers into text in two stages: DecimalDigits supplies the digits and decimal exponent
 * and rounds them, then the digits are laid out as text with no further rounding. FixedText does
 * the fixed layout for both FormatGeneral and FormatSeconds and leaves the sign to them. Bounds go
 * through FormatGeneral, and so do times too large for the two-decimal layout.
 */
#include <algorithm>

#include "numbers/decimal_digits.h"
#include "numbers/number_formats.h"

namespace vortelia {

namespace {

// The integer part, the separator and the fraction of a rounded decimal;
// `decimals` < 0 writes every digit, otherwise exactly that many.
std::string FixedText(const DecimalDigits &d, int decimals, const DecimalSeparator &separator) {
  std::string integerPart;
  std::string fraction;
  // A positive Exponent is the count of integer digits: 0.12 x 10^4 is padded to 1200. Otherwise
  // its negation counts the zeros after the separator: 0.12 x 10^-1 gives 0.012.
  if (d.Exponent > 0) {
    const auto e = static_cast<std::size_t>(d.Exponent);
    integerPart = d.Digits.substr(0, std::min(e, d.Digits.size()));
    integerPart.append(e - integerPart.size(), '0');
    if (d.Digits.size() > e) fraction = d.Digits.substr(e);
  } else {
    integerPart = "0";
    if (!d.Digits.empty()) fraction = std::string(static_cast<std::size_t>(-d.Exponent), '0') + d.Digits;
  }
  if (decimals >= 0) {
    // Pads or cuts without rounding, so the caller must already have rounded to this many
    // decimals.
    fraction.resize(static_cast<std::size_t>(decimals), '0');
  }
  std::string text = integerPart;
  if (!fraction.empty()) text += separator.Text() + fraction;
  return text;
}

} // namespace

std::string FormatGeneral(Extended value, int precision, const DecimalSeparator &separator) {
  if (value == 0) return "0";
  DecimalDigits d = DecimalDigits::Of(value);
  d.RoundHalfUp(precision);
  std::string text = d.Negative ? "-" : "";
  // Tested after rounding, since a carry can raise the exponent. 0.00012 has exponent -3 and stays
  // fixed; 0.000012 has -4 and becomes 1.2E-5.
  if (d.Exponent >= -3 && d.Exponent <= precision) return text + FixedText(d, -1, separator);
  text += d.Digits.substr(0, 1);
  if (d.Digits.size() > 1) text += separator.Text() + d.Digits.substr(1);
  text += 'E';
  text += std::to_string(d.Exponent - 1);
  return text;
}

std::string FormatBound(float value, const DecimalSeparator &separator) {
  return FormatGeneral(static_cast<Extended>(value), 15, separator);
}

std::string FormatSeconds(Extended seconds, const DecimalSeparator &separator) {
  constexpr int precision = 6;
  constexpr int decimals = 2;
  DecimalDigits d = DecimalDigits::Of(seconds);
  // Rounded first: 999999.996 becomes 1000000, which has seven integer digits.
  if (!d.Digits.empty()) d.RoundHalfUp(std::min(precision, d.Exponent + decimals));
  if (!d.Digits.empty() && d.Exponent > precision) return FormatGeneral(seconds, precision, separator);
  // A negative time that rounds away to no digits shows no minus sign.
  std::string text = d.Negative && !d.Digits.empty() ? "-" : "";
  text += FixedText(d, decimals, separator);
  return text;
}

std::string FormatInteger(std::int64_t value) { return std::to_string(value); }

} // namespace vortelia

/*
 * Turns a binary number into a sign, decimal digits and an exponent, and rounds those digits in
 * decimal. The value is 0.DIGITS times ten to Exponent, and neither method leaves trailing zeros.
 */
#include "numbers/decimal_digits.h"

#include <charconv>
#include <cmath>

namespace vortelia {

namespace {

void StripTrailingZeros(std::string &digits) {
  while (!digits.empty() && digits.back() == '0')
    digits.pop_back();
}

} // namespace

DecimalDigits DecimalDigits::Of(Extended value) {
  DecimalDigits decimal;
  decimal.Negative = std::signbit(value);
  // Zero has no digits but keeps its sign.
  if (value == 0) return decimal;
  // 18 significant digits, correctly rounded with ties to even: d.ddd...e+XX.
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 17);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = text.find('e');
  for (char c : text.substr(0, e))
    if (c >= '0' && c <= '9') decimal.Digits.push_back(c);
  int exponent = 0;
  std::string_view exponentText = text.substr(e + 1);
  // from_chars does not accept a leading plus.
  if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
  // The point moves before the first digit: 1.25 is 1.25e+00, so "125" with Exponent 1.
  decimal.Exponent = exponent + 1;
  StripTrailingZeros(decimal.Digits);
  return decimal;
}

void DecimalDigits::RoundHalfUp(int count) {
  if (count < 0) {
    Digits.clear();
    return;
  }
  const auto keep = static_cast<std::size_t>(count);
  if (Digits.size() <= keep) return;
  // Negative is not consulted, so a half goes away from zero.
  const bool up = Digits[keep] >= '5';
  Digits.resize(keep);
  if (up) {
    std::size_t i = keep;
    while (i > 0 && Digits[i - 1] == '9')
      Digits[--i] = '0';
    // All kept digits were nines: "996" to two digits gives "00", then "10" with Exponent one
    // higher, stripped to "1".
    if (i == 0) {
      Digits.insert(Digits.begin(), '1');
      Digits.resize(keep == 0 ? 1 : keep);
      ++Exponent;
    } else {
      ++Digits[i - 1];
    }
  }
  StripTrailingZeros(Digits);
}

} // namespace vortelia

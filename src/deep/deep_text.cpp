/*
 * Reads a decimal text into a sign, a run of significant digits and a power of ten, without
 * converting to a binary number, so no digit is lost. A second function tells from those parts how
 * long the number is when written without exponent, without writing it.
 */
#include "deep/deep_text.h"

#include "core/errors.h"
#include "deep/short_text.h"

namespace vortelia::deep {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void Reject(std::string_view text) {
  throw ConvertError("'" + ShortText(text) + "' is not a decimal number");
}

constexpr std::int64_t ExponentCap = 1000000000000;

} // namespace

DecimalParts ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  DecimalParts parts;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) parts.Negative = text[i++] == '-';

  // The digits before and after the point, as one run, and where the point was.
  std::string digits;
  std::int64_t pointAt = -1;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      digits += text[i];
    } else if (text[i] == '.' && pointAt < 0) {
      pointAt = static_cast<std::int64_t>(digits.size());
    } else {
      // A second point stops the run as well, so "1.2.3" leaves text over and is rejected below.
      break;
    }
  }
  if (digits.empty()) Reject(text);
  if (pointAt < 0) pointAt = static_cast<std::int64_t>(digits.size());

  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t first = i;
    // Digits past the cap are still consumed but no longer added, so the value stays below 10^13
    // and cannot overflow before it is clamped.
    for (; i < text.size() && IsDigit(text[i]); ++i)
      if (exponent < ExponentCap) exponent = exponent * 10 + (text[i] - '0');
    if (i == first) Reject(text);
    if (exponent > ExponentCap) exponent = ExponentCap;
    if (negative) exponent = -exponent;
  }
  if (i != text.size()) Reject(text);

  // 0.digits x 10^pointAt x 10^exponent, then without leading and trailing zeros.
  const std::size_t lead = digits.find_first_not_of('0');
  // Any zero, "-0.00" included, drops the sign read above and returns without digits, which
  // PlainLength counts as the single character "0".
  if (lead == std::string::npos) return DecimalParts{};
  const std::size_t last = digits.find_last_not_of('0');
  parts.Digits = digits.substr(lead, last - lead + 1);
  // "-0.0120e3" has digits "00120", point at 1 and two leading zeros: Digits is "12" and Exponent
  // 1 - 2 + 3 = 2, that is 0.12 x 10^2 = 12, negative.
  parts.Exponent = pointAt - static_cast<std::int64_t>(lead) + exponent;
  return parts;
}

std::int64_t PlainLength(const DecimalParts &number) {
  if (number.Digits.empty()) return 1;
  const auto count = static_cast<std::int64_t>(number.Digits.size());
  const std::int64_t sign = number.Negative ? 1 : 0;
  if (number.Exponent >= count) return sign + number.Exponent; // digits, then zeros
  if (number.Exponent > 0) return sign + count + 1;            // a point among the digits
  // Digits "12" with Exponent -1 is 0.012: 2 + 1 + 2 = 5 characters.
  return sign + 2 + (-number.Exponent) + count;                // "0.", zeros, digits
}

} // namespace vortelia::deep

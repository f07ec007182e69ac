/*
 * Reads a bound by scanning the user's text from left to right and rebuilding it as a plain number
 * with a point, which the C library then converts. The scan alone decides what syntax is accepted,
 * so forms strtold would take by itself, such as "inf", "nan" or hexadecimal, never reach it. Each
 * failure goes through Reject with the whole original text.
 */
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "numbers/number_formats.h"

namespace vortelia {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void Reject(std::string_view text) {
  throw ConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

} // namespace

Extended ParseBound(std::string_view text, const DecimalSeparator &separator) {
  std::string_view rest = text;
  // Cuts the longest run that satisfies the predicate off the front of `rest`; the run may be
  // empty, and it views the caller's text.
  auto take = [&rest](auto predicate) {
    std::size_t n = 0;
    while (n < rest.size() && predicate(rest[n]))
      ++n;
    std::string_view run = rest.substr(0, n);
    rest.remove_prefix(n);
    return run;
  };
  take([](char c) { return c == ' '; });

  // A plain ASCII copy of the number for the conversion: sign, digits, ".", digits, exponent.
  std::string plain;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    if (rest.front() == '-') plain += '-';
    rest.remove_prefix(1);
  }
  const std::string_view integerDigits = take(IsDigit);
  bool hasSeparator = false;
  std::string_view fractionDigits;
  // Compared as a whole string because the separator can take several bytes in UTF-8. With a
  // comma, "1,5" becomes "1.5", while "1.5" stops at the point and is rejected below.
  if (rest.substr(0, separator.Text().size()) == separator.Text()) {
    hasSeparator = true;
    rest.remove_prefix(separator.Text().size());
    fractionDigits = take(IsDigit);
  }
  // One side of the separator may be empty: ",5" is rebuilt as "0.5" and "5," as "5.0".
  if (integerDigits.empty() && fractionDigits.empty() && !hasSeparator) Reject(text);
  plain += integerDigits.empty() ? "0" : std::string(integerDigits);
  plain += '.';
  plain += fractionDigits.empty() ? "0" : std::string(fractionDigits);

  if (!rest.empty() && (rest.front() == 'E' || rest.front() == 'e')) {
    rest.remove_prefix(1);
    plain += 'e';
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
      plain += rest.front();
      rest.remove_prefix(1);
    }
    const std::string_view exponentDigits = take(IsDigit);
    // An exponent letter needs digits after it, so "1e" and "1e+" are rejected.
    if (exponentDigits.empty()) Reject(text);
    plain += exponentDigits;
  }
  take([](char c) { return c == ' '; });
  if (!rest.empty()) Reject(text);

  // strtold in the "C" locale converts to the nearest extended value; a value
  // beyond the format's range comes back infinite and is no number.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  char *end = nullptr;
  // Only infinity is refused for range; a number too small for the format comes back as zero or a
  // tiny value and is accepted.
  const Extended value = strtold_l(plain.c_str(), &end, cLocale);
  if (end != plain.c_str() + plain.size() || std::isinf(value)) Reject(text);
  return value;
}

} // namespace vortelia

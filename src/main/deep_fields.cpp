/*
 * Converts bounds between field text and deep text purely as characters, so no digit is rounded
 * away. DeepTextOfField consumes the field from left to right, copies what it accepts and rejects
 * any leftover. FieldTextOfDeep swaps each point for the separator, and SingleShowsSame compares a
 * deep text with a single's formatted text.
 */
#include "main/deep_fields.h"

#include "core/errors.h"
#include "deep/deep_text.h"
#include "deep/short_text.h"
#include "numbers/number_formats.h"

namespace vortelia {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void Reject(std::string_view text) {
  throw ConvertError("'" + deep::ShortText(text) + "' is not a valid floating point value");
}

} // namespace

std::string DeepTextOfField(std::string_view field, const DecimalSeparator &separator) {
  std::string_view rest = field;
  // Cuts the longest matching run off the front of rest; the run may be empty, so required digits
  // are checked afterwards.
  const auto take = [&rest](auto predicate) {
    std::size_t n = 0;
    while (n < rest.size() && predicate(rest[n]))
      ++n;
    const std::string_view run = rest.substr(0, n);
    rest.remove_prefix(n);
    return run;
  };
  take([](char c) { return c == ' '; });
  std::string deep;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    deep += rest.front();
    rest.remove_prefix(1);
  }
  const std::string_view integerDigits = take(IsDigit);
  bool hasSeparator = false;
  std::string_view fractionDigits;
  // An empty separator would match at any position, so it is ruled out first.
  if (!separator.Text().empty() && rest.substr(0, separator.Text().size()) == separator.Text()) {
    hasSeparator = true;
    rest.remove_prefix(separator.Text().size());
    fractionDigits = take(IsDigit);
  }
  if (integerDigits.empty() && fractionDigits.empty() && !hasSeparator) Reject(field);
  // With "," as separator, "-," becomes "-0." but ",5" becomes ".5": the zero is added only when
  // both sides lack digits.
  deep += integerDigits.empty() && fractionDigits.empty() ? std::string_view("0") : integerDigits;
  if (hasSeparator) {
    deep += '.';
    deep += fractionDigits;
  }
  if (!rest.empty() && (rest.front() == 'E' || rest.front() == 'e')) {
    deep += rest.front();
    rest.remove_prefix(1);
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
      deep += rest.front();
      rest.remove_prefix(1);
    }
    const std::string_view exponentDigits = take(IsDigit);
    // An exponent letter needs digits, so "1E" and "1E+" are rejected.
    if (exponentDigits.empty()) Reject(field);
    deep += exponentDigits;
  }
  take([](char c) { return c == ' '; });
  if (!rest.empty()) Reject(field);
  return deep;
}

std::string FieldTextOfDeep(std::string_view deep, const DecimalSeparator &separator) {
  std::string field;
  field.reserve(deep.size());
  for (const char c : deep) {
    if (c == '.')
      field += separator.Text();
    else
      field += c;
  }
  return field;
}

bool SingleShowsSame(std::string_view deep, float value) {
  // Both sides are parsed, so numbers are compared rather than spellings.
  return deep::ParseDecimal(deep) == deep::ParseDecimal(FormatBound(value, DecimalSeparator::Point()));
}

} // namespace vortelia

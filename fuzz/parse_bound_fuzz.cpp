// ParseBound on arbitrary text, with "." or "," as the decimal separator.
//
// Input: the first byte chooses the separator (even "." and odd ","); the rest
// is the field's text. Checked against a grammar written here on its own:
// - a text of the grammar within the extended range is accepted, and its value
//   has the sign and decimal magnitude of the text (and, for short texts, the
//   value that an independent double conversion gives, up to double rounding);
// - every other text is rejected with ConvertError and exactly the message
//   "'<text>' is not a valid floating point value";
// - an accepted value stored in single precision (where it fits) and written
//   back with FormatBound reads back to the same single, bit for bit. Zero of
//   either sign is written "0", so a stored -0 comes back as +0;
// - so does any finite single made of the text's first four bytes.

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/extended.h"
#include "numbers/number_formats.h"
#include "support/float_bits.h"

namespace {

using vortelia::ConvertError;
using vortelia::DecimalSeparator;
using vortelia::Extended;

[[noreturn]] void Fail(const char *what, std::string_view text, const std::string &detail = {}) {
  std::fprintf(stderr, "parse_bound: %s for the text '%.*s' %s\n", what, static_cast<int>(text.size()),
               text.data(), detail.c_str());
  std::abort();
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// What the grammar says about a text: spaces, sign, digits, separator, digits
// (at least a digit or the separator), exponent, spaces.
struct BoundShape {
  bool Matches = false;
  bool Negative = false;
  bool Zero = true;        // no digit other than 0
  long long Magnitude = 0; // floor(log10 |value|) of the text's exact value
  std::string Significant; // its digits from the first nonzero one, no trailing zeros
};

BoundShape Shape(std::string_view text, std::string_view separator) {
  BoundShape shape;
  std::size_t i = 0;
  const auto run = [&](auto accept) {
    const std::size_t start = i;
    while (i < text.size() && accept(text[i]))
      ++i;
    return text.substr(start, i - start);
  };
  run([](char c) { return c == ' '; });
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) shape.Negative = text[i++] == '-';
  const std::string_view whole = run(Digit);
  bool point = false;
  std::string_view fraction;
  if (text.substr(i).starts_with(separator)) {
    point = true;
    i += separator.size();
    fraction = run(Digit);
  }
  if (whole.empty() && fraction.empty() && !point) return shape;
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::string_view digits = run(Digit);
    if (digits.empty()) return shape;
    for (char c : digits)
      exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000'000LL);
    if (negative) exponent = -exponent;
  }
  run([](char c) { return c == ' '; });
  if (i != text.size()) return shape;
  shape.Matches = true;

  const std::string all = std::string(whole) + std::string(fraction);
  const std::size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) return shape;
  shape.Zero = false;
  shape.Magnitude = static_cast<long long>(whole.size()) - static_cast<long long>(first) - 1 + exponent;
  shape.Significant = all.substr(first);
  shape.Significant.erase(shape.Significant.find_last_not_of('0') + 1);
  return shape;
}

// The largest extended value is about 1.19e4932 (the smallest subnormal about
// 3.6e-4951): a text of a lower decimal magnitude is in range, one of a higher
// magnitude beyond it, and one of this magnitude may be either.
constexpr long long EdgeMagnitude = 4932;

std::string Hex(Extended value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%La", value);
  return buffer;
}

// An independent conversion of short texts: std::from_chars to double.
void CrossCheck(std::string_view text, const BoundShape &shape, Extended value) {
  if (shape.Zero || shape.Significant.size() > 17 || shape.Magnitude < -300 || shape.Magnitude > 300) return;
  std::string plain = shape.Significant.substr(0, 1) + "." + shape.Significant.substr(1) + "e" +
                      std::to_string(shape.Magnitude);
  double expected = 0;
  const auto result = std::from_chars(plain.data(), plain.data() + plain.size(), expected);
  if (result.ec != std::errc()) return;
  // The parser rounds to 64 bits, the conversion of that to double once more.
  const auto actual = static_cast<double>(std::fabs(value));
  if (actual != expected && actual != std::nextafter(expected, 0.0) &&
      actual != std::nextafter(expected, HUGE_VAL))
    Fail("value differs from the independent conversion", text, Hex(value) + " vs " + plain);
}

void CheckMagnitude(std::string_view text, const BoundShape &shape, Extended value) {
  if (shape.Zero) {
    if (value != 0) Fail("a text of zeros gave a nonzero value", text, Hex(value));
    return;
  }
  if (std::signbit(value) != shape.Negative) Fail("wrong sign", text, Hex(value));
  const Extended size = std::fabs(value);
  if (size == 0) {
    if (shape.Magnitude > -4940) Fail("a representable value came out as zero", text);
    return;
  }
  if (size < LDBL_MIN) {
    if (shape.Magnitude > -4920) Fail("a normal value came out subnormal", text, Hex(value));
    return;
  }
  const auto magnitude = static_cast<long long>(std::floor(std::log10(size)));
  if (magnitude < shape.Magnitude - 1 || magnitude > shape.Magnitude + 1)
    Fail("wrong decimal magnitude", text, Hex(value) + " for 10^" + std::to_string(shape.Magnitude));
}

void CheckWritten(std::string_view text, float stored, const DecimalSeparator &separator);

// Stored in single precision and written back, the value reads back bit for bit.
void CheckRoundTrip(std::string_view text, Extended value, const DecimalSeparator &separator) {
  float stored = 0;
  try {
    stored = vortelia::StoreSingle(value);
  } catch (const vortelia::OverflowError &) {
    if (std::fabs(value) < static_cast<Extended>(FLT_MAX)) Fail("a single-range value overflowed", text);
    return; // beyond single precision: the render reports the overflow
  }
  CheckWritten(text, stored, separator);
}

// A single written by FormatBound reads back to itself.
void CheckWritten(std::string_view text, float stored, const DecimalSeparator &separator) {
  const std::string written = vortelia::FormatBound(stored, separator);
  float back = 0;
  try {
    back = vortelia::StoreSingle(vortelia::ParseBound(written, separator));
  } catch (const vortelia::Exception &error) {
    Fail("FormatBound wrote a text that does not read back", text, written + ": " + error.what());
  }
  const bool same =
      stored == 0 ? back == 0 && !std::signbit(back) : vortelia::testing::SameBits(back, stored);
  if (!same) Fail("the written text reads back to another single", text, written);
  if (vortelia::FormatBound(back, separator) != written) Fail("FormatBound is not stable", text, written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  const DecimalSeparator separator =
      (data[0] & 1) != 0 ? DecimalSeparator::Comma() : DecimalSeparator::Point();
  const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);
  const BoundShape shape = Shape(text, separator.Text());

  // The first four bytes of the text, taken as a single, are written and read back too.
  if (text.size() >= 4) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, text.data(), sizeof bits);
    const auto single = std::bit_cast<float>(bits);
    if (std::isfinite(single)) CheckWritten(text, single, separator);
  }

  Extended value = 0;
  try {
    value = vortelia::ParseBound(text, separator);
  } catch (const ConvertError &error) {
    const std::string expected = "'" + std::string(text) + "' is not a valid floating point value";
    if (std::strcmp(error.what(), expected.c_str()) != 0) Fail("wrong message", text, error.what());
    if (shape.Matches && (shape.Zero || shape.Magnitude < EdgeMagnitude))
      Fail("a text of the grammar within range was rejected", text);
    return 0;
  }
  if (!shape.Matches) Fail("a text outside the grammar was accepted", text, Hex(value));
  if (!std::isfinite(value)) Fail("the value is not finite", text);
  if (!shape.Zero && shape.Magnitude > EdgeMagnitude) Fail("a value beyond range was accepted", text);
  CheckMagnitude(text, shape, value);
  CrossCheck(text, shape, value);
  CheckRoundTrip(text, value, separator);
  return 0;
}

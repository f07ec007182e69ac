/*
 * Reads a whole number by hand, one character at a time, into a 64-bit accumulator that is checked
 * after each digit. A prefix chooses the hexadecimal path, which takes no sign; everything else is
 * read as decimal. Trailing spaces fail the digit tests like other stray characters.
 */
#include <cstdint>

#include "numbers/number_formats.h"

namespace vortelia {

namespace {

[[noreturn]] void Reject(std::string_view text) {
  throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

} // namespace

std::int32_t ParseLimit(std::string_view text) {
  std::string_view rest = text;
  while (!rest.empty() && rest.front() == ' ')
    rest.remove_prefix(1);

  std::size_t hexPrefix = 0;
  if (rest.starts_with("0x") || rest.starts_with("0X"))
    hexPrefix = 2;
  else if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X'))
    hexPrefix = 1;

  if (hexPrefix > 0) {
    rest.remove_prefix(hexPrefix);
    if (rest.empty()) Reject(text);
    std::uint64_t value = 0;
    for (char c : rest) {
      const int digit = HexValue(c);
      if (digit < 0) Reject(text);
      value = value * 16 + static_cast<std::uint64_t>(digit);
      // Checking inside the loop keeps the accumulator below 2^36, so long input cannot wrap round
      // to an acceptable value. "$FF" gives 255 and "$FFFFFFFF" gives -1.
      if (value > 0xFFFFFFFFu) Reject(text);
    }
    // All 32 bits, taken as a two's-complement signed number.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }

  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  // Catches empty text, text of spaces alone and a sign with nothing after it.
  if (rest.empty()) Reject(text);
  std::int64_t value = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') Reject(text);
    value = value * 10 + (c - '0');
    // The limit applies to the digits before the sign, so 2147483648 is refused at its last digit.
    if (value > 2147483647) Reject(text);
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace vortelia

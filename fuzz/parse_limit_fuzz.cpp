// ParseLimit on arbitrary text, against a grammar written here on its own:
// leading spaces, then either an optional sign and decimal digits within
// -2147483647..2147483647, or a "$", "x", "X", "0x" or "0X" prefix and
// hexadecimal digits of at most 32 significant bits, taken as two's complement;
// nothing after the digits. Everything else is rejected with ConvertError and
// exactly the message "'<text>' is not a valid integer value".

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "numbers/number_formats.h"
#include "support/throws.h"

namespace {

[[noreturn]] void Fail(const char *what, std::string_view text, const std::string &detail = {}) {
  std::fprintf(stderr, "parse_limit: %s for the text '%.*s' %s\n", what, static_cast<int>(text.size()),
               text.data(), detail.c_str());
  std::abort();
}

bool AllOf(std::string_view digits, std::string_view alphabet) {
  return !digits.empty() && digits.find_first_not_of(alphabet) == std::string_view::npos;
}

// The significant digits: leading zeros dropped, at least one digit kept.
std::string_view Significant(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? digits.substr(digits.size() - 1) : digits.substr(first);
}

// The value the grammar gives the text, or none when it is no valid limit text.
std::optional<std::int32_t> Expected(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  const std::string_view body = text.substr(start);

  constexpr std::string_view decimal = "0123456789";
  constexpr std::string_view hexadecimal = "0123456789abcdefABCDEF";
  for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (!body.starts_with(prefix)) continue;
    const std::string_view digits = body.substr(prefix.size());
    if (!AllOf(digits, hexadecimal)) return std::nullopt;
    const std::string_view significant = Significant(digits);
    if (significant.size() > 8) return std::nullopt;
    const auto bits = static_cast<std::uint32_t>(std::stoul(std::string(significant), nullptr, 16));
    return static_cast<std::int32_t>(bits);
  }

  bool negative = false;
  std::string_view digits = body;
  if (digits.starts_with('+') || digits.starts_with('-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (!AllOf(digits, decimal)) return std::nullopt;
  const std::string_view significant = Significant(digits);
  if (significant.size() > 10) return std::nullopt;
  const long long magnitude = std::stoll(std::string(significant));
  if (magnitude > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  const std::optional<std::int32_t> expected = Expected(text);
  std::int32_t value = 0;
  const std::string message =
      vortelia::testing::MessageOf<vortelia::ConvertError>([&] { value = vortelia::ParseLimit(text); });
  if (message != vortelia::testing::NoError) {
    // The message is a C string: a text with a NUL in it is quoted up to the NUL.
    const std::string full = "'" + std::string(text) + "' is not a valid integer value";
    if (std::strcmp(message.c_str(), full.c_str()) != 0) Fail("wrong message", text, message);
    if (expected) Fail("a valid text was rejected", text, std::to_string(*expected));
    return 0;
  }
  if (!expected) Fail("an invalid text was accepted", text, std::to_string(value));
  if (value != *expected)
    Fail("wrong value", text, std::to_string(value) + " instead of " + std::to_string(*expected));
  return 0;
}

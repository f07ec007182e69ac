#include "numbers/decimal_separator.h"

namespace vortelia {

namespace {

// Length of the UTF-8 sequence that starts with this byte; a stray byte counts as one.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

} // namespace

DecimalSeparator DecimalSeparator::FromLocaleSymbol(std::string_view utf8Symbol) {
  DecimalSeparator separator;
  if (utf8Symbol.empty()) return separator;
  const std::size_t length = SequenceLength(static_cast<unsigned char>(utf8Symbol.front()));
  if (length > utf8Symbol.size()) return separator;
  separator.text_ = std::string(utf8Symbol.substr(0, length));
  return separator;
}

} // namespace vortelia

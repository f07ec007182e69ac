#pragma once
// The user's decimal separator: one character, held as its UTF-8 text.

#include <string>
#include <string_view>

namespace vortelia {

class DecimalSeparator {
public:
  DecimalSeparator() = default;
  // The first character of the locale's decimal symbol; "." where it is empty.
  static DecimalSeparator FromLocaleSymbol(std::string_view utf8Symbol);
  static DecimalSeparator Point() { return {}; }
  static DecimalSeparator Comma() { return FromLocaleSymbol(","); }

  const std::string &Text() const { return text_; }

  friend bool operator==(const DecimalSeparator &, const DecimalSeparator &) = default;

private:
  std::string text_ = ".";
};

} // namespace vortelia

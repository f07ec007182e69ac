#pragma once
// Names the cases of a parameterised test after the `Name` member of each case,
// and prints them readably where a case fails.

#include <charconv>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vortelia::testing {

struct ByName {
  template <class Case> std::string operator()(const ::testing::TestParamInfo<Case> &param) const {
    return param.param.Name;
  }
};

// GoogleTest prints the parameter of a failing case with a PrintTo beside the
// case's type, or else as a dump of its bytes. A case prints as its name and
// what it holds, "Origin: Re 0 Im 0 limit 512 count 513":
//
//   void PrintTo(const CountCase &c, std::ostream *out) {
//     PrintName(c, out) << "Re " << Decimal(c.Re) << " Im " << ...;
//   }
template <class Case> std::ostream &PrintName(const Case &c, std::ostream *out) {
  return *out << c.Name << ": ";
}

// The shortest decimal that reads back to the same number: "0.1" for the single
// nearest to 0.1, "-0", "1e-45", "3.4028235e+38".
template <class Number> std::string Decimal(Number value) {
  char text[64];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

// A text between quotes, with escapes for the characters that need them: "a\n".
inline std::string Quoted(const std::string &text) { return ::testing::PrintToString(text); }

// Words joined by spaces, as on a command line, a word that is empty or holds a
// space between quotes: --size 64x40 --xmin " 0.1"
inline std::string Words(const std::vector<std::string> &words) {
  std::string text;
  for (const std::string &word : words)
    text += (text.empty() ? "" : " ") +
            (word.empty() || word.find_first_of(" \t\n") != std::string::npos ? Quoted(word) : word);
  return text;
}

} // namespace vortelia::testing

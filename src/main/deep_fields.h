#pragma once
// The bound fields in the deep model: a field's text is the fields' number
// grammar (spaces, sign, digits, the user's decimal separator, digits,
// exponent, spaces) with any number of digits, which the deep model takes as
// the decimal it writes; the deep model's own texts (with ".", as the
// renderer and the picture chunks write them) go into the fields with the
// user's separator. Pure C++.

#include <string>
#include <string_view>

#include "numbers/decimal_separator.h"

namespace vortelia {

// The deep text of a field's text: without the spaces, with "." for the
// separator, a "0" added where the number has no digit ("," alone). Throws
// ConvertError "'text' is not a valid floating point value" as the fields do,
// a long text shortened as messages show it.
std::string DeepTextOfField(std::string_view field, const DecimalSeparator &separator);

// A deep text as its field shows it.
std::string FieldTextOfDeep(std::string_view deep, const DecimalSeparator &separator);

// Whether the field's text of `value` (FormatBound) is the same number as the
// deep text: going to the single model then changes no bound.
bool SingleShowsSame(std::string_view deep, float value);

} // namespace vortelia

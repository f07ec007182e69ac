/*
 * Checks a deep view and throws at the first thing out of range. Each bound goes from text through
 * ParseDecimal to DecimalParts and then past the magnitude and length caps; the parts are handed
 * back, so ReadBounds can turn them into rationals without parsing again.
 */
#include "deep/deep_view.h"

#include "deep/deep_errors.h"
#include "deep/deep_limits.h"
#include "deep/exact_decimal.h"
#include "deep/short_text.h"
#include "engine/color_schemes.h"

namespace vortelia::deep {

DeepView DefaultDeepView() { return DeepView{"-2", "1.25", "-1.25", "1.25", 512, 0}; }

DecimalParts CheckBoundText(std::string_view name, std::string_view text) {
  const std::string label(name);
  // Comes before the parse, so ParseDecimal sees no more than MaxTextLength characters.
  if (static_cast<std::int64_t>(text.size()) > MaxTextLength)
    throw DeepViewError(label + " '" + ShortText(text) + "' is longer than " + std::to_string(MaxTextLength) +
                        " characters");
  DecimalParts number;
  try {
    number = ParseDecimal(text);
  } catch (const ConvertError &error) {
    // Keeps the error type and only puts the bound's name in front.
    throw ConvertError(label + ": " + error.what());
  }
  // Beyond 10^20 > 2^64 for certain; otherwise compare exactly.
  bool tooLarge = number.Exponent > 20;
  // The first digit is not zero, so Exponent 21 means at least 0.1 x 10^21 = 10^20, while 2^64 is
  // about 1.8 x 10^19.
  if (!tooLarge && !number.Digits.empty()) {
    Mpq value;
    SetDecimal(value.get(), number);
    mpq_abs(value.get(), value.get());
    Mpq bound;
    mpq_set_ui(bound.get(), 1, 1);
    mpq_mul_2exp(bound.get(), bound.get(), MaxBoundLog2);
    tooLarge = mpq_cmp(value.get(), bound.get()) > 0;
  }
  if (tooLarge) throw DeepViewError(label + " '" + ShortText(text) + "' lies beyond +/-2^64");
  // A short text can be long in plain form: "1e-5000" has 7 characters but needs 5002 without
  // exponent.
  if (PlainLength(number) > MaxTextLength)
    throw DeepViewError(label + " '" + ShortText(text) + "' written without exponent is longer than " +
                        std::to_string(MaxTextLength) + " characters");
  return number;
}

void CheckDeepView(const DeepView &view) {
  CheckBoundText("Xmin", view.Xmin);
  CheckBoundText("Xmax", view.Xmax);
  CheckBoundText("Ymin", view.Ymin);
  CheckBoundText("Ymax", view.Ymax);
  if (view.Limit < MinDeepLimit || view.Limit > MaxDeepLimit)
    throw DeepViewError("The limit " + std::to_string(view.Limit) + " is outside " +
                        std::to_string(MinDeepLimit) + ".." + std::to_string(MaxDeepLimit));
  if (!IsScheme(view.Scheme))
    throw DeepViewError("The scheme " + std::to_string(view.Scheme) + " is outside " + SchemeRangeText());
}

} // namespace vortelia::deep

#pragma once
// Exact arithmetic on the deep model's decimal numbers with GMP rationals:
// reading a text's value, the binary order of a ratio, and writing a rational
// rounded to a multiple of a power of ten. For the deep model's own sources.

#include <cstdint>
#include <string>

#include "deep/deep_text.h"
#include "deep/mp_values.h"

namespace vortelia::deep {

// The exact value of a decimal number.
void SetDecimal(mpq_ptr out, const DecimalParts &number);

// ceil(log2(r)) of a positive rational.
std::int64_t CeilLog2(mpq_srcptr r);

// The least whole k with 10^-k <= r for a positive rational r.
std::int64_t LeastDecimalPlaces(mpq_srcptr r);

// The multiple of 10^-k nearest to v (ties to the even multiple), written
// without exponent and without trailing zeros: "-12.5", "0.0031", "1200", "0".
std::string RoundedDecimal(mpq_srcptr v, std::int64_t k);

// The exact value of a rational whose denominator divides a power of ten,
// written as RoundedDecimal writes it.
std::string ExactDecimal(mpq_srcptr v);

// Rounds a rational to the nearest double (ties to even); 0 stays 0.
double NearestDouble(mpq_srcptr v);

} // namespace vortelia::deep

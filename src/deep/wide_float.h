#pragma once
// The wide type: a double mantissa with a wide integer exponent, for pixel
// offsets below double's range. A value is Mantissa x 2^Exponent with
// 1 <= |Mantissa| < 2, or zero (Mantissa 0, Exponent ZeroExponent).
//
// Only +, -, x, / and square roots, each the correctly rounded result of its exact value at
// 53 bits (as MPFR would round it with an unbounded exponent): a product is
// one double product scaled exactly, a sum one double sum of mantissas
// aligned by an exact power of 2. Normalising reads and writes the bits of
// the double, so nothing depends on the processor's modes or on libm.

#include <bit>
#include <cstdint>

namespace vortelia::deep {

struct WideFloat {
  static constexpr std::int64_t ZeroExponent = INT64_MIN / 4;

  double Mantissa = 0.0;
  std::int64_t Exponent = ZeroExponent;

  friend bool operator==(const WideFloat &, const WideFloat &) = default;
};

namespace wide_detail {

inline constexpr std::uint64_t ExponentMask = std::uint64_t{0x7ff} << 52;
inline constexpr std::uint64_t UnitExponent = std::uint64_t{1023} << 52;

// 2^k for -1022 <= k <= 1023, built from its bits.
inline double PowerOfTwo(std::int64_t k) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}

} // namespace wide_detail

// m x 2^e as a wide value, for any finite double m.
inline WideFloat MakeWide(double m, std::int64_t e) {
  using namespace wide_detail;
  std::uint64_t bits = std::bit_cast<std::uint64_t>(m);
  if ((bits & ~(std::uint64_t{1} << 63)) == 0) return WideFloat{};
  std::int64_t biased = static_cast<std::int64_t>((bits & ExponentMask) >> 52);
  if (biased == 0) {
    // A subnormal: scaled by 2^64 it is normal, exactly.
    bits = std::bit_cast<std::uint64_t>(m * PowerOfTwo(64));
    biased = static_cast<std::int64_t>((bits & ExponentMask) >> 52) - 64;
  }
  const double mantissa = std::bit_cast<double>((bits & ~ExponentMask) | UnitExponent);
  return WideFloat{mantissa, e + biased - 1023};
}

inline WideFloat ToWide(double value) { return MakeWide(value, 0); }

// A double as a value of the type of the second argument.
inline double ToReal(double value, double) { return value; }
inline WideFloat ToReal(double value, const WideFloat &) { return ToWide(value); }

// The nearest double (ties to even), subnormals and infinities included.
inline double ToDouble(const WideFloat &value) {
  using namespace wide_detail;
  if (value.Mantissa == 0.0) return 0.0;
  if (value.Exponent > 1023) return value.Mantissa * PowerOfTwo(1023) * PowerOfTwo(1023);
  if (value.Exponent >= -1022) return value.Mantissa * PowerOfTwo(value.Exponent);
  if (value.Exponent < -1080) return value.Mantissa * 0.0;
  // Into the subnormals with one rounding: the product with 2^-1022 is exact up
  // to that scaling, the second multiplication rounds once.
  return value.Mantissa * PowerOfTwo(value.Exponent + 1022) * PowerOfTwo(-1022);
}

inline WideFloat operator-(const WideFloat &value) { return WideFloat{-value.Mantissa, value.Exponent}; }

inline WideFloat operator*(const WideFloat &a, const WideFloat &b) {
  return MakeWide(a.Mantissa * b.Mantissa, a.Exponent + b.Exponent);
}

inline WideFloat operator+(const WideFloat &a, const WideFloat &b) {
  // The operand of the larger exponent keeps its mantissa; the other is aligned
  // to it. Shifted by more than 64 bits it is below half an ulp of the larger,
  // which the sum would round away.
  const WideFloat &big = a.Exponent >= b.Exponent ? a : b;
  const WideFloat &small = a.Exponent >= b.Exponent ? b : a;
  const std::int64_t shift = small.Exponent - big.Exponent;
  if (shift < -64) return big;
  return MakeWide(big.Mantissa + small.Mantissa * wide_detail::PowerOfTwo(shift), big.Exponent);
}

inline WideFloat operator-(const WideFloat &a, const WideFloat &b) { return a + (-b); }

// 2 x value, exactly.
inline WideFloat Twice(const WideFloat &value) {
  return value.Mantissa == 0.0 ? value : WideFloat{value.Mantissa, value.Exponent + 1};
}
inline double Twice(double value) { return value + value; }

// value x 2^k, exactly (k within +/-2^40).
inline WideFloat Scaled(const WideFloat &value, std::int64_t k) {
  return value.Mantissa == 0.0 ? value : WideFloat{value.Mantissa, value.Exponent + k};
}
inline double Scaled(double value, std::int64_t k) { return value * wide_detail::PowerOfTwo(k); }

inline WideFloat Abs(const WideFloat &value) {
  return WideFloat{value.Mantissa < 0.0 ? -value.Mantissa : value.Mantissa, value.Exponent};
}
inline double Abs(double value) { return value < 0.0 ? -value : value; }

// The correctly rounded quotient: one double division of the mantissas, scaled exactly.
inline WideFloat operator/(const WideFloat &a, const WideFloat &b) {
  return MakeWide(a.Mantissa / b.Mantissa, a.Exponent - b.Exponent);
}

// The correctly rounded square root of a value that is not negative: one double
// square root of the mantissa (doubled for an odd exponent), scaled exactly.
inline WideFloat Sqrt(const WideFloat &value) {
  if (value.Mantissa == 0.0) return value;
  const bool odd = (value.Exponent & 1) != 0;
  const double root = __builtin_sqrt(odd ? value.Mantissa + value.Mantissa : value.Mantissa);
  return MakeWide(root, (value.Exponent - (odd ? 1 : 0)) / 2);
}
inline double Sqrt(double value) { return __builtin_sqrt(value); }

// a < b for values that are not negative (squared magnitudes).
inline bool MagnitudeLess(const WideFloat &a, const WideFloat &b) {
  if (a.Exponent != b.Exponent) return a.Exponent < b.Exponent;
  return a.Mantissa < b.Mantissa;
}
inline bool MagnitudeLess(double a, double b) { return a < b; }

} // namespace vortelia::deep

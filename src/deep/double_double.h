#pragma once
// A double-double: an unevaluated sum Hi + Lo of two doubles, |Lo| <= ulp(Hi) / 2,
// for the second look at pixels whose count double could not certify. Only
// +, - and x of doubles in a fixed order (no FMA: products split by Dekker's
// method), so it is as deterministic as double. Each operation is within
// 2^-101 of its exact result, relative (the accurate sum is within 3 x 2^-106,
// the product within 7 x 2^-106); square roots and quotients are those of Hi
// alone, within 2^-52, and serve only bounds with room for that.

#include "deep/wide_float.h"

namespace vortelia::deep {

struct DoubleDouble {
  double Hi = 0.0;
  double Lo = 0.0;
};

namespace dd_detail {

inline DoubleDouble TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

inline DoubleDouble QuickTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

inline DoubleDouble Split(double a) {
  const double t = 134217729.0 * a; // 2^27 + 1
  const double hi = t - (t - a);
  return {hi, a - hi};
}

inline DoubleDouble TwoProduct(double a, double b) {
  const double p = a * b;
  const DoubleDouble x = Split(a);
  const DoubleDouble y = Split(b);
  return {p, ((x.Hi * y.Hi - p) + x.Hi * y.Lo + x.Lo * y.Hi) + x.Lo * y.Lo};
}

} // namespace dd_detail

inline DoubleDouble operator+(const DoubleDouble &a, const DoubleDouble &b) {
  using namespace dd_detail;
  const DoubleDouble s = TwoSum(a.Hi, b.Hi);
  const DoubleDouble t = TwoSum(a.Lo, b.Lo);
  DoubleDouble u = QuickTwoSum(s.Hi, s.Lo + t.Hi);
  return QuickTwoSum(u.Hi, u.Lo + t.Lo);
}
inline DoubleDouble operator-(const DoubleDouble &a) { return {-a.Hi, -a.Lo}; }
inline DoubleDouble operator-(const DoubleDouble &a, const DoubleDouble &b) { return a + (-b); }

inline DoubleDouble operator*(const DoubleDouble &a, const DoubleDouble &b) {
  using namespace dd_detail;
  const DoubleDouble p = TwoProduct(a.Hi, b.Hi);
  return QuickTwoSum(p.Hi, p.Lo + (a.Hi * b.Lo + a.Lo * b.Hi));
}

inline DoubleDouble operator/(const DoubleDouble &a, const DoubleDouble &b) { return {a.Hi / b.Hi, 0.0}; }

inline DoubleDouble Twice(const DoubleDouble &a) { return {a.Hi + a.Hi, a.Lo + a.Lo}; }
inline DoubleDouble Scaled(const DoubleDouble &a, std::int64_t k) {
  return {Scaled(a.Hi, k), Scaled(a.Lo, k)};
}
inline DoubleDouble Abs(const DoubleDouble &a) { return a.Hi < 0.0 ? -a : a; }
inline DoubleDouble Sqrt(const DoubleDouble &a) { return {Sqrt(a.Hi), 0.0}; }
inline DoubleDouble ToReal(double value, const DoubleDouble &) { return {value, 0.0}; }

// a < b for values that are not negative.
inline bool MagnitudeLess(const DoubleDouble &a, const DoubleDouble &b) {
  return a.Hi < b.Hi || (a.Hi == b.Hi && a.Lo < b.Lo);
}

} // namespace vortelia::deep

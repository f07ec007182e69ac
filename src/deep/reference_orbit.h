#pragma once
// The reference orbit: one point per picture, chosen by a fixed rule from the
// view, iterated in MPFR at the picture's orbit precision and stored rounded to
// the pixels' type.
//
// The rule: the reference is the centre of the view, ((Xmin + Xmax) / 2,
// (Ymin + Ymax) / 2), each part rounded to the nearest number of OrbitBits
// significant bits (ties to even). Z(0) = 0, Z(k+1) = Z(k)^2 + C in MPFR at
// OrbitBits, every result rounded to nearest; the orbit ends at the first k
// with |Z(k)|^2 > 4 (computed in MPFR) or at k = M.
//
// Beside each point the orbit keeps its margin |Z(k)|^2 - 4.

#include <cstdint>
#include <string>
#include <vector>

#include "deep/deep_control.h"
#include "deep/deep_precision.h"
#include "deep/deep_view.h"
#include "deep/double_double.h"
#include "deep/wide_float.h"

namespace vortelia::deep {

// The reference point's parts as exact decimal texts.
struct ReferencePointText {
  std::string Re;
  std::string Im;
};
ReferencePointText ReferencePointOf(const DeepView &view, const DeepPrecision &precision);

template <class Real> struct ReferenceOrbit {
  std::vector<Real> Points; // Re, Im of Z(0), Z(1), ... Z(Last), each rounded to nearest
  // |Z(k)|^2 - 4 of the orbit's own Z(k), computed at 2 OrbitBits + 64 bits
  // and then rounded to nearest: the escape test near |z| = 2 needs it with an
  // error relative to itself, not to 4.
  std::vector<Real> Margins;
  std::int32_t Last = 0;
  bool Escaped = false; // Z(Last) escaped (Last < M, or the last step escaped)
};

// Computes the orbit of the view's reference. False when cancelled.
bool ComputeReferenceOrbit(const DeepView &view, const DeepPrecision &precision, const DeepControl &control,
                           ReferenceOrbit<double> &out);
bool ComputeReferenceOrbit(const DeepView &view, const DeepPrecision &precision, const DeepControl &control,
                           ReferenceOrbit<WideFloat> &out);
// The same orbit to double-double, for the second look at unsure pixels.
bool ComputeReferenceOrbit(const DeepView &view, const DeepPrecision &precision, const DeepControl &control,
                           ReferenceOrbit<DoubleDouble> &out);

} // namespace vortelia::deep

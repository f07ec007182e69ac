#pragma once
// The reference point of a view in MPFR, by the rule of reference_orbit.h.
// For the deep model's own sources.

#include "deep/deep_precision.h"
#include "deep/exact_bounds.h"

namespace vortelia::deep {

// re and im must have OrbitBits of precision.
void SetReferencePoint(mpfr_ptr re, mpfr_ptr im, const ExactBounds &bounds);

} // namespace vortelia::deep

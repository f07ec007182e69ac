#pragma once
// A pixel's count from its own point, iterated in MPFR with no reference and
// no perturbation: the last word on a pixel whose perturbed count could not be
// certified. For the deep model's own sources.
//
// The point is the pixel's exact point rounded to `bits` (to nearest); the
// steps are those of the reference orbit (reference_orbit.h), every result
// rounded to nearest at `bits`, the escape test |z|^2 > 4 in MPFR.

#include <atomic>
#include <cstdint>

#include "deep/exact_bounds.h"

namespace vortelia::deep {

// The count (1..limit + 1) of pixel (x, y) of a width x height picture of
// `bounds`; -1 when `cancel` was set (looked at every few thousand steps).
std::int32_t ExactPixelCount(const ExactBounds &bounds, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height, std::int64_t bits, std::int32_t limit,
                             const std::atomic<bool> *cancel);

} // namespace vortelia::deep

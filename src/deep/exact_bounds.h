#pragma once
// A deep view's bounds as exact rationals, and the exact pixel points and
// spacings the model is defined by. For the deep model's own sources.

#include <cstdint>

#include "deep/deep_view.h"
#include "deep/mp_values.h"

namespace vortelia::deep {

struct ExactBounds {
  Mpq Xmin;
  Mpq Xmax;
  Mpq Ymin;
  Mpq Ymax;
};

// Checks the bounds (CheckBoundText) and reads their exact values.
void ReadBounds(ExactBounds &out, const DeepView &view);

// lower + index (upper - lower) / size: the exact coordinate of a column or row.
void AxisPoint(mpq_ptr out, mpq_srcptr lower, mpq_srcptr upper, std::int64_t index, std::int64_t size);

// |upper - lower| / size: the exact spacing of the pixels along an axis.
void AxisSpacing(mpq_ptr out, mpq_srcptr lower, mpq_srcptr upper, std::int64_t size);

// s: the smaller non-zero of the two spacings, 0 when both are 0.
void PixelSpacing(mpq_ptr out, const ExactBounds &bounds, std::int32_t width, std::int32_t height);

// The largest magnitude of the four bounds.
void LargestBound(mpq_ptr out, const ExactBounds &bounds);

} // namespace vortelia::deep

#pragma once
// The pixels' offsets from the reference point: Re c - Re C depends only on the
// column, Im c - Im C only on the row, so a picture needs W + H of them. Each
// is the exact difference of the pixel's exact coordinate (Xmin + x (Xmax -
// Xmin) / W, Ymin + y (Ymax - Ymin) / H) and the reference's, rounded once to
// the pixels' type (to nearest, ties to even).

#include <cstdint>
#include <vector>

#include "deep/deep_control.h"
#include "deep/deep_precision.h"
#include "deep/deep_view.h"
#include "deep/double_double.h"
#include "deep/wide_float.h"

namespace vortelia::deep {

template <class Real> struct PixelOffsets {
  std::vector<Real> Columns; // W values
  std::vector<Real> Rows;    // H values
};

// False when cancelled.
bool ComputePixelOffsets(const DeepView &view, std::int32_t width, std::int32_t height,
                         const DeepPrecision &precision, const DeepControl &control,
                         PixelOffsets<double> &out);
bool ComputePixelOffsets(const DeepView &view, std::int32_t width, std::int32_t height,
                         const DeepPrecision &precision, const DeepControl &control,
                         PixelOffsets<WideFloat> &out);
// Rounded to double-double: Hi the nearest double, Lo the nearest double to the rest.
bool ComputePixelOffsets(const DeepView &view, std::int32_t width, std::int32_t height,
                         const DeepPrecision &precision, const DeepControl &control,
                         PixelOffsets<DoubleDouble> &out);

} // namespace vortelia::deep

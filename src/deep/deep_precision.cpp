/*
 * Derives a picture's bit counts and pixel type in exact rational arithmetic, so equal views and
 * sizes get equal answers.
 */
#include "deep/deep_precision.h"

#include "deep/deep_limits.h"
#include "deep/exact_bounds.h"
#include "deep/exact_decimal.h"

namespace vortelia::deep {

DeepPrecision PrecisionOf(const DeepView &view, std::int32_t width, std::int32_t height) {
  ExactBounds bounds;
  ReadBounds(bounds, view);
  Mpq spacing;
  PixelSpacing(spacing.get(), bounds, width, height);
  Mpq largest;
  LargestBound(largest.get(), bounds);

  DeepPrecision precision;
  if (mpq_sgn(spacing.get()) != 0) {
    Mpq ratio;
    mpq_div(ratio.get(), largest.get(), spacing.get());
    // A largest bound of 2 at spacing 2^-8 gives ratio 512, so 9 bits and 73 for the orbit; a
    // ratio of 1/2 gives -1, held at 0.
    const std::int64_t b = CeilLog2(ratio.get());
    precision.Bits = b > 0 ? b : 0;
  }
  precision.OrbitBits = precision.Bits + OrbitGuardBits;

  // The scale of the offsets: the spacing, or the point itself in a view of zero extents.
  mpq_srcptr scale = mpq_sgn(spacing.get()) != 0 ? spacing.get() : largest.get();
  Mpq threshold;
  mpq_set_ui(threshold.get(), 1, 1);
  mpq_div_2exp(threshold.get(), threshold.get(), static_cast<mp_bitcnt_t>(-WideSwitchLog2));
  // The comparison is strict: a scale of exactly 2^-960 stays in double, and so does 0.
  precision.Wide = mpq_sgn(scale) != 0 && mpq_cmp(scale, threshold.get()) < 0;
  return precision;
}

} // namespace vortelia::deep

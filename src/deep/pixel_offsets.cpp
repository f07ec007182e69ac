/*
 * Builds the column and row offsets of a view by subtracting exact rationals and rounding last.
 * Each public overload only picks the type; the shared template reads the bounds, sets the
 * reference point at OrbitBits and fills Columns, then Rows. The point comes from the same
 * SetReferencePoint as the orbit's, so offsets and orbit fit together only when both get the same
 * view and precision.
 */
#include "deep/pixel_offsets.h"

#include "deep/exact_bounds.h"
#include "deep/exact_decimal.h"
#include "deep/reference_point.h"
#include "deep/wide_convert.h"

namespace vortelia::deep {

namespace {

// The unnamed second argument carries no value; its type selects the overload.
double Nearest(mpq_srcptr value, double) { return NearestDouble(value); }
WideFloat Nearest(mpq_srcptr value, const WideFloat &) { return NearestWide(value); }
// The rest is taken exactly before its own rounding: 1 + 2^-60 gives Hi = 1 and Lo = 2^-60.
DoubleDouble Nearest(mpq_srcptr value, const DoubleDouble &) {
  const double hi = NearestDouble(value);
  Mpq rest;
  mpq_set_d(rest.get(), hi);
  mpq_sub(rest.get(), value, rest.get());
  return {hi, NearestDouble(rest.get())};
}

template <class Real>
bool AxisOffsets(mpq_srcptr lower, mpq_srcptr upper, std::int32_t size, mpfr_srcptr reference,
                 const DeepControl &control, std::vector<Real> &out) {
  // The conversion is exact, so offsets are measured from the reference as rounded to OrbitBits,
  // not from the true middle of the view.
  Mpq centre;
  mpfr_get_q(centre.get(), reference);
  Mpq point;
  out.resize(static_cast<std::size_t>(size));
  for (std::int32_t i = 0; i < size; ++i) {
    // Looks at the flag at i = 0, 256, 512 and so on; after a cancel the vector has its full size
    // but its remaining entries are not computed.
    if (i % 256 == 0 && control.Cancelled()) return false;
    AxisPoint(point.get(), lower, upper, i, size);
    mpq_sub(point.get(), point.get(), centre.get());
    out[static_cast<std::size_t>(i)] = Nearest(point.get(), Real{});
  }
  return true;
}

template <class Real>
bool Offsets(const DeepView &view, std::int32_t width, std::int32_t height, const DeepPrecision &precision,
             const DeepControl &control, PixelOffsets<Real> &out) {
  ExactBounds bounds;
  ReadBounds(bounds, view);
  const auto bits = static_cast<mpfr_prec_t>(precision.OrbitBits);
  Mpfr re(bits), im(bits);
  SetReferencePoint(re.get(), im.get(), bounds);
  return AxisOffsets(bounds.Xmin.get(), bounds.Xmax.get(), width, re.get(), control, out.Columns) &&
         AxisOffsets(bounds.Ymin.get(), bounds.Ymax.get(), height, im.get(), control, out.Rows);
}

} // namespace

bool ComputePixelOffsets(const DeepView &view, std::int32_t width, std::int32_t height,
                         const DeepPrecision &precision, const DeepControl &control,
                         PixelOffsets<double> &out) {
  return Offsets(view, width, height, precision, control, out);
}

bool ComputePixelOffsets(const DeepView &view, std::int32_t width, std::int32_t height,
                         const DeepPrecision &precision, const DeepControl &control,
                         PixelOffsets<WideFloat> &out) {
  return Offsets(view, width, height, precision, control, out);
}

bool ComputePixelOffsets(const DeepView &view, std::int32_t width, std::int32_t height,
                         const DeepPrecision &precision, const DeepControl &control,
                         PixelOffsets<DoubleDouble> &out) {
  return Offsets(view, width, height, precision, control, out);
}

} // namespace vortelia::deep

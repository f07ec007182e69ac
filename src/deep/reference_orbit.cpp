/*
 * Iterates the centre of the view in MPFR and stores each point and margin rounded to the pixels'
 * type. The three public overloads share Iterate, and ReferencePointOf repeats its setup to give
 * the same point as text. SetReferencePoint is the one place where the rule for the centre is
 * carried out, so a change there moves the orbit, the text and the pixel offsets together.
 */
#include "deep/reference_orbit.h"

#include "deep/exact_decimal.h"
#include "deep/reference_point.h"
#include "deep/wide_convert.h"

namespace vortelia::deep {

namespace {

// Steps between looks at the cancel flag and reports of progress.
constexpr std::int32_t StepsPerCheck = 4096;

// Sum and halving are exact in rationals, so the only rounding is the last one, to the precision
// out already has. Bounds -2 and 1 give -1/2.
void SetCentre(mpfr_ptr out, mpq_srcptr lower, mpq_srcptr upper) {
  Mpq centre;
  mpq_add(centre.get(), lower, upper);
  mpq_div_2exp(centre.get(), centre.get(), 1);
  mpfr_set_q(out, centre.get(), MPFR_RNDN);
}

// A finite MPFR number is an integer times a power of two, so its decimal expansion ends and can
// be written exactly.
std::string DecimalOf(mpfr_srcptr value) {
  Mpq exact;
  mpfr_get_q(exact.get(), value);
  return ExactDecimal(exact.get());
}

template <class Real>
bool Iterate(const DeepView &view, const DeepPrecision &precision, const DeepControl &control,
             ReferenceOrbit<Real> &out) {
  ExactBounds bounds;
  ReadBounds(bounds, view);
  const auto bits = static_cast<mpfr_prec_t>(precision.OrbitBits);
  Mpfr cr(bits), ci(bits);
  SetReferencePoint(cr.get(), ci.get(), bounds);

  Mpfr x(bits), y(bits), xx(bits), yy(bits), t(bits);
  // Close to |z| = 2 the subtraction of 4 cancels leading bits, so the margin carries more of
  // them: 264 for an orbit of 100.
  Mpfr margin(2 * bits + 64);
  mpfr_set_zero(x.get(), 1);
  mpfr_set_zero(y.get(), 1);
  mpfr_set_zero(xx.get(), 1);
  mpfr_set_zero(yy.get(), 1);

  const Real kind{};
  out.Points.clear();
  out.Points.reserve(2 * (static_cast<std::size_t>(view.Limit) + 1));
  out.Points.push_back(kind);
  out.Points.push_back(kind);
  out.Margins.clear();
  out.Margins.reserve(static_cast<std::size_t>(view.Limit) + 1);
  // The margin of Z(0) = 0, which keeps Margins[k] beside Points[2k] and Points[2k + 1].
  out.Margins.push_back(ToReal(-4.0, kind));
  out.Escaped = false;
  for (std::int32_t k = 1; k <= view.Limit; ++k) {
    // Z(k) = Z(k-1)^2 + C: Im first from the old parts, then Re from the old squares.
    mpfr_mul(t.get(), x.get(), y.get(), MPFR_RNDN);
    mpfr_mul_2ui(t.get(), t.get(), 1, MPFR_RNDN);
    // y may be overwritten now: the product is already in t, and the real part reads only xx and
    // yy, which still hold the old squares.
    mpfr_add(y.get(), t.get(), ci.get(), MPFR_RNDN);
    mpfr_sub(t.get(), xx.get(), yy.get(), MPFR_RNDN);
    mpfr_add(x.get(), t.get(), cr.get(), MPFR_RNDN);
    mpfr_sqr(xx.get(), x.get(), MPFR_RNDN);
    mpfr_sqr(yy.get(), y.get(), MPFR_RNDN);
    out.Points.push_back(NearestReal(x.get(), kind));
    out.Points.push_back(NearestReal(y.get(), kind));
    // One rounding for the whole sum x x + y y; adding xx and yy instead would bring in their
    // errors at OrbitBits.
    mpfr_fmma(margin.get(), x.get(), x.get(), y.get(), y.get(), MPFR_RNDN);
    mpfr_sub_ui(margin.get(), margin.get(), 4, MPFR_RNDN);
    out.Margins.push_back(NearestReal(margin.get(), kind));
    out.Last = k;
    mpfr_add(t.get(), xx.get(), yy.get(), MPFR_RNDN);
    // The comparison is strict: C = -2 gives Z(1) = -2 and then Z(k) = 2, with |Z|^2 exactly 4,
    // and runs to the limit without escaping.
    if (mpfr_cmp_ui(t.get(), 4) > 0) {
      out.Escaped = true;
      break;
    }
    if (k % StepsPerCheck == 0) {
      if (control.Cancelled()) return false;
      if (control.OrbitProgress) control.OrbitProgress(static_cast<double>(k) / view.Limit);
    }
  }
  // An orbit that escaped early also ends its progress at 1.
  if (control.OrbitProgress) control.OrbitProgress(1.0);
  return true;
}

} // namespace

void SetReferencePoint(mpfr_ptr re, mpfr_ptr im, const ExactBounds &bounds) {
  SetCentre(re, bounds.Xmin.get(), bounds.Xmax.get());
  SetCentre(im, bounds.Ymin.get(), bounds.Ymax.get());
}

ReferencePointText ReferencePointOf(const DeepView &view, const DeepPrecision &precision) {
  ExactBounds bounds;
  ReadBounds(bounds, view);
  const auto bits = static_cast<mpfr_prec_t>(precision.OrbitBits);
  Mpfr re(bits), im(bits);
  SetReferencePoint(re.get(), im.get(), bounds);
  return {DecimalOf(re.get()), DecimalOf(im.get())};
}

bool ComputeReferenceOrbit(const DeepView &view, const DeepPrecision &precision, const DeepControl &control,
                           ReferenceOrbit<double> &out) {
  return Iterate(view, precision, control, out);
}

bool ComputeReferenceOrbit(const DeepView &view, const DeepPrecision &precision, const DeepControl &control,
                           ReferenceOrbit<WideFloat> &out) {
  return Iterate(view, precision, control, out);
}

bool ComputeReferenceOrbit(const DeepView &view, const DeepPrecision &precision, const DeepControl &control,
                           ReferenceOrbit<DoubleDouble> &out) {
  return Iterate(view, precision, control, out);
}

} // namespace vortelia::deep

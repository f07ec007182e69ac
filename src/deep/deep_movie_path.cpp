#include "deep/deep_movie_path.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include "deep/deep_errors.h"
#include "deep/exact_bounds.h"
#include "deep/exact_decimal.h"
#include "deep/mp_values.h"

namespace vortelia::deep {

namespace {

// Bits kept beyond what the magnitudes ask for. The error of s(t) is a few
// units of the last place times |ln(s1 / s0)| (below 2^16 within the depth
// cap); the rounding step is at least a ten-thousandth of a pixel spacing
// and the sides below 2^32: all far inside this.
constexpr mpfr_prec_t GuardBits = 160;

std::int64_t PositiveLog2(mpq_srcptr r) {
  return mpq_sgn(r) == 0 ? 0 : std::max<std::int64_t>(0, CeilLog2(r));
}

} // namespace

struct DeepMoviePath::Axis {
  Mpq S0, S1, C0, C1;
  Mpq Q; // (c0 - c1) / (s0 - s1), where s0 != s1
  bool Pan = false;
  std::int32_t Size = 1;
  mpfr_prec_t Bits = GuardBits;

  Axis(mpq_srcptr a0, mpq_srcptr b0, mpq_srcptr a1, mpq_srcptr b1, std::int32_t size, const char *name)
      : Size(size) {
    mpq_sub(S0.get(), b0, a0);
    mpq_sub(S1.get(), b1, a1);
    if (mpq_sgn(S0.get()) == 0 || mpq_sgn(S1.get()) == 0)
      throw DeepMovieError(std::string("the movie's views need an extent in ") + name +
                           ": its bounds are equal");
    if (mpq_sgn(S0.get()) != mpq_sgn(S1.get()))
      throw DeepMovieError(std::string("the movie's views are mirrored differently in ") + name +
                           ": one has its bounds in the other order");
    mpq_add(C0.get(), a0, b0);
    mpq_div_2exp(C0.get(), C0.get(), 1);
    mpq_add(C1.get(), a1, b1);
    mpq_div_2exp(C1.get(), C1.get(), 1);
    Pan = mpq_equal(S0.get(), S1.get()) != 0;
    if (Pan) return;
    Mpq difference;
    mpq_sub(Q.get(), C0.get(), C1.get());
    mpq_sub(difference.get(), S0.get(), S1.get());
    mpq_div(Q.get(), Q.get(), difference.get());

    // Enough bits that c(t) and s(t) / 2 are far more exact than the
    // rounding step: the largest magnitude, the slope Q (c's error is about
    // |Q| s ulp), and the finest step, at the smaller extent's spacing / 1000.
    Mpq largest;
    Mpq magnitude;
    for (mpq_srcptr value : {a0, b0, a1, b1, std::as_const(S0).get(), std::as_const(S1).get()}) {
      mpq_abs(magnitude.get(), value);
      if (mpq_cmp(magnitude.get(), largest.get()) > 0) mpq_set(largest.get(), magnitude.get());
    }
    Mpq finest;
    mpq_abs(finest.get(), S0.get());
    mpq_abs(magnitude.get(), S1.get());
    if (mpq_cmp(magnitude.get(), finest.get()) < 0) mpq_set(finest.get(), magnitude.get());
    Mpq divisor;
    mpq_set_ui(divisor.get(), static_cast<unsigned long>(size) * 1000ul, 1);
    mpq_div(finest.get(), divisor.get(), finest.get()); // its inverse
    mpq_abs(magnitude.get(), Q.get());
    Bits = static_cast<mpfr_prec_t>(GuardBits + PositiveLog2(largest.get()) + PositiveLog2(magnitude.get()) +
                                    PositiveLog2(finest.get()));
  }

  // The two rounded bounds of frame k of n.
  std::pair<std::string, std::string> At(std::int64_t k, std::int64_t n) const {
    Mpq centre;
    Mpq extent;
    if (Pan) {
      // Exact: the centre moves evenly, the extent stays.
      Mpq t;
      mpq_set_si(t.get(), static_cast<long>(k), static_cast<unsigned long>(n - 1));
      mpq_canonicalize(t.get());
      mpq_sub(centre.get(), C1.get(), C0.get());
      mpq_mul(centre.get(), centre.get(), t.get());
      mpq_add(centre.get(), centre.get(), C0.get());
      mpq_set(extent.get(), S0.get());
    } else {
      Mpfr t(Bits), s(Bits), c(Bits);
      mpfr_set_si(t.get(), static_cast<long>(k), MPFR_RNDN);
      mpfr_div_si(t.get(), t.get(), static_cast<long>(n - 1), MPFR_RNDN);
      Mpq ratio;
      mpq_div(ratio.get(), S1.get(), S0.get());
      mpfr_set_q(s.get(), ratio.get(), MPFR_RNDN);
      mpfr_pow(s.get(), s.get(), t.get(), MPFR_RNDN);
      mpfr_mul_q(s.get(), s.get(), S0.get(), MPFR_RNDN);
      mpfr_sub_q(c.get(), s.get(), S1.get(), MPFR_RNDN);
      mpfr_mul_q(c.get(), c.get(), Q.get(), MPFR_RNDN);
      mpfr_add_q(c.get(), c.get(), C1.get(), MPFR_RNDN);
      mpfr_get_q(centre.get(), c.get());
      mpfr_get_q(extent.get(), s.get());
    }
    Mpq half;
    mpq_div_2exp(half.get(), extent.get(), 1);
    Mpq low;
    Mpq high;
    mpq_sub(low.get(), centre.get(), half.get());
    mpq_add(high.get(), centre.get(), half.get());
    Mpq step;
    AxisSpacing(step.get(), low.get(), high.get(), Size);
    Mpq thousand;
    mpq_set_ui(thousand.get(), 1000, 1);
    mpq_div(step.get(), step.get(), thousand.get());
    const std::int64_t places = LeastDecimalPlaces(step.get());
    return {RoundedDecimal(low.get(), places), RoundedDecimal(high.get(), places)};
  }
};

DeepMoviePath::DeepMoviePath(const DeepView &start, const DeepView &end, std::int64_t frames,
                             std::int32_t width, std::int32_t height)
    : start_(start), end_(end), frames_(frames) {
  end_.Limit = start.Limit;
  end_.Scheme = start.Scheme;
  ExactBounds from;
  ReadBounds(from, start);
  ExactBounds to;
  ReadBounds(to, end);
  if (frames < 2) throw DeepMovieError("a movie needs at least 2 frames");
  x_ = std::make_unique<Axis>(from.Xmin.get(), from.Xmax.get(), to.Xmin.get(), to.Xmax.get(), width,
                              "Re c (Xmin, Xmax)");
  y_ = std::make_unique<Axis>(from.Ymin.get(), from.Ymax.get(), to.Ymin.get(), to.Ymax.get(), height,
                              "Im c (Ymin, Ymax)");
  // The extent is monotone along the path, and each bound lies between its
  // two ends: the frames next to the ends have the longest texts.
  for (const std::int64_t k : {std::int64_t{1}, frames - 2}) {
    if (k <= 0 || k >= frames - 1) continue;
    try {
      CheckDeepView(Computed(k));
    } catch (const DeepViewError &error) {
      throw DeepViewError("frame " + std::to_string(k) + " of the movie: " + error.what());
    }
  }
}

DeepMoviePath::~DeepMoviePath() = default;

DeepView DeepMoviePath::Frame(std::int64_t frame) const {
  if (frame <= 0) return start_;
  if (frame >= frames_ - 1) return end_;
  return Computed(frame);
}

DeepView DeepMoviePath::Computed(std::int64_t frame) const {
  DeepView view = start_;
  std::tie(view.Xmin, view.Xmax) = x_->At(frame, frames_);
  std::tie(view.Ymin, view.Ymax) = y_->At(frame, frames_);
  return view;
}

DeepView DeepMovieFrameView(const DeepView &start, const DeepView &end, std::int64_t frame,
                            std::int64_t frames, std::int32_t width, std::int32_t height) {
  return DeepMoviePath(start, end, frames, width, height).Frame(frame);
}

} // namespace vortelia::deep

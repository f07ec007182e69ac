/*
 * Counts a pixel's iterations directly in MPFR and uses the result to judge the engine's counts.
 * The constructor turns the view's decimal texts into exact rationals and chooses three
 * precisions. Pixel then iterates the pixel's exact point at each of them, and calls the verdict
 * settled when the counts agree and the point is far enough from the boundary. CheckAgainstOracle
 * spreads such verdicts over threads and sorts the engine's differences into settled and unsettled
 * ones.
 */
#include "deep_oracle.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "deep/deep_precision.h"
#include "deep/deep_text.h"
#include "deep/exact_decimal.h"
#include "deep/mp_values.h"

namespace vortelia::deep {

namespace {

// The distance estimate and the derivative need only a few bits, but MPFR's exponent range.
constexpr mpfr_prec_t EstimateBits = 64;

// z0 = 0, z(k+1) = z(k)^2 + c at `bits`; returns the first n >= 1 with |z(n)|^2 > 4, or limit + 1.
// With `distance`, also carries dz/dc and keeps the least squared distance estimate in it.
std::int32_t Iterate(mpq_srcptr cre, mpq_srcptr cim, mpfr_prec_t bits, std::int32_t limit,
                     mpfr_ptr distance) {
  Mpfr cr(bits), ci(bits), x(bits), y(bits), xx(bits), yy(bits), t(bits), z2(bits);
  mpfr_set_q(cr.get(), cre, MPFR_RNDN);
  mpfr_set_q(ci.get(), cim, MPFR_RNDN);
  for (Mpfr *v : {&x, &y, &xx, &yy})
    mpfr_set_zero(v->get(), 1);
  Mpfr dr(EstimateBits), di(EstimateBits), a(EstimateBits), b(EstimateBits), e(EstimateBits), f(EstimateBits);
  mpfr_set_zero(dr.get(), 1);
  mpfr_set_zero(di.get(), 1);
  // Starts at infinity so that the first finite estimate replaces it.
  if (distance != nullptr) mpfr_set_inf(distance, 1);

  for (std::int32_t n = 1; n <= limit; ++n) {
    // Has to run before z is updated, because the derivative's step uses the previous z.
    if (distance != nullptr) {
      // dz' = 2 z dz + 1 from the previous z.
      mpfr_mul(a.get(), x.get(), dr.get(), MPFR_RNDN);
      mpfr_mul(b.get(), y.get(), di.get(), MPFR_RNDN);
      mpfr_sub(e.get(), a.get(), b.get(), MPFR_RNDN);
      mpfr_mul(a.get(), x.get(), di.get(), MPFR_RNDN);
      mpfr_mul(b.get(), y.get(), dr.get(), MPFR_RNDN);
      mpfr_add(f.get(), a.get(), b.get(), MPFR_RNDN);
      mpfr_mul_2ui(e.get(), e.get(), 1, MPFR_RNDN);
      mpfr_add_ui(dr.get(), e.get(), 1, MPFR_RNDN);
      mpfr_mul_2ui(di.get(), f.get(), 1, MPFR_RNDN);
    }
    // Both products of the old z are needed: 2xy is taken before y changes, and x is built from xx
    // and yy, which still hold the old squares.
    mpfr_mul(t.get(), x.get(), y.get(), MPFR_RNDN);
    mpfr_mul_2ui(t.get(), t.get(), 1, MPFR_RNDN);
    mpfr_add(y.get(), t.get(), ci.get(), MPFR_RNDN);
    mpfr_sub(t.get(), xx.get(), yy.get(), MPFR_RNDN);
    mpfr_add(x.get(), t.get(), cr.get(), MPFR_RNDN);
    // Serves the escape test now and the next step's x.
    mpfr_sqr(xx.get(), x.get(), MPFR_RNDN);
    mpfr_sqr(yy.get(), y.get(), MPFR_RNDN);
    mpfr_add(z2.get(), xx.get(), yy.get(), MPFR_RNDN);
    if (distance != nullptr) {
      // (|z|^2 - 4)^2 / (4 |z|^2 |dz|^2): the squared distance estimate.
      mpfr_sub_ui(a.get(), z2.get(), 4, MPFR_RNDN);
      mpfr_sqr(a.get(), a.get(), MPFR_RNDN);
      mpfr_sqr(e.get(), dr.get(), MPFR_RNDN);
      mpfr_sqr(f.get(), di.get(), MPFR_RNDN);
      mpfr_add(e.get(), e.get(), f.get(), MPFR_RNDN);
      mpfr_mul(e.get(), e.get(), z2.get(), MPFR_RNDN);
      mpfr_mul_2ui(e.get(), e.get(), 2, MPFR_RNDN);
      mpfr_div(a.get(), a.get(), e.get(), MPFR_RNDN);
      // A zero divisor gives infinity or NaN, and neither compares as less, so the least estimate
      // so far stays.
      if (mpfr_less_p(a.get(), distance)) mpfr_set(distance, a.get(), MPFR_RNDN);
    }
    // Strictly greater: c = 1 gives |z|^2 = 1, 4, 25 and returns 3, not 2.
    if (mpfr_cmp_ui(z2.get(), 4) > 0) return n;
  }
  return limit + 1;
}

// The exact coordinate lower + index (upper - lower) / size, written out here on purpose.
void PointOnAxis(mpq_ptr out, mpq_srcptr lower, mpq_srcptr upper, std::int32_t index, std::int32_t size) {
  Mpq extent;
  // Negative in a mirrored view, where the points then run downwards from `lower`. Rationals keep
  // every step free of rounding: column 95 of 380 over -2..1.25 is -2 + 3.25 * 95 / 380 = -1.1875.
  mpq_sub(extent.get(), upper, lower);
  Mpq scaled;
  mpq_set_si(scaled.get(), index, 1);
  mpq_mul(extent.get(), extent.get(), scaled.get());
  mpq_set_si(scaled.get(), size, 1);
  mpq_div(extent.get(), extent.get(), scaled.get());
  mpq_add(out, lower, extent.get());
}

} // namespace

// Worked out once in the constructor and only read afterwards, so that threads can share one
// oracle.
struct DeepOracle::Exact {
  Mpq Xmin, Xmax, Ymin, Ymax;
  Mpq Spacing; // s, 0 in a view of zero extents
  mpfr_prec_t Bits[3] = {};
};

DeepOracle::DeepOracle(const DeepView &view, std::int32_t width, std::int32_t height)
    : exact_(std::make_unique<Exact>()), view_(view), width_(width), height_(height) {
  CheckDeepView(view);
  SetDecimal(exact_->Xmin.get(), ParseDecimal(view.Xmin));
  SetDecimal(exact_->Xmax.get(), ParseDecimal(view.Xmax));
  SetDecimal(exact_->Ymin.get(), ParseDecimal(view.Ymin));
  SetDecimal(exact_->Ymax.get(), ParseDecimal(view.Ymax));
  Mpq sx, sy, size;
  mpq_sub(sx.get(), exact_->Xmax.get(), exact_->Xmin.get());
  // Mirrored views have negative extents, but a spacing is a length.
  mpq_abs(sx.get(), sx.get());
  mpq_set_si(size.get(), width, 1);
  mpq_div(sx.get(), sx.get(), size.get());
  mpq_sub(sy.get(), exact_->Ymax.get(), exact_->Ymin.get());
  mpq_abs(sy.get(), sy.get());
  mpq_set_si(size.get(), height, 1);
  mpq_div(sy.get(), sy.get(), size.get());
  // Takes the smaller spacing that is not zero; it is 0 only when both are. For 380 x 239 over
  // 3.25 x 2.5, x wins with 0.00855 against 0.01046.
  const bool useX = mpq_sgn(sx.get()) != 0 && (mpq_sgn(sy.get()) == 0 || mpq_cmp(sx.get(), sy.get()) <= 0);
  mpq_set(exact_->Spacing.get(), useX ? sx.get() : sy.get());

  const std::int64_t b = PrecisionOf(view, width, height).Bits;
  // For b = 53 these are 77, 117 and 234 bits. The order matters: Pixel takes the last as its
  // verdict, and the middle one is the timing reference.
  exact_->Bits[0] = static_cast<mpfr_prec_t>(b + 24);
  exact_->Bits[1] = static_cast<mpfr_prec_t>(b + 64);
  exact_->Bits[2] = static_cast<mpfr_prec_t>(2 * (b + 64));
}

// Defined here, where Exact is complete, as the unique_ptr's deleter needs.
DeepOracle::~DeepOracle() = default;

OracleVerdict DeepOracle::Pixel(std::int32_t x, std::int32_t y) const {
  Mpq cre, cim;
  PointOnAxis(cre.get(), exact_->Xmin.get(), exact_->Xmax.get(), x, width_);
  PointOnAxis(cim.get(), exact_->Ymin.get(), exact_->Ymax.get(), y, height_);
  OracleVerdict verdict;
  Mpfr distance(EstimateBits);
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    // Only the most precise run carries the distance estimate.
    verdict.Counts[i] =
        Iterate(cre.get(), cim.get(), exact_->Bits[i], view_.Limit, i == 2 ? distance.get() : nullptr);
    verdict.Seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  verdict.Count = verdict.Counts[2];

  // The distance in pixel spacings, and eta = max(2^-24, 2^-48 n (W + H)).
  mpfr_sqrt(distance.get(), distance.get(), MPFR_RNDN);
  // With no extent there is nothing to divide by; the distance becomes infinite and the agreement
  // of the counts alone settles the pixel.
  const bool zeroSpacing = mpq_sgn(exact_->Spacing.get()) == 0;
  if (!zeroSpacing) mpfr_div_q(distance.get(), distance.get(), exact_->Spacing.get(), MPFR_RNDN);
  verdict.Distance =
      zeroSpacing ? std::numeric_limits<double>::infinity() : mpfr_get_d(distance.get(), MPFR_RNDN);
  // A point that never escapes counts limit + 1, one more than the steps taken. At 380 x 239 the
  // second term of eta overtakes 2^-24 from about 27,100 steps.
  const double n = std::min(verdict.Count, view_.Limit);
  verdict.Eta = std::max(0x1p-24, 0x1p-48 * n * (static_cast<double>(width_) + height_));
  verdict.Settled = verdict.Counts[0] == verdict.Counts[2] && verdict.Counts[1] == verdict.Counts[2] &&
                    verdict.Distance > verdict.Eta;
  return verdict;
}

std::vector<PixelAt> SamplePixels(std::int32_t width, std::int32_t height, std::int64_t samples,
                                  std::uint64_t seed) {
  std::vector<PixelAt> pixels;
  const std::int64_t all = static_cast<std::int64_t>(width) * height;
  // Also keeps the loop below finite, which needs more pixels than samples to find new ones.
  if (samples >= all) {
    for (std::int32_t y = 0; y < height; ++y)
      for (std::int32_t x = 0; x < width; ++x)
        pixels.push_back({x, y});
    return pixels;
  }
  std::mt19937_64 random(seed);
  std::set<std::int64_t> taken;
  while (static_cast<std::int64_t>(pixels.size()) < samples) {
    // Index 500 at width 380 is pixel (120, 1). The same seed gives the same pixels.
    const auto index = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(all));
    if (!taken.insert(index).second) continue;
    pixels.push_back({static_cast<std::int32_t>(index % width), static_cast<std::int32_t>(index / width)});
  }
  return pixels;
}

OracleSummary CheckAgainstOracle(const DeepOracle &oracle, const std::vector<std::int32_t> &engineCounts,
                                 std::int32_t width, const std::vector<PixelAt> &pixels,
                                 std::int32_t threads) {
  std::vector<OracleVerdict> verdicts(pixels.size());
  std::vector<double> seconds(pixels.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The atomic counter hands each index to one thread, which writes only that element of the
    // presized vectors, so no lock is needed.
    for (std::size_t i = next++; i < pixels.size(); i = next++) {
      const auto start = std::chrono::steady_clock::now();
      verdicts[i] = oracle.Pixel(pixels[i].X, pixels[i].Y);
      seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
  };
  std::vector<std::thread> workers;
  // Starts at 1 because the calling thread works too; with 1 thread or fewer it works alone.
  for (std::int32_t i = 1; i < threads; ++i)
    workers.emplace_back(work);
  work();
  for (auto &worker : workers)
    worker.join();

  // Summed after the joins and in the order of `pixels`, so the lists do not depend on how the
  // threads ran.
  OracleSummary summary;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const PixelAt at = pixels[i];
    const std::int32_t engine = engineCounts[static_cast<std::size_t>(at.Y) * width + at.X];
    const OracleVerdict &verdict = verdicts[i];
    ++summary.Checked;
    // Adds up time across threads, so it can exceed the elapsed time.
    summary.OracleSeconds += seconds[i];
    summary.PlainSeconds += verdicts[i].Seconds[1];
    // Agreeing counts settled pixels only, so Settled is Agreeing plus the size of Wrong.
    if (verdict.Settled) {
      ++summary.Settled;
      if (engine == verdict.Count) {
        ++summary.Agreeing;
      } else {
        summary.Wrong.push_back({at, engine, verdict});
      }
    } else if (engine != verdict.Count) {
      summary.Unsettled.push_back({at, engine, verdict});
    }
  }
  return summary;
}

} // namespace vortelia::deep

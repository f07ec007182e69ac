#pragma once
// A second look at the pixels whose error bound could not decide an escape
// test (perturbation_kernel.h). Each is judged on its own, so the result does
// not depend on threads or on the order of pixels:
//
// 1. The same loop again, step by step, carrying dz/dc: first in the
//    pixel's own type, then, for a picture in double that this does not
//    clear, in double-double (with the orbit and the offset rounded to
//    double-double, so the bound is some 2^48 times smaller). At every unsure test the uncertainty of |z|^2
//    over 2 |z| |dz/dc| is at most how far c must move, in the worst case, for the test to go the other way.
//    A settled pixel (see tools/deep_oracle.h) keeps every |z|^2 further than eta pixel spacings of such
//    moves from 4, eta = max(2^-24, 2^-48 n (W + H)); when every ratio is below eta / 2 spacings (half for
//    the error of dz/dc itself), no test of a settled pixel can have gone
//    wrong, and this pass's count stands. A pass without unsure tests is exact.
// 2. Otherwise the pixel's own point is iterated in MPFR at the orbit's
//    precision (exact_pixel.h), which is what the oracle does at b + 64 bits.

#include <cstdint>

#include "deep/exact_pixel.h"
#include "deep/perturbation_kernel.h"

namespace vortelia::deep {

// The double-double look of a double picture.
struct FinerLook {
  const OrbitPoints<DoubleDouble> *Orbit = nullptr; // nullptr: not available (memory), straight to MPFR
  DoubleDouble Spacing;
  const DoubleDouble *Columns = nullptr; // the pixels' offsets rounded to double-double
  const DoubleDouble *Rows = nullptr;
};

// What a row needs to judge its unsure pixels.
template <class Real> struct UnsureContext {
  const OrbitPoints<Real> *Orbit = nullptr;
  const ExactBounds *Bounds = nullptr;
  Real Spacing{}; // s rounded down a little; 0 for a view of zero extents
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int32_t Limit = 0;
  std::int64_t OrbitBits = 0;
};

struct UnsureTally {
  std::uint64_t Exact = 0; // pixels counted again in MPFR
};

namespace unsure_detail {

// The count of the derivative pass when it clears the pixel, else -1.
template <class Real>
std::int32_t ClearedCount(const OrbitPoints<Real> &orbit, Real dcr, Real dci, Real spacing,
                          std::int32_t width, std::int32_t height, std::int32_t limit) {
  UnsureJudgement<Real> judgement;
  PixelTally ignored;
  const std::int32_t count = IteratePixel<true>(orbit, dcr, dci, limit, ignored, &judgement).Count;
  const double n = count <= limit ? count : limit;
  const double eta = 0x1p-48 * n * (static_cast<double>(width) + height);
  const double halfEta = (eta > 0x1p-24 ? eta : 0x1p-24) / 2;
  const Real allowed = spacing * ToReal(halfEta, dcr);
  return judgement.Judged && MagnitudeLess(judgement.WorstRatio, allowed) ? count : -1;
}

} // namespace unsure_detail

// The certified count of unsure pixel (x, y); -1 when cancelled. `finer` is
// the double-double look for a double picture, nullptr for a wide one.
template <class Real>
std::int32_t JudgeUnsurePixel(const UnsureContext<Real> &context, std::int32_t x, std::int32_t y, Real dcr,
                              Real dci, const FinerLook *finer, UnsureTally &tally,
                              const std::atomic<bool> *cancel) {
  // The pixel's own type first: its doubt is often already far below what
  // a settled pixel allows, and it costs a fraction of double-double's.
  std::int32_t count = unsure_detail::ClearedCount(*context.Orbit, dcr, dci, context.Spacing, context.Width,
                                                   context.Height, context.Limit);
  if (count < 0 && finer != nullptr && finer->Orbit != nullptr) {
    // In double-double most pixels have no unsure test at all: their count
    // stands without the derivative, which costs as much again.
    PixelTally ignored;
    const PixelCount plain =
        IteratePixel<false>(*finer->Orbit, finer->Columns[x], finer->Rows[y], context.Limit, ignored,
                            static_cast<UnsureJudgement<DoubleDouble> *>(nullptr), true);
    count = !plain.Unsure
                ? plain.Count
                : unsure_detail::ClearedCount(*finer->Orbit, finer->Columns[x], finer->Rows[y],
                                              finer->Spacing, context.Width, context.Height, context.Limit);
  }
  if (count >= 0) return count;
  ++tally.Exact;
  return ExactPixelCount(*context.Bounds, x, y, context.Width, context.Height, context.OrbitBits,
                         context.Limit, cancel);
}

} // namespace vortelia::deep

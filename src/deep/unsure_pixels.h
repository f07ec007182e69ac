#pragma once
// A second look at the pixels whose error bound could not decide an escape
// test (perturbation_kernel.h). Each is judged on its own, so the result does
// not depend on threads or on the order of pixels:
//
// 1. The same loop again, carrying dz/dc. At every unsure test the uncertainty
//    of |z|^2 over 2 |z| |dz/dc| is at most how far c must move, in the worst
//    case, for the test to go the other way. A settled pixel (see
//    tools/deep_oracle.h) keeps every |z|^2 further than eta pixel spacings
//    of such moves from 4, eta = max(2^-24, 2^-48 n (W + H)); when every
//    ratio is below eta / 2 spacings (half for the error of dz/dc itself), no
//    test of a settled pixel can have gone wrong, and the count stands.
// 2. Otherwise the pixel's own point is iterated in MPFR at the orbit's
//    precision (exact_pixel.h), which is what the oracle does at b + 64 bits.

#include <cstdint>

#include "deep/exact_pixel.h"
#include "deep/perturbation_kernel.h"

namespace vortelia::deep {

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

// The certified count of unsure pixel (x, y) whose perturbed count is `count`;
// -1 when cancelled.
template <class Real>
std::int32_t JudgeUnsurePixel(const UnsureContext<Real> &context, std::int32_t x, std::int32_t y, Real dcr,
                              Real dci, std::int32_t count, UnsureTally &tally,
                              const std::atomic<bool> *cancel) {
  UnsureJudgement<Real> judgement;
  PixelTally ignored;
  IteratePixel<true>(*context.Orbit, dcr, dci, context.Limit, ignored, &judgement);
  const double n = count <= context.Limit ? count : context.Limit;
  const double eta = 0x1p-48 * n * (static_cast<double>(context.Width) + context.Height);
  const double halfEta = (eta > 0x1p-24 ? eta : 0x1p-24) / 2;
  const Real allowed = context.Spacing * ToReal(halfEta, dcr);
  if (judgement.Judged && MagnitudeLess(judgement.WorstRatio, allowed)) return count;
  ++tally.Exact;
  return ExactPixelCount(*context.Bounds, x, y, context.Width, context.Height, context.OrbitBits,
                         context.Limit, cancel);
}

} // namespace vortelia::deep

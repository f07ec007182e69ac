#pragma once
// The per-pixel loop of the deep model: the pixel's offset d from the
// reference orbit Z, iterated as
//
//   d(k+1) = (2 Z(m) + d(k)) d(k) + dc,   z = Z(m+1) + d(k+1),
//
// with these operations in this order and nothing else (u = 2 Z + d):
//
//   ur = 2 Zr + dr           ui = 2 Zi + di
//   dr' = (ur dr - ui di) + dcr
//   di' = (ur di + ui dr) + dci
//   zr = Zr' + dr'           zi = Zi' + di'
//   |z|^2 = zr zr + zi zi    |d|^2 = dr' dr' + di' di'
//
// The count is the first n >= 1 with |z|^2 > 4, M + 1 when none up to M.
// Rebasing: when |z|^2 < |d|^2, or when the reference orbit ends (Z(m+1) is
// its last point), the pixel goes on from d = z with m = 0, Z(0) being 0.
// Real is double or WideFloat; a row is one call, so vector lanes can take
// its place with the same operations in the same order.

#include <atomic>
#include <cstdint>

#include "deep/wide_float.h"

namespace vortelia::deep {

// The reference orbit as the kernel reads it: Points[2m] and Points[2m + 1]
// are Re and Im of Z(m) for m = 0..Last, Z(0) = 0.
template <class Real> struct OrbitPoints {
  const Real *Points = nullptr;
  std::int32_t Last = 0;
};

// What the pixels of a row cost.
struct PixelTally {
  std::uint64_t Steps = 0;   // iterations: the sum of the counts, M for a pixel that did not escape
  std::uint64_t Rebases = 0; // restarts from the orbit's beginning
};

inline double FourOf(double) { return 4.0; }
inline WideFloat FourOf(const WideFloat &) { return WideFloat{1.0, 2}; }

template <class Real>
std::int32_t PixelCount(const OrbitPoints<Real> &orbit, Real dcr, Real dci, std::int32_t limit,
                        PixelTally &tally) {
  const Real four = FourOf(dcr);
  const Real *points = orbit.Points;
  Real dr{}; // zero in either type
  Real di{};
  std::int32_t m = 0;
  for (std::int32_t n = 1; n <= limit; ++n) {
    const Real ur = Twice(points[2 * m]) + dr;
    const Real ui = Twice(points[2 * m + 1]) + di;
    const Real nr = (ur * dr - ui * di) + dcr;
    const Real ni = (ur * di + ui * dr) + dci;
    dr = nr;
    di = ni;
    ++m;
    const Real zr = points[2 * m] + dr;
    const Real zi = points[2 * m + 1] + di;
    const Real z2 = zr * zr + zi * zi;
    if (MagnitudeLess(four, z2)) {
      tally.Steps += static_cast<std::uint64_t>(n);
      return n;
    }
    const Real d2 = dr * dr + di * di;
    if (MagnitudeLess(z2, d2) || m == orbit.Last) {
      dr = zr;
      di = zi;
      m = 0;
      ++tally.Rebases;
    }
  }
  tally.Steps += static_cast<std::uint64_t>(limit);
  return limit + 1;
}

// The counts of one row: column offsets dcr[0..width), the row's offset dci.
// Stops early (returning false) when `cancel` is set, checked at every pixel.
template <class Real>
bool CountRow(const OrbitPoints<Real> &orbit, const Real *columns, std::int32_t width, Real dci,
              std::int32_t limit, std::int32_t *counts, PixelTally &tally, const std::atomic<bool> *cancel) {
  for (std::int32_t x = 0; x < width; ++x) {
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return false;
    counts[x] = PixelCount(orbit, columns[x], dci, limit, tally);
  }
  return true;
}

} // namespace vortelia::deep

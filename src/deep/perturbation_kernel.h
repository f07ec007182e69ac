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
// Real is double or WideFloat (or DoubleDouble, for a second look); a row is one call, so vector lanes can
// take its place with the same operations in the same order.
//
// Beside d the loop carries E, a bound of the absolute error of d against the
// exact orbit of the pixel's exact point (norms: |.| Euclidean, |.|1 the sum of
// the parts' magnitudes, |.| <= |.|1; u = 2^-53, the unit roundoff). With e the
// error of d and zeta that of the stored Z (|zeta| <= u |Z|), the exact step
// from the computed values is off by 2 (Z + d) e - e^2 + 2 zeta (d - e) + the
// offset's rounding (<= u |dc|1), Z + d being the previous z up to its own
// rounding. The step's own roundings (2 Z + d, two products, a difference and
// the sum with dc, each part) come to at most 3.01 u |2 Z + d|1 |d|1 + u |d'|1,
// and 2 |zeta| (|d| + E) <= u A (|d|1 + E). So, with A = |2 Z + d|1 + |d|1,
//
//   E' = (2 |z| (1 + 2^-41) + E) E + 2^-50 A (E + |d|1) + 2^-52 |d'|1 + Fixed,
//   Fixed = 2^-52 |dc|1 + 2^-(b + 58),
//
// the last term for the reference orbit's own roundings in MPFR (below
// 2^-(b + 58) a step). The slack (8 u for 4.01 u, 2^-41 on the growth) also
// covers E's own roundings, a few u relative a step. The wide type rounds
// each operation as double does, only without underflow (in double, Fixed is
// at least 2^-1068, above a step's subnormal roundings); a double-double's
// operations are within 2^-101, so its constants are 2^-48 of these. The computed z is
// then within delta = E' + 2^-51 (|z| + |d'|1) of the exact one (the stored Z'
// and the sum each round once), and its |z|^2 within (2 |z| + delta) delta +
// 2^-51 |z|^2 of the exact |z|^2 (with 2^-41 of slack on 2 |z|). An escape test
// whose |z|^2 lies that close to 4 may have gone either way: the pixel is
// unsure. A rebase continues from the computed z, with delta as its bound.
// Within 2^-10 of 4, where |z|^2 itself cannot be rounded finely enough, the
// test is taken instead from the orbit's margin (see the loop).
//
// Where the table of merged steps (bla_table.h) has an entry for the pixel's
// |d|1 + E, the loop takes that many steps at once, with the entry's bound of
// E; the points inside such a block are certainly inside |z| < 2.
//
// The same loop can carry dz/dc (dz(k+1)/dc = 2 z(k) dz(k)/dc + 1) to judge
// an unsure pixel: at each unsure test it keeps the worst ratio of the
// uncertainty of |z|^2 to 2 |z| |dz/dc|, the distance in c by which a settled
// pixel's |z|^2 keeps away from 4 (see unsure_pixels.h).

#include <atomic>
#include <cstdint>

#include <type_traits>

#include "deep/bla_table.h"
#include "deep/double_double.h"
#include "deep/wide_float.h"

namespace vortelia::deep {

// The reference orbit as the kernel reads it: Points[2m] and Points[2m + 1]
// are Re and Im of Z(m) for m = 0..Last, Z(0) = 0; Margins[m] is |Z(m)|^2 - 4.
template <class Real> struct OrbitPoints {
  const Real *Points = nullptr;
  const Real *Margins = nullptr;
  std::int32_t Last = 0;
  // 2^-(b + 58): a bound of the reference orbit's rounding in MPFR at one step.
  Real StepRounding{};
  // Merged steps (bla_table.h); nullptr: every step one by one.
  const BlaTable<Real> *Table = nullptr;
};

// What the pixels of a row cost.
struct PixelTally {
  std::uint64_t Steps = 0;   // iterations: the sum of the counts, M for a pixel that did not escape
  std::uint64_t Rebases = 0; // restarts from the orbit's beginning
  std::uint64_t Unsure = 0;  // pixels with an escape test the error bound could not decide
  std::uint64_t Skipped = 0; // steps taken in merged steps
  std::uint64_t Merges = 0;  // merged steps taken

  PixelTally &operator+=(const PixelTally &other) {
    Steps += other.Steps;
    Rebases += other.Rebases;
    Unsure += other.Unsure;
    Skipped += other.Skipped;
    Merges += other.Merges;
    return *this;
  }
};

struct PixelCount {
  std::int32_t Count = 0;
  bool Unsure = false;
};

// What the derivative pass of an unsure pixel finds: the worst ratio, and
// whether the pass could judge at all (finite values, the error below |z|).
template <class Real> struct UnsureJudgement {
  Real WorstRatio{};
  bool Judged = true;
};

namespace kernel_detail {

inline double FourOf(double) { return 4.0; }
inline WideFloat FourOf(const WideFloat &) { return WideFloat{1.0, 2}; }
inline double OneOf(double) { return 1.0; }
inline WideFloat OneOf(const WideFloat &) { return WideFloat{1.0, 0}; }
inline bool IsZero(double value) { return value == 0.0; }
inline bool IsZero(const WideFloat &value) { return value.Mantissa == 0.0; }

// 2 (1 + 2^-41) |z|, and for double a floor far below any error that matters,
// so that a |z|^2 lost below double's range still counts.
inline double GrowthOf(double r) { return r * (2.0 + 0x1p-40) + 0x1p-500; }
inline WideFloat GrowthOf(const WideFloat &r) { return r * WideFloat{1.0 + 0x1p-41, 1}; }

inline bool Finite(double value) { return value - value == 0.0; }
inline bool Finite(const WideFloat &value) { return Finite(value.Mantissa); }

inline DoubleDouble FourOf(const DoubleDouble &) { return {4.0, 0.0}; }
inline DoubleDouble OneOf(const DoubleDouble &) { return {1.0, 0.0}; }
inline bool IsZero(const DoubleDouble &value) { return value.Hi == 0.0; }
inline DoubleDouble GrowthOf(const DoubleDouble &r) {
  return r * DoubleDouble{2.0 + 0x1p-40, 0.0} + DoubleDouble{0x1p-500, 0.0};
}
inline bool Finite(const DoubleDouble &value) { return Finite(value.Hi); }

inline bool IsPositive(double value) { return value > 0.0; }
inline bool IsPositive(const WideFloat &value) { return value.Mantissa > 0.0; }
inline bool IsPositive(const DoubleDouble &value) { return value.Hi > 0.0; }

// How many bits finer than double's the type rounds: a double-double's
// operations are within 2^-101 relative, 48 bits below double's 2^-53.
inline constexpr std::int64_t FinerBits(double) { return 0; }
inline constexpr std::int64_t FinerBits(const WideFloat &) { return 0; }
inline constexpr std::int64_t FinerBits(const DoubleDouble &) { return 48; }

} // namespace kernel_detail

// The kernel for one pixel. With WithDerivative, `judgement` collects the
// derivative's verdict of the unsure tests (see above).
template <bool WithDerivative, class Real>
PixelCount IteratePixel(const OrbitPoints<Real> &orbit, Real dcr, Real dci, std::int32_t limit,
                        PixelTally &tally, UnsureJudgement<Real> *judgement = nullptr,
                        bool stopWhenUnsure = false) {
  using namespace kernel_detail;
  const Real four = FourOf(dcr);
  const Real one = OneOf(dcr);
  const Real *points = orbit.Points;
  constexpr std::int64_t finer = FinerBits(Real{});
  const Real dcAbs = Abs(dcr) + Abs(dci);
  const Real fixed = Scaled(dcAbs, -52 - finer) + orbit.StepRounding;
  Real dr{}; // zero in either type
  Real di{};
  Real zr{};
  Real zi{};
  Real dAbs{};   // |d|1
  Real error{};  // E
  Real growth{}; // 2 |z| (1 + 2^-41) of the previous z
  Real fr{};     // dz/dc
  Real fi{};
  // Outside these the test is certain without computing its doubt: with E <= 2^-22 and |d|1 <= 2^8,
  // delta < 2^-21 + 2^-51 |z|, so the doubt is below 2^-18 for |z| <= 3 and below 5/9 |z|^2 <=
  // |z|^2 - 4 above.
  const Real nearFour = ToReal(0x1p-10, dcr);
  const Real smallError = ToReal(0x1p-22, dcr);
  const Real smallOffset = ToReal(0x1p8, dcr);
  const Real errorCap = ToReal(0x1p32, dcr);
  bool unsure = false;
  std::int32_t m = 0;
  for (std::int32_t n = 1; n <= limit; ++n) {
    bool merged = false;
    if constexpr (!WithDerivative && !std::is_same_v<Real, DoubleDouble>) {
      std::int32_t length = 0;
      const BlaStep<Real> *step =
          orbit.Table != nullptr ? orbit.Table->Find(m, dAbs + error, limit - n + 1, length) : nullptr;
      if (step != nullptr) {
        // The inner points cannot escape (bla_table.h), so the next test is
        // the block's last point's.
        TakeMergedStep(*step, dr, di, error, dAbs, dcr, dci, dcAbs, fixed);
        if (MagnitudeLess(errorCap, error)) error = errorCap;
        dAbs = Abs(dr) + Abs(di);
        m += length;
        n += length - 1;
        tally.Skipped += static_cast<std::uint64_t>(length);
        ++tally.Merges;
        merged = true;
      }
    }
    if (!merged) {
      const Real ur = Twice(points[2 * m]) + dr;
      const Real ui = Twice(points[2 * m + 1]) + di;
      const Real nr = (ur * dr - ui * di) + dcr;
      const Real ni = (ur * di + ui * dr) + dci;
      const Real a = (Abs(ur) + Abs(ui)) + dAbs;
      const Real nAbs = Abs(nr) + Abs(ni);
      error = (growth + error) * error +
              (Scaled(a * (error + dAbs), -50 - finer) + (Scaled(nAbs, -52 - finer) + fixed));
      // Past 2^32 the bound squares itself every step; held there it still
      // leaves every escape test undecided (the doubt exceeds 2^64), and the
      // wide type's exponent cannot overflow.
      if (MagnitudeLess(errorCap, error)) error = errorCap;
      if constexpr (WithDerivative) {
        const Real gr = Twice(zr * fr - zi * fi) + one;
        const Real gi = Twice(zr * fi + zi * fr);
        fr = gr;
        fi = gi;
      }
      dr = nr;
      di = ni;
      dAbs = nAbs;
      ++m;
    }
    zr = points[2 * m] + dr;
    zi = points[2 * m + 1] + di;
    const Real z2 = zr * zr + zi * zi;
    const Real r = Sqrt(z2);
    const Real margin = Abs(z2 - four);
    const bool near = MagnitudeLess(margin, nearFour);
    const bool look = near || MagnitudeLess(smallError, error) || MagnitudeLess(smallOffset, dAbs);
    const Real delta = look ? error + Scaled(r + dAbs, -51 - finer) : Real{};
    bool escaped = MagnitudeLess(four, z2);
    Real decided = margin; // how far the tested value keeps from its threshold
    Real doubt{};
    if (near) {
      // Close to |z| = 2, z^2 rounds to within a few units of 4 and cannot
      // tell. The same test from the orbit's own margin Q = |Z|^2 - 4:
      //   |z|^2 - 4 = Q + 2 (Zr dr + Zi di) + |d|^2,
      // where every term is known to a few units of itself. Against the
      // exact values, d is off by E and the stored Z by 2^-53 of itself, so
      // the sum is off by at most (2 |Z| + 2 |d| + E) E (with slack), the
      // roundings of Q, the products and the sums (16 u of the terms' and the
      // result's magnitudes), and the reference's own rounding in `fixed`.
      const Real zr0 = points[2 * m];
      const Real zi0 = points[2 * m + 1];
      const Real pr = zr0 * dr;
      const Real pi = zi0 * di;
      const Real dd = dr * dr + di * di;
      const Real q = orbit.Margins[m];
      const Real exact = q + (Twice(pr + pi) + dd);
      escaped = IsPositive(exact);
      decided = Abs(exact);
      const Real reach = ((Abs(zr0) + Abs(zi0)) + dAbs) * ToReal(2.0 + 0x1p-39, dcr) + error;
      doubt = (reach * error) * ToReal(1.0 + 0x1p-40, dcr) +
              (Scaled(((Abs(q) + (Abs(pr) + Abs(pi))) + dd) + decided, -49 - finer) + fixed);
    } else if (look) {
      doubt = (GrowthOf(r) + delta) * delta + Scaled(z2, -51 - finer);
    }
    if (look && !MagnitudeLess(doubt, decided)) {
      unsure = true;
      // A second look that can no longer settle the pixel stops here; its
      // count would not be used.
      if (stopWhenUnsure) return {n, true};
      if constexpr (WithDerivative) {
        // ratio = doubt / (2 (|z| - delta) |dz/dc|), judged only while delta < |z| / 2.
        const Real f = Sqrt(fr * fr + fi * fi);
        const Real least = r - delta;
        if (!Finite(doubt) || !Finite(f) || IsZero(f) || !MagnitudeLess(delta, least)) {
          judgement->Judged = false;
          return {n, true};
        } else {
          const Real ratio = doubt / Twice(least * f);
          if (MagnitudeLess(judgement->WorstRatio, ratio)) judgement->WorstRatio = ratio;
        }
      }
    }
    if (escaped) {
      tally.Steps += static_cast<std::uint64_t>(n);
      tally.Unsure += unsure ? 1u : 0u;
      return {n, unsure};
    }
    const Real d2 = dr * dr + di * di;
    if (MagnitudeLess(z2, d2) || m == orbit.Last) {
      dr = zr;
      di = zi;
      dAbs = Abs(zr) + Abs(zi);
      error = look ? delta : error + Scaled(r + dAbs, -51 - finer);
      m = 0;
      ++tally.Rebases;
    }
    growth = GrowthOf(r);
  }
  tally.Steps += static_cast<std::uint64_t>(limit);
  tally.Unsure += unsure ? 1u : 0u;
  return {limit + 1, unsure};
}

// The counts of one row: column offsets dcr[0..width), the row's offset dci;
// unsure[x] tells whether pixel x's count needs a second look. Stops early
// (returning false) when `cancel` is set, checked at every pixel.
template <class Real>
bool CountRow(const OrbitPoints<Real> &orbit, const Real *columns, std::int32_t width, Real dci,
              std::int32_t limit, std::int32_t *counts, bool *unsure, PixelTally &tally,
              const std::atomic<bool> *cancel) {
  for (std::int32_t x = 0; x < width; ++x) {
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return false;
    const PixelCount pixel = IteratePixel<false>(orbit, columns[x], dci, limit, tally);
    counts[x] = pixel.Count;
    unsure[x] = pixel.Unsure;
  }
  return true;
}

} // namespace vortelia::deep

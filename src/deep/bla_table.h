#pragma once
// Merged steps of the perturbation (bilinear approximation). Over l steps from
// orbit index m, the offset's recurrence d(k+1) = 2 Z(k) d(k) + d(k)^2 + dc is,
// while d stays small against Z, close to the linear map
//
//   d(m+l) = A d(m) + B dc,   A = prod 2 Z(k),   B = sum of the A's tails,
//
// and a pixel may take the l steps at once. Entries are built once per orbit
// in levels: level L holds the blocks of 2^L steps that start at multiples of
// 2^L, each the merge of two blocks of level L - 1 (x, then y):
//
//   A = A_y A_x,   B = A_y B_x + B_y.
//
// An entry is used only while |d|1 + E < Radius, where Radius is the least of
// three bounds:
// - the tolerance: 2^-53 of each merged step (|d|^2 against |2 Z d|), merged
//   as r = min(r_x, (r_y - |B_x| g) / |A_x|), g the largest |dc|1 of the whole
//   picture, so the table does not depend on rows, threads or timing;
// - the model's own error bound stays closed (below);
// - no skipped point can escape: |z| < 2 at every point inside the block,
//   from the orbit's margin |Z|^2 - 4 (2 - |Z| = -(|Z|^2 - 4) / (2 + |Z|)).
//
// The error bound (Euclidean norms, which multiply exactly; delta = |d|1 + E
// bounds the exact offset, gamma = |dc|1). Over a block the exact offsets are d(i) = A(0..i) d + B(0..i)
// dc + e(i), and the remainder obeys e(i+1) = 2 Z e(i) + d(i)^2, so
//
//   |e(l)| <= sum_i |A(i+1..l)| |d(i)|^2.
//
// With a(i) >= |A(0..i)|, b(i) >= |B(0..i)| and D = MaxA delta + MaxB gamma +
// Gmax fixed (fixed the per-step error of the kernel: the offset's and the
// reference's roundings), the entry's Radius keeps (1 + t)^2 Gmax D <= t, so
// by induction |e(i)| <= t D and |d(i)| <= (1 + t) D at every step, and
//
//   |e(l)| <= (1 + t) (Haa delta^2 + 2 Hab delta gamma + Hbb gamma^2)
//             + (1 + 1/t) Gsum w^2,   w = Gmax fixed + t D,
//
// the H being sum_i |A(i+1..l)| a(i)^2 (a b, b^2) and Gsum = sum_i |A(i+1..l)|.
// The error after the block adds the propagated error NormA E, the stored A's
// and B's own errors and roundings (ErrA |d|1 + ErrB gamma) and (Gsum + 1)
// fixed. Every bound is merged from its halves with upward slack, never read
// from the rounded A and B.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "deep/deep_control.h"
#include "deep/wide_float.h"

namespace vortelia::deep {

template <class Real> struct BlaStep {
  // What a pixel reads on every look, then on a hit.
  Real Radius; // used while |d|1 + E < Radius
  Real Ar, Ai, Br, Bi;
  Real NormA;      // >= |A|1 of the exact orbit's A
  Real ErrA, ErrB; // error of the stored A and B plus the rounding of A d + B dc, per unit of |d|1, |dc|1
  Real Haa, Hab, Hbb;
  Real Gsum, Gmax;
  Real MaxA, MaxB;
  // Needed only to merge.
  Real NormB;
  Real ErrorA, ErrorB; // |A - A*|1, |B - B*|1
  Real Tolerance;      // the tolerance's radius alone
  Real Room;           // the least 2 - |Z| at the block's inner points
};

// The ratio t of the bound above.
inline constexpr double BlaGrowth = 0x1p-20;

template <class Real> class BlaTable {
public:
  // The entry to take at orbit index m for offset bound `delta` with at most
  // `room` steps left before the limit, the longest that fits; nullptr for
  // none. `length` is set to its steps.
  const BlaStep<Real> *Find(std::int32_t m, const Real &delta, std::int32_t room,
                            std::int32_t &length) const {
    // A block's radius never exceeds that of the first half it was merged
    // from (Build makes sure), so the levels an offset may take at m are the
    // lowest ones up to some level: climb while the next one admits it.
    // At m = 0 (Z = 0, so A = 0) no entry admits anything: its tolerance is 0.
    if (m == 0 || levels_.empty() || (m & ((std::int32_t{1} << lowest_) - 1)) != 0) return nullptr;
    const int top =
        std::min(lowest_ + static_cast<int>(levels_.size()) - 1, __builtin_ctz(static_cast<unsigned>(m)));
    const BlaStep<Real> *found = nullptr;
    for (int level = lowest_; level <= top; ++level) {
      const std::int32_t steps = std::int32_t{1} << level;
      if (steps > room) break;
      const auto &entries = levels_[static_cast<std::size_t>(level - lowest_)];
      const auto index = static_cast<std::size_t>(m >> level);
      if (index >= entries.size() || !MagnitudeLess(delta, entries[index].Radius)) break;
      found = &entries[index];
      length = steps;
    }
    return found;
  }

  int LowestLevel() const { return lowest_; }
  // The largest radius of any entry (those of the lowest level are the largest).
  const Real &LargestRadius() const { return largest_; }
  // The entries of `level` (LowestLevel() .. LowestLevel() + Levels() - 1), the one at index i starting at
  // orbit index i 2^level.
  const std::vector<BlaStep<Real>> &Entries(int level) const {
    return levels_[static_cast<std::size_t>(level - lowest_)];
  }
  std::size_t Levels() const { return levels_.size(); }
  std::uint64_t Bytes() const;

  // Builds the table of the orbit Points[0..2 last+1], Margins[0..last];
  // `widestOffset` is the largest |dc|1 of the picture's pixels, `stepRounding`
  // the orbit's rounding at a step. False when cancelled.
  bool Build(const Real *points, const Real *margins, std::int32_t last, const Real &widestOffset,
             const Real &stepRounding, const DeepControl &control);

private:
  int lowest_ = 0;
  Real largest_{};
  std::vector<std::vector<BlaStep<Real>>> levels_; // levels_[0] is level lowest_
};

// d := A d + B dc over the entry's steps, and E its bound after them (see
// above); `dAbs` is |d|1 before, `dcAbs` |dc|1, `fixed` the kernel's
// per-step error.
template <class Real>
void TakeMergedStep(const BlaStep<Real> &step, Real &dr, Real &di, Real &error, const Real &dAbs,
                    const Real &dcr, const Real &dci, const Real &dcAbs, const Real &fixed) {
  const Real delta = dAbs + error;
  const Real t = ToReal(BlaGrowth, dcr);
  const Real reach = (step.MaxA * delta + step.MaxB * dcAbs) + step.Gmax * fixed;
  const Real w = step.Gmax * fixed + t * reach;
  const Real quad =
      ((step.Haa * delta) * delta + Twice((step.Hab * delta) * dcAbs)) + (step.Hbb * dcAbs) * dcAbs;
  error =
      ((step.NormA * error + (step.ErrA * dAbs + step.ErrB * dcAbs)) +
       (quad * ToReal(1.0 + BlaGrowth, dcr) + (step.Gsum * (w * ToReal(1.0 + 1.0 / BlaGrowth, dcr))) * w) +
       (step.Gsum + ToReal(1.0, dcr)) * fixed) *
      ToReal(1.0 + 0x1p-40, dcr);
  const Real nr = (step.Ar * dr - step.Ai * di) + (step.Br * dcr - step.Bi * dci);
  const Real ni = (step.Ar * di + step.Ai * dr) + (step.Br * dci + step.Bi * dcr);
  dr = nr;
  di = ni;
}

// The lowest level a table keeps for an orbit of `last` steps: levels below
// it are merged on the fly while building, so that a table stays within
// BlaTableCap. A rule of the limit and the type alone, so that the same view
// gets the same table whatever the threads or the memory budget.
int BlaLowestLevel(std::int32_t last, bool wide);
std::uint64_t BlaTableBytes(std::int32_t last, bool wide);
inline constexpr std::uint64_t BlaTableCap = std::uint64_t{1} << 30;

extern template class BlaTable<double>;
extern template class BlaTable<WideFloat>;

} // namespace vortelia::deep

#include "deep/bla_table.h"

#include "deep/perturbation_kernel.h"

namespace vortelia::deep {

namespace {

// Entries between looks at the cancel flag.
constexpr std::uint64_t EntriesPerCheck = 1 << 16;

template <class Real> Real Constant(double value) { return ToReal(value, Real{}); }

// Upward and downward slack for the roundings of the bounds' own arithmetic.
template <class Real> Real Up(const Real &value) { return value * Constant<Real>(1.0 + 0x1p-40); }
template <class Real> Real Down(const Real &value) { return value * Constant<Real>(1.0 - 0x1p-40); }

template <class Real> Real Larger(const Real &a, const Real &b) { return MagnitudeLess(a, b) ? b : a; }
template <class Real> Real Smaller(const Real &a, const Real &b) { return MagnitudeLess(a, b) ? a : b; }

// The value when it is finite and above zero, else zero: a radius that admits nothing.
template <class Real> Real PositiveOrZero(const Real &value) {
  return kernel_detail::Finite(value) && kernel_detail::IsPositive(value) ? value : Real{};
}

// Far above any room inside the escape radius: a block without inner points.
template <class Real> Real NoLimit() { return Constant<Real>(0x1p100); }

template <class Real> struct Builder {
  const Real *Points;
  const Real *Margins;
  Real Widest;     // g, the largest |dc|1
  Real Rounding;   // the orbit's rounding at a step
  Real WorstFixed; // the kernel's per-step error at g

  // A lower bound of 2 - |Z(k)| of the exact orbit point, 0 when not inside.
  Real RoomAt(std::int32_t k) const {
    const Real q = Margins[k];
    if (!kernel_detail::IsPositive(-q)) return Real{};
    const Real size = Abs(Points[2 * k]) + Abs(Points[2 * k + 1]);
    const Real room = Down(-q) / Up(Constant<Real>(2.0) + size) - Twice(Rounding);
    return PositiveOrZero(room);
  }

  BlaStep<Real> Leaf(std::int32_t m) const {
    BlaStep<Real> step{};
    step.Ar = Twice(Points[2 * m]);
    step.Ai = Twice(Points[2 * m + 1]);
    step.Br = Constant<Real>(1.0);
    step.Bi = Real{};
    // Euclidean norms throughout: they multiply exactly, where the sums of
    // the parts' magnitudes would gain up to sqrt(2) a step.
    const Real size = Sqrt(step.Ar * step.Ar + step.Ai * step.Ai);
    step.NormA = size * Constant<Real>(1.0 + 0x1p-50);
    step.NormB = Constant<Real>(1.0);
    step.ErrorA = Scaled(step.NormA, -52);
    step.ErrorB = Real{};
    step.MaxA = Larger(Constant<Real>(1.0), step.NormA);
    step.MaxB = Constant<Real>(1.0);
    step.Haa = Constant<Real>(1.0);
    step.Hab = Real{};
    step.Hbb = Real{};
    step.Gsum = Constant<Real>(1.0);
    step.Gmax = Constant<Real>(1.0);
    step.Room = NoLimit<Real>();
    step.Tolerance = Scaled(size, -53);
    return step;
  }

  // x, then y; `middle` is the orbit index where y starts.
  BlaStep<Real> Merge(const BlaStep<Real> &x, const BlaStep<Real> &y, std::int32_t middle) const {
    BlaStep<Real> s{};
    s.Ar = y.Ar * x.Ar - y.Ai * x.Ai;
    s.Ai = y.Ar * x.Ai + y.Ai * x.Ar;
    s.Br = (y.Ar * x.Br - y.Ai * x.Bi) + y.Br;
    s.Bi = (y.Ar * x.Bi + y.Ai * x.Br) + y.Bi;
    s.NormA = Up(y.NormA * x.NormA);
    s.NormB = Up(y.NormA * x.NormB + y.NormB);
    s.ErrorA = Up(((y.NormA + y.ErrorA) * x.ErrorA + y.ErrorA * x.NormA) + Scaled(y.NormA * x.NormA, -51));
    s.ErrorB = Up((((y.NormA + y.ErrorA) * x.ErrorB + y.ErrorA * x.NormB) + y.ErrorB) +
                  Scaled(y.NormA * x.NormB + y.NormB, -50));
    s.MaxA = Up(Larger(x.MaxA, y.MaxA * x.NormA));
    s.MaxB = Up(Larger(x.MaxB, y.MaxA * x.NormB + y.MaxB));
    s.Haa = Up(y.NormA * x.Haa + (x.NormA * x.NormA) * y.Haa);
    s.Hab = Up((y.NormA * x.Hab + (x.NormA * x.NormB) * y.Haa) + x.NormA * y.Hab);
    s.Hbb = Up(((y.NormA * x.Hbb + (x.NormB * x.NormB) * y.Haa) + Twice(x.NormB * y.Hab)) + y.Hbb);
    s.Gsum = Up(y.NormA * x.Gsum + y.Gsum);
    s.Gmax = Up(Larger(x.Gmax, y.MaxA * x.Gsum + y.Gmax));
    s.Room = Smaller(Smaller(x.Room, y.Room), RoomAt(middle));
    const Real rest = PositiveOrZero(y.Tolerance - Up(x.NormB * Widest));
    if (kernel_detail::IsZero(rest)) {
      s.Tolerance = Real{};
    } else if (kernel_detail::IsZero(x.NormA)) {
      s.Tolerance = x.Tolerance;
    } else {
      s.Tolerance = PositiveOrZero(Down(Smaller(x.Tolerance, rest / x.NormA)));
    }
    return s;
  }

  // The fields a pixel reads: the radius that keeps the bound closed and
  // every inner point inside, and the errors of A d + B dc.
  void Finish(BlaStep<Real> &s) const {
    const Real t = Constant<Real>(BlaGrowth);
    const Real onePlusT = Constant<Real>(1.0 + BlaGrowth);
    const Real base = Up(s.MaxB * Widest + s.Gmax * WorstFixed);
    const Real closed = Down(t / Up((onePlusT * onePlusT) * s.Gmax)) - base;
    const Real inside = Down(s.Room / onePlusT) - base;
    const Real reach = PositiveOrZero(Smaller(closed, inside));
    const Real radius = kernel_detail::IsZero(reach) ? Real{} : Down(reach / s.MaxA);
    s.Radius = PositiveOrZero(Down(Smaller(s.Tolerance, radius)));
    s.ErrA = Up(s.ErrorA + Scaled(s.NormA, -49));
    s.ErrB = Up(s.ErrorB + Scaled(s.NormB, -49));
  }

  BlaStep<Real> Block(std::int32_t m, int level) const {
    if (level == 0) return Leaf(m);
    const std::int32_t half = std::int32_t{1} << (level - 1);
    return Merge(Block(m, level - 1), Block(m + half, level - 1), m + half);
  }
};

template <class Real> std::uint64_t EntriesFrom(std::int32_t last, int lowest) {
  std::uint64_t entries = 0;
  for (int level = lowest; level < 31 && (last >> level) > 0; ++level)
    entries += static_cast<std::uint64_t>(last >> level);
  return entries;
}

} // namespace

int BlaLowestLevel(std::int32_t last, bool wide) {
  const std::uint64_t size = wide ? sizeof(BlaStep<WideFloat>) : sizeof(BlaStep<double>);
  int lowest = 0;
  while (size * EntriesFrom<double>(last, lowest) > BlaTableCap)
    ++lowest;
  return lowest;
}

std::uint64_t BlaTableBytes(std::int32_t last, bool wide) {
  const std::uint64_t size = wide ? sizeof(BlaStep<WideFloat>) : sizeof(BlaStep<double>);
  return size * EntriesFrom<double>(last, BlaLowestLevel(last, wide));
}

template <class Real> std::uint64_t BlaTable<Real>::Bytes() const {
  std::uint64_t bytes = 0;
  for (const auto &level : levels_)
    bytes += sizeof(BlaStep<Real>) * level.size();
  return bytes;
}

template <class Real>
bool BlaTable<Real>::Build(const Real *points, const Real *margins, std::int32_t last,
                           const Real &widestOffset, const Real &stepRounding, const DeepControl &control) {
  levels_.clear();
  lowest_ = BlaLowestLevel(last, std::is_same_v<Real, WideFloat>);
  const Builder<Real> builder{points, margins, Up(widestOffset), stepRounding,
                              Up(Scaled(widestOffset, -52) + stepRounding)};
  std::uint64_t done = 0;
  for (int level = lowest_; level < 31 && (last >> level) > 0; ++level) {
    const auto count = static_cast<std::size_t>(last >> level);
    std::vector<BlaStep<Real>> entries(count);
    for (std::size_t k = 0; k < count; ++k) {
      const auto m = static_cast<std::int32_t>(k << level);
      if (level == lowest_) {
        entries[k] = builder.Block(m, level);
      } else {
        const auto &below = levels_.back();
        entries[k] = builder.Merge(below[2 * k], below[2 * k + 1], m + (std::int32_t{1} << (level - 1)));
      }
      if (++done % EntriesPerCheck == 0 && control.Cancelled()) return false;
    }
    levels_.push_back(std::move(entries));
  }
  for (auto &level : levels_)
    for (auto &step : level)
      builder.Finish(step);
  // No radius above that of its first half, so that the levels an offset may
  // take at an index are always the lowest ones (Find climbs them).
  for (std::size_t level = 1; level < levels_.size(); ++level)
    for (std::size_t k = 0; k < levels_[level].size(); ++k) {
      Real &radius = levels_[level][k].Radius;
      radius = Smaller(radius, levels_[level - 1][2 * k].Radius);
    }
  largest_ = Real{};
  if (!levels_.empty())
    for (const auto &step : levels_.front())
      largest_ = Larger(largest_, step.Radius);
  return true;
}

template class BlaTable<double>;
template class BlaTable<WideFloat>;

} // namespace vortelia::deep

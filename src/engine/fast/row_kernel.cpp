#include "engine/fast/row_kernel.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/extended.h"
#include "engine/fast/kernel_parts.h"

namespace vortelia::fast {

namespace {

// 2^64: a part of at least this magnitude overflows in the first step's squares.
constexpr float OverflowingPart = 18446744073709551616.0f;
// Below these magnitudes a nonzero part of c is outside what the vector kernels
// prove (Im z could become subnormal or its sums inexact, Re z sums could be
// inexact): such pixels take the portable kernel.
constexpr float TinyImaginary = 7.27595761418342590e-12f; // 2^-37
constexpr float TinyReal = 7.450580596923828125e-9f;      // 2^-27

// The count that ends the loop by the limit test: the least n >= 1 with n > limit.
std::int32_t CountCap(float limit) {
  if (!(limit >= 1.0f)) return 1;
  if (limit >= 1073741824.0f) return 1073741824; // beyond any count a row can reach
  return static_cast<std::int32_t>(std::floor(limit)) + 1;
}

bool PartFits(float part) { return std::fabs(part) < OverflowingPart; }

bool CpuHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

bool CpuHasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f");
}

std::int32_t PortableCount(float re, float im, std::int32_t cap) {
  detail::Orbit orbit{};
  orbit.NextSave = 1;
  return detail::ExactSteps(orbit, re, im, cap, std::numeric_limits<std::int32_t>::max());
}

} // namespace

namespace detail {

namespace {

// The reference step, expression for expression; true when it escapes. Parts
// below 2^64 never overflow.
inline bool ReferenceStep(float &x, float &y, float &xx, float &yy, float re, float im) {
  y = static_cast<float>(static_cast<Extended>(x) * y * 2 + im);
  x = static_cast<float>((static_cast<Extended>(xx) - yy) + re);
  xx = static_cast<float>(static_cast<Extended>(x) * x);
  yy = static_cast<float>(static_cast<Extended>(y) * y);
  return static_cast<Extended>(xx) + yy > 4;
}

// A square the double step below can sum exactly: 0, or from 2^-27 up to 4.
inline bool SummableSquare(float square) { return square == 0.0f || (square >= 0x1p-27f && square <= 4.0f); }

// Whether rounding a double d = (xx - yy) + Re c, summed with two roundings, to
// single gives what the reference's extended sum rounded to single gives, when
// a square or Re c is too small for the sum to be exact. With xx, yy <= 4 and
// |Re c| <= 2 the two double roundings are off the exact sum S by less than
// 2^-50, the two extended ones by less than 2^-61. So when d lies at least 2^-49
// from every midpoint of single precision, S lies more than 2^-50 from it, the
// extended sum lies on the same side, and all three round to the same single.
// Within d's binade [2^e, 2^(e+1)) the midpoints are the doubles whose 29 bits
// below single precision are 1 followed by zeros; a distance of 2^-49 is 2^(3 - e)
// ulps of d. From e >= -24 on, the midpoint below 2^e lies 2^(e-25) >= 2^-49
// away, so that the binade's own midpoints are all there is to look at.
inline bool RoundsLikeTheReference(double d) {
  const auto bits = std::bit_cast<std::uint64_t>(d);
  const auto exponent = static_cast<std::int32_t>((bits >> 52) & 0x7FF) - 1023;
  if (exponent < -24 || exponent > 2) return false; // |d| < 8, and no zero
  const auto below = static_cast<std::int64_t>(bits & 0x1FFFFFFF);
  const std::int64_t distance = below >= 0x10000000 ? below - 0x10000000 : 0x10000000 - below;
  return distance >= std::int64_t{1} << (3 - exponent);
}

// The reference's escape test, extended(xx + yy) > 4, for squares of any size.
// Where their double sum is not 4 it is on the same side of 4 as the exact sum:
// below 4 a single is at most 4 - 2^-22, and a sum that loses bits in double
// adds a square below 2^-27 to it. A double sum of 4 is exact unless a square is
// 4: then extended 4 + t exceeds 4 when t is above half its ulp there, 2^-62 (a
// tie rounds to the even 4).
inline bool Escapes(float xx, float yy) {
  const double sum = static_cast<double>(xx) + yy;
  if (sum != 4.0) return sum > 4.0;
  return xx == 4.0f ? yy > 0x1p-62f : yy == 4.0f && xx > 0x1p-62f;
}

// The reference step in double arithmetic, where it provably gives the same
// result; false (and nothing changed) where it might not, and the caller takes
// the reference step instead. It needs a state that has not escaped (xx, yy
// <= 4) and |Re c| <= 2; `exactSum` says that the squares and Re c are 0 or of
// magnitude at least 2^-27.
// - 2x y is exact in double (two singles), so 2x y + Im c is one rounding of the
//   exact sum, as in extended. Rounding that again to single gives what the
//   extended sum rounded to single gives, unless the double sum is a midpoint of
//   single precision (a tie the first rounding may have made): refused, as are
//   sums outside the normal single range, whose midpoints lie elsewhere.
// - With `exactSum`, xx, yy and Re c are multiples of 2^-50 below 4, 4 and 2:
//   (xx - yy) + Re c is exact in double and in extended, and rounding it to
//   single is one rounding. Otherwise RoundsLikeTheReference decides.
// - The squares of singles are exact in double and rounded once to single.
inline bool DoubleStep(float &x, float &y, float &xx, float &yy, float re, float im, bool exactSum,
                       bool &escaped) {
  const double ySum = 2.0 * static_cast<double>(x) * static_cast<double>(y) + static_cast<double>(im);
  const auto bits = std::bit_cast<std::uint64_t>(ySum);
  const double magnitude = std::fabs(ySum);
  if ((bits & 0x1FFFFFFF) == 0x10000000 || (ySum != 0.0 && !(magnitude >= 0x1p-126 && magnitude < 0x1p64)))
    return false;
  const double xSum = (static_cast<double>(xx) - static_cast<double>(yy)) + static_cast<double>(re);
  if (!exactSum && !RoundsLikeTheReference(xSum)) return false;
  const auto newY = static_cast<float>(ySum);
  const auto newX = static_cast<float>(xSum);
  const auto newXX = static_cast<float>(static_cast<double>(newX) * newX);
  const auto newYY = static_cast<float>(static_cast<double>(newY) * newY);
  escaped = Escapes(newXX, newYY);
  x = newX;
  y = newY;
  xx = newXX;
  yy = newYY;
  return true;
}

} // namespace

// Whether a vector step from the state (xx, yy) is one the vector kernels prove
// (see kernel_parts.h): both squares summable, and single(xx yy) not below the
// floor Q = 2^(2e - 31) of Im c (e its exponent), or 0 for Im c = 0. Stricter
// than the kernels where they spare a product of 0.
inline bool VectorProves(float xx, float yy, float productFloor) {
  return SummableSquare(xx) && SummableSquare(yy) &&
         static_cast<float>(static_cast<double>(xx) * yy) >= productFloor;
}

std::int32_t ExactSteps(Orbit &orbit, float re, float im, std::int32_t cap, std::int32_t steps,
                        bool untilProved) {
  // With untilProved: whether a step has been taken that a vector kernel could
  // not prove (from a state it does not prove, or to a sum that rounds to 4).
  bool pastUnproved = false;
  // Q from the exponent field E of Im c: 2^(2e - 31) has the field 2E - 158. Im c
  // of a vector lane is 0 or at least 2^-37, so that Q is normal; any other Im c
  // takes the floor 0, which only lets a redo stop sooner.
  const auto field = static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(im) >> 23 & 0xFF);
  const float productFloor = untilProved && im != 0.0f && 2 * field - 158 >= 1
                                 ? std::bit_cast<float>(static_cast<std::uint32_t>(2 * field - 158) << 23)
                                 : 0.0f;
  float x = orbit.X;
  float y = orbit.Y;
  float xx = orbit.XX;
  float yy = orbit.YY;
  std::int32_t n = orbit.N;
  const bool reSummable = re == 0.0f || (std::fabs(re) >= TinyReal && std::fabs(re) <= 2.0f);
  // Double steps need |Re c| <= 2 and squares of at most 4, which a state that
  // has not escaped has.
  const bool doubleSteps = std::fabs(re) <= 2.0f && xx <= 4.0f && yy <= 4.0f;
  for (std::int32_t k = 0; k < steps; ++k) {
    ++n;
    bool escaped = false;
    const bool exactSum = reSummable && SummableSquare(xx) && SummableSquare(yy);
    if (untilProved && !VectorProves(xx, yy, productFloor)) pastUnproved = true;
    if (!doubleSteps || !DoubleStep(x, y, xx, yy, re, im, exactSum, escaped))
      escaped = ReferenceStep(x, y, xx, yy, re, im);
    if (escaped) return n;
    if (n >= cap) return cap;
    if (untilProved && static_cast<float>(xx + yy) == 4.0f) pastUnproved = true;
    // The next state is a function of (x, y) alone (xx, yy are their rounded
    // squares), so a repeated (x, y) repeats every later step: no escape ever.
    // Zeros of either sign compare equal; they lead to the same squares, the
    // same x and a y that differs at most in the sign of a zero, so the same tests.
    if (x == orbit.SavedX && y == orbit.SavedY) return cap;
    // Brent's scheme with a slower growth, as the vector kernels save: the gap to
    // the next save is 16 steps, or n / 8 once that is more. A cycle of length L
    // is found once a gap reaches L, soon after the orbit settles, where doubling
    // the gaps would wait until n is twice the steps it took to settle.
    if (n >= orbit.NextSave) {
      orbit.SavedX = x;
      orbit.SavedY = y;
      orbit.NextSave = n + (n / 8 > 16 ? n / 8 : 16); // n < cap <= 2^30: no overflow
    }
    // Past the step the vector kernel could not prove, and at a state it
    // proves: the lane goes back to the vector, fewer steps on, rather than
    // doing the rest of the block here one step at a time.
    if (pastUnproved && VectorProves(xx, yy, productFloor)) break;
  }
  orbit.X = x;
  orbit.Y = y;
  orbit.XX = xx;
  orbit.YY = yy;
  orbit.N = n;
  return 0;
}

unsigned RedoLanes(LaneSet &set, unsigned lanes, std::int32_t cap, std::int32_t steps) {
  unsigned ended = 0;
  for (unsigned rest = lanes; rest != 0; rest &= rest - 1) {
    const int lane = __builtin_ctz(rest);
    Orbit orbit{set.X[lane],      set.Y[lane],      set.XX[lane], set.YY[lane],
                set.SavedX[lane], set.SavedY[lane], set.N[lane],  set.NextSave[lane]};
    const std::int32_t count =
        ExactSteps(orbit, static_cast<float>(set.Re[lane]), set.Im[lane], cap, steps, /*untilProved=*/true);
    if (count != 0) {
      set.N[lane] = count;
      ended |= 1u << lane;
      continue;
    }
    set.X[lane] = orbit.X;
    set.Y[lane] = orbit.Y;
    set.XX[lane] = orbit.XX;
    set.YY[lane] = orbit.YY;
    set.SavedX[lane] = orbit.SavedX;
    set.SavedY[lane] = orbit.SavedY;
    set.N[lane] = orbit.N;
    set.NextSave[lane] = orbit.NextSave;
  }
  return ended;
}

void AuditLane(const LaneBlock &lane, KernelCounters &counters) {
  const auto re = static_cast<float>(lane.Re), im = static_cast<float>(lane.Im);
  auto x = static_cast<float>(lane.X), y = static_cast<float>(lane.Y);
  auto xx = static_cast<float>(lane.XX), yy = static_cast<float>(lane.YY);
  bool escaped = false;
  std::int32_t step = 0;
  while (step < lane.Steps && !escaped) {
    escaped = ReferenceStep(x, y, xx, yy, re, im);
    ++step;
  }
  // An escape ends the lane's steps; otherwise the states must be the same.
  const bool right =
      escaped ? step == lane.Steps && lane.Escaped
              : !lane.Escaped && x == lane.EndX && y == lane.EndY && xx == lane.EndXX && yy == lane.EndYY;
  ++counters.AuditedBlocks;
  if (!right && counters.WrongBlocks++ == 0) {
    counters.WrongRe = re;
    counters.WrongIm = im;
  }
}

} // namespace detail

bool KernelAvailable(KernelIsa isa) {
  switch (isa) {
  case KernelIsa::Portable: return true;
  case KernelIsa::Avx2: return CpuHasAvx2();
  case KernelIsa::Avx512: return CpuHasAvx512();
  }
  return false;
}

namespace {

std::atomic<KernelIsa> &KernelInUse() {
  static std::atomic<KernelIsa> isa{KernelAvailable(KernelIsa::Avx512) ? KernelIsa::Avx512
                                    : KernelAvailable(KernelIsa::Avx2) ? KernelIsa::Avx2
                                                                       : KernelIsa::Portable};
  return isa;
}

} // namespace

KernelIsa BestKernel() { return KernelInUse().load(std::memory_order_relaxed); }

bool UseKernel(KernelIsa isa) {
  if (!KernelAvailable(isa)) return false;
  KernelInUse().store(isa, std::memory_order_relaxed);
  return true;
}

const char *KernelName(KernelIsa isa) {
  switch (isa) {
  case KernelIsa::Portable: return "portable";
  case KernelIsa::Avx2: return "avx2";
  case KernelIsa::Avx512: return "avx512";
  }
  return "?";
}

bool RowImaginary(std::int32_t row, float stepY, float ymin, float &im) {
  im = static_cast<float>(static_cast<Extended>(row) * stepY + ymin);
  return std::isfinite(im);
}

std::int32_t ExactEscapeCount(float re, float im, float limit) {
  if (!PartFits(re) || !PartFits(im)) return 0;
  return PortableCount(re, im, CountCap(limit));
}

bool EscapeCountsRow(float stepX, float xmin, float im, std::int32_t width, float limit, std::int32_t *counts,
                     const StopCheck &stop) {
  return EscapeCountsRows(BestKernel(), stepX, xmin, &im, 1, width, limit, counts, stop);
}

bool EscapeCountsRow(KernelIsa isa, float stepX, float xmin, float im, std::int32_t width, float limit,
                     std::int32_t *counts, const StopCheck &stop, RowStats *stats) {
  return EscapeCountsRows(isa, stepX, xmin, &im, 1, width, limit, counts, stop, stats);
}

bool EscapeCountsRows(float stepX, float xmin, const float *ims, std::int32_t rows, std::int32_t width,
                      float limit, std::int32_t *counts, const StopCheck &stop) {
  return EscapeCountsRows(BestKernel(), stepX, xmin, ims, rows, width, limit, counts, stop);
}

bool EscapeCountsRows(KernelIsa isa, float stepX, float xmin, const float *ims, std::int32_t rows,
                      std::int32_t width, float limit, std::int32_t *counts, const StopCheck &stop,
                      RowStats *stats) {
  if (width <= 0 || rows <= 0) return true;
  const std::int32_t cap = CountCap(limit);

  // Re c of every column exactly as PixelPoint computes it, without its overflow
  // trap; NaN marks a point that overflowed or reaches 2^64.
  thread_local std::vector<float> points;
  points.resize(static_cast<std::size_t>(width));
  bool everyColumnVector = true; // no column overflows or is too small for the vector kernels
  for (std::int32_t column = 0; column < width; ++column) {
    const float point = static_cast<float>(static_cast<Extended>(column) * stepX + xmin);
    points[static_cast<std::size_t>(column)] =
        PartFits(point) ? point : std::numeric_limits<float>::quiet_NaN();
    everyColumnVector =
        everyColumnVector && PartFits(point) && (point == 0.0f || std::fabs(point) >= TinyReal);
  }

  // Sized once for the whole batch and filled through pointers: this loop runs
  // for every pixel, so it must cost little next to the pixel's steps.
  thread_local std::vector<double> re, im;
  thread_local std::vector<std::int64_t> index;
  const auto most = static_cast<std::size_t>(width) * static_cast<std::size_t>(rows);
  if (re.size() < most) {
    re.resize(most);
    im.resize(most);
    index.resize(most);
  }
  std::int32_t taken = 0;
  for (std::int32_t row = 0; row < rows; ++row) {
    const float rowIm = ims[row];
    std::int32_t *rowCounts = counts + static_cast<std::ptrdiff_t>(row) * width;
    const bool fits = PartFits(rowIm);
    const bool vector = isa != KernelIsa::Portable && (rowIm == 0.0f || std::fabs(rowIm) >= TinyImaginary);
    if (fits && vector && everyColumnVector) {
      // The usual row: every pixel to the vector kernels, in a loop the compiler vectorises.
      double *rowRe = re.data() + taken;
      double *rowIms = im.data() + taken;
      std::int64_t *rowIndex = index.data() + taken;
      const std::int64_t first = static_cast<std::int64_t>(row) * width;
      for (std::int32_t column = 0; column < width; ++column) {
        rowRe[column] = points[static_cast<std::size_t>(column)];
        rowIms[column] = rowIm;
        rowIndex[column] = first + column;
      }
      taken += width;
      continue;
    }
    for (std::int32_t column = 0; column < width; ++column) {
      const float point = points[static_cast<std::size_t>(column)];
      if (!fits || std::isnan(point)) {
        rowCounts[column] = 0;
      } else if (vector && (point == 0.0f || std::fabs(point) >= TinyReal)) {
        re[static_cast<std::size_t>(taken)] = point;
        im[static_cast<std::size_t>(taken)] = rowIm;
        index[static_cast<std::size_t>(taken)] = static_cast<std::int64_t>(row) * width + column;
        ++taken;
      } else {
        if ((column & 15) == 0 && stop()) return false;
        rowCounts[column] = PortableCount(point, rowIm, cap);
        if (stats != nullptr) ++stats->PortablePixels;
      }
    }
  }
  if (taken == 0) return true;

  detail::KernelCounters counters{};
  counters.Audit = stats != nullptr && stats->Audit;
  const detail::PixelBatch batch{re.data(), im.data(), index.data(),    taken,
                                 cap,       &counters, stop.ShouldStop, stop.Context};
  const bool done =
      isa == KernelIsa::Avx512 ? detail::CountsAvx512(batch, counts) : detail::CountsAvx2(batch, counts);
  if (stats != nullptr) {
    stats->RedoneBlocks += counters.RedoneBlocks;
    stats->VectorSteps += counters.VectorSteps;
    stats->AuditedBlocks += counters.AuditedBlocks;
    if (stats->WrongBlocks == 0 && counters.WrongBlocks != 0) {
      stats->WrongRe = counters.WrongRe;
      stats->WrongIm = counters.WrongIm;
    }
    stats->WrongBlocks += counters.WrongBlocks;
  }
  return done;
}

} // namespace vortelia::fast

#pragma once
// The deep model's independent oracle: a pixel's own point iterated in MPFR,
// with no reference orbit, no perturbation and no approximation, at three
// precisions b + 24, b + 64 and 2 (b + 64) bits, carrying dz/dc at the highest.
//
// A pixel is settled when the three counts agree and, at the highest
// precision, the distance estimate min over k <= n of
// ||z(k)|^2 - 4| / (2 |z(k)| |dz(k)/dc|) exceeds eta = max(2^-24,
// 2^-48 n (W + H)) pixel spacings: its count would not change if its point
// moved by that much. A settled pixel's count is the model's count.

#include <cstdint>
#include <memory>
#include <vector>

#include "deep/deep_view.h"

namespace vortelia::deep {

struct OracleVerdict {
  std::int32_t Count = 0;      // at the highest precision
  std::int32_t Counts[3] = {}; // at b + 24, b + 64, 2 (b + 64)
  double Distance = 0.0;       // the distance estimate in pixel spacings (may be inf)
  double Eta = 0.0;
  bool Settled = false;
  double Seconds[3] = {}; // the time of each precision's iteration
};

class DeepOracle {
public:
  DeepOracle(const DeepView &view, std::int32_t width, std::int32_t height);
  ~DeepOracle();
  DeepOracle(const DeepOracle &) = delete;
  DeepOracle &operator=(const DeepOracle &) = delete;

  // Thread-safe: each call has numbers of its own.
  OracleVerdict Pixel(std::int32_t x, std::int32_t y) const;

private:
  struct Exact;
  std::unique_ptr<Exact> exact_;
  DeepView view_;
  std::int32_t width_;
  std::int32_t height_;
};

struct PixelAt {
  std::int32_t X = 0;
  std::int32_t Y = 0;
};

// A difference between the engine and the oracle.
struct OracleDifference {
  PixelAt Pixel;
  std::int32_t Engine = 0;
  OracleVerdict Oracle;
};

struct OracleSummary {
  std::int64_t Checked = 0;
  std::int64_t Settled = 0;
  std::int64_t Agreeing = 0;               // settled and equal to the engine's
  std::vector<OracleDifference> Wrong;     // settled and different: the engine is wrong
  std::vector<OracleDifference> Unsettled; // unsettled and different
  double OracleSeconds = 0.0;              // thread time of the oracle's pixels, summed
  double PlainSeconds = 0.0;               // of that, the plain iterations at b + 64 bits
};

// `samples` pixels drawn with a seeded generator (distinct when they can be);
// all pixels in row order when `samples` is at least width x height.
std::vector<PixelAt> SamplePixels(std::int32_t width, std::int32_t height, std::int64_t samples,
                                  std::uint64_t seed);

// Checks the engine's counts (width x height, row by row) at these pixels on `threads` threads.
OracleSummary CheckAgainstOracle(const DeepOracle &oracle, const std::vector<std::int32_t> &engineCounts,
                                 std::int32_t width, const std::vector<PixelAt> &pixels,
                                 std::int32_t threads);

} // namespace vortelia::deep

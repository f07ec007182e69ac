#pragma once
// The precision of a deep picture, an exact function of its view and size:
// with s_x = |Xmax - Xmin| / W, s_y = |Ymax - Ymin| / H and s the smaller
// non-zero of them, b = ceil(log2(max |bound| / s)), 0 when both are 0 (and
// never below 0); the reference orbit is computed at b + 64 bits.

#include <cstdint>

#include "deep/deep_view.h"

namespace vortelia::deep {

inline constexpr std::int64_t OrbitGuardBits = 64;

struct DeepPrecision {
  std::int64_t Bits = 0;       // b
  std::int64_t OrbitBits = 64; // b + 64
  // The pixels iterate in the wide type: s is below 2^WideSwitchLog2 (or, when
  // both extents are 0, the largest bound is).
  bool Wide = false;

  friend bool operator==(const DeepPrecision &, const DeepPrecision &) = default;
};

// Checks the bounds' texts as CheckBoundText does; width and height at least 1.
DeepPrecision PrecisionOf(const DeepView &view, std::int32_t width, std::int32_t height);

} // namespace vortelia::deep

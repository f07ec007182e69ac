#pragma once
// The deep model's fixed numbers: the depth cap, the limit's range, where the
// pixels leave double for the wide type and the memory a picture may take.

#include <cstdint>

namespace vortelia::deep {

// A bound's text, as given and as written out without exponent, has at most
// this many characters: the depth cap (widths down to about 1e-19990).
inline constexpr std::int64_t MaxTextLength = 20000;

// Bounds lie within +/-2^64 (inclusive), as the single model's points do.
inline constexpr int MaxBoundLog2 = 64;

// The limit M: whole numbers up to 2^24 - 1 are exact in single precision.
inline constexpr std::int32_t MinDeepLimit = 1;
inline constexpr std::int32_t MaxDeepLimit = 16777215;

// Pixels whose spacing is below 2^WideSwitchLog2 (about 1.0e-289) iterate in
// the wide type; at and above it in double. In double the smallest normal is
// 2^-1022, so at the switch a subnormal's absolute error (2^-1075) is still
// below 2^-115 pixel spacings.
inline constexpr int WideSwitchLog2 = -960;

// The memory a deep picture may take for its orbit, its tables and its rows.
inline constexpr std::uint64_t DefaultMemoryBudget = std::uint64_t{2} << 30;

} // namespace vortelia::deep

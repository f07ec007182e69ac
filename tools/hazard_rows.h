#pragma once
// Rows of pixels aimed at the places where a fast row kernel's proof of
// exactness can break: orbits that keep Im z tiny, orbits through 0, points
// whose sums land on single-precision midpoints, the borders of the cardioid
// and of the bulbs. Random points rarely get there; these families do.
// Shared by the kernel search tool, the kernel tests and the fuzz seeds.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vortelia::hazards {

enum class Family : std::int32_t {
  Axis,     // strips just off the real axis, Im c from 2^-10 down to the smallest singles, and 0
  Border,   // across the borders of the main cardioid and of the period-2 disc
  NearZero, // near centres of components, where the orbit passes close to 0
  Crossing, // points found by bisection where x or y of a chosen step passes through 0
  Dyadic,   // points with few significant bits: sums on midpoints, squares on ties
  Anywhere, // rows over and around the set at random zooms
};

inline constexpr Family AllFamilies[] = {Family::Axis,     Family::Border, Family::NearZero,
                                         Family::Crossing, Family::Dyadic, Family::Anywhere};

const char *FamilyName(Family family);

// One row as the kernels take it: column c is (single(c * StepX + Xmin), Im).
struct HazardRow {
  float StepX = 0;
  float Xmin = 0;
  float Im = 0;
  std::int32_t Width = 0;
  float Limit = 0;
};

// A row of the family, with a limit from 1 to `highestLimit` (log-uniform, mostly
// above 16) and at most `widest` pixels.
HazardRow MakeRow(Family family, std::mt19937_64 &random, std::int32_t highestLimit, std::int32_t widest);

// The reference's counts for the row: EscapeCount of each pixel, or 0 where the
// reference raises "Floating point overflow" (in PixelPoint or EscapeCount).
std::vector<std::int32_t> ReferenceCounts(const HazardRow &row);

// A command line of vortelia-render that draws the row's pixel `column` alone.
std::string RenderCommand(const HazardRow &row, std::int32_t column);

} // namespace vortelia::hazards

#pragma once
// What a deep picture needs in memory, computed before anything is allocated,
// and the one refusal when it is over the budget (DefaultMemoryBudget, 2 GiB).
// MPFR's own numbers (a few of at most ~70,000 bits) are not counted.

#include <cstdint>

#include "deep/deep_precision.h"

namespace vortelia::deep {

struct DeepMemory {
  std::uint64_t OrbitBytes = 0;  // the reference orbit in the pixels' type
  std::uint64_t OffsetBytes = 0; // the W + H pixel offsets
  std::uint64_t RowBytes = 0;    // the counts of the rows in flight
  std::uint64_t TableBytes = 0;  // the merged steps' table (bla_table.h)

  std::uint64_t Total() const { return OrbitBytes + OffsetBytes + RowBytes + TableBytes; }
};

// Values the orbit keeps per step: Re Z, Im Z and |Z|^2 - 4.
inline constexpr std::uint64_t OrbitValuesPerStep = 3;

// Rows a render keeps in flight per thread (the row pool's window).
inline constexpr std::int32_t RowsInFlightPerThread = 4;

DeepMemory EstimateDeepMemory(const DeepPrecision &precision, std::int32_t limit, std::int32_t width,
                              std::int32_t height, std::int32_t threads);

// Throws DeepMemoryError "This deep view needs N MiB, more than the budget of B MiB".
void CheckDeepMemory(const DeepMemory &memory, std::uint64_t budget);

} // namespace vortelia::deep

/*
 * Adds up in bytes what a deep picture will hold, from its precision, limit, size and thread count
 * alone, and refuses a total above the budget with an error in MiB.
 */
#include "deep/deep_memory.h"

#include <string>

#include "deep/bla_table.h"
#include "deep/deep_errors.h"
#include "deep/wide_float.h"

namespace vortelia::deep {

DeepMemory EstimateDeepMemory(const DeepPrecision &precision, std::int32_t limit, std::int32_t width,
                              std::int32_t height, std::int32_t threads) {
  const std::uint64_t real = precision.Wide ? sizeof(WideFloat) : sizeof(double);
  DeepMemory memory;
  // One more step than the limit, since orbit indices start at 0: limit 1000 in double gives 3 x 8
  // x 1001 = 24024 bytes.
  memory.OrbitBytes = OrbitValuesPerStep * real * (static_cast<std::uint64_t>(limit) + 1);
  memory.OffsetBytes = real * (static_cast<std::uint64_t>(width) + static_cast<std::uint64_t>(height));
  memory.RowBytes = sizeof(std::int32_t) * static_cast<std::uint64_t>(width) *
                    static_cast<std::uint64_t>(RowsInFlightPerThread) *
                    static_cast<std::uint64_t>(threads > 0 ? threads : 1);
  // The table, and for double pictures the vector lanes' widest radius at each orbit index.
  memory.TableBytes = BlaTableBytes(limit, precision.Wide) +
                      (precision.Wide ? 0 : sizeof(double) * (static_cast<std::uint64_t>(limit) + 1));
  return memory;
}

void CheckDeepMemory(const DeepMemory &memory, std::uint64_t budget) {
  constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
  if (memory.Total() <= budget) return;
  // The need rounds up and the budget down, so one byte over 2 GiB reads as 2049 against 2048 MiB
  // and the two numbers cannot come out equal.
  throw DeepMemoryError("This deep view needs " + std::to_string((memory.Total() + mebibyte - 1) / mebibyte) +
                        " MiB, more than the budget of " + std::to_string(budget / mebibyte) + " MiB");
}

} // namespace vortelia::deep

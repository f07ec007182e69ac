#pragma once
// The whole numbers an option of vortelia-render takes: one fact that the
// option's usage error, --help and the documents' test all read.

#include <cstdint>
#include <limits>
#include <string>

namespace vortelia::render {

struct WholeRange {
  std::int32_t Low = 0;
  // The largest value; the type's largest: no bound above.
  std::int32_t High = std::numeric_limits<std::int32_t>::max();

  constexpr bool Holds(std::int32_t value) const { return value >= Low && value <= High; }
  constexpr bool Bounded() const { return High != std::numeric_limits<std::int32_t>::max(); }
  // "from 1 to 240", or "1 or more" without a bound above: as a usage error says it.
  std::string Text() const {
    return Bounded() ? "from " + std::to_string(Low) + " to " + std::to_string(High)
                     : std::to_string(Low) + " or more";
  }
};

} // namespace vortelia::render

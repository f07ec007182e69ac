#pragma once
// The noise generator stepped by hand, to predict the draws of the process's
// one noise source from whatever state earlier tests have left it in.

#include <cstdint>

namespace vortelia::testing {

struct NoiseSteps {
  std::uint64_t State;

  // S := S * (346 * 2^32 + 20021) + 1 mod 2^64; the draw is bits 32..62 of S.
  std::uint32_t Next() {
    State = State * ((346ULL << 32) + 20021ULL) + 1;
    return static_cast<std::uint32_t>(State >> 32) & 0x7FFFFFFFu;
  }
};

} // namespace vortelia::testing

#pragma once
// The noise of the schemes "Blå-röd" and "Weirdo": one 64-bit linear
// congruential state for the whole process, starting at 1; only a picture
// drawn again from a saved state (the renderer's --view) and each frame of
// the renderer's movies, which starts from a state of its own, set it.

#include <cstdint>

namespace vortelia {

class NoiseSource {
public:
  static constexpr std::uint64_t StartState = 1;
  static constexpr std::uint64_t Multiplier = 1486058704437ULL; // 346 * 2^32 + 20021

  // The one source of the process.
  static NoiseSource &Instance();

  // Advances the state and returns bits 32..62 of it: 0 .. 2^31 - 1.
  std::uint32_t Draw() {
    state_ = state_ * Multiplier + 1;
    return static_cast<std::uint32_t>(state_ >> 32) & 0x7FFFFFFFu;
  }

  std::uint64_t State() const { return state_; }

  // The state after `draws` more draws from `state` (counted mod 2^64), in as
  // many rounds as `draws` has bits: the step x -> Multiplier x + 1 is applied
  // 2^i times at once by composing the map of 2^(i-1) steps with itself.
  static constexpr std::uint64_t StateAfter(std::uint64_t state, std::uint64_t draws) {
    std::uint64_t timesAll = 1, plusAll = 0;              // the steps taken so far: x -> timesAll x + plusAll
    std::uint64_t timesPower = Multiplier, plusPower = 1; // 2^i steps: x -> timesPower x + plusPower
    for (; draws != 0; draws >>= 1) {
      if ((draws & 1) != 0) {
        timesAll *= timesPower;
        plusAll = plusAll * timesPower + plusPower;
      }
      plusPower *= timesPower + 1;
      timesPower *= timesPower;
    }
    return timesAll * state + plusAll;
  }
  // Continues from a state recorded earlier, to draw a saved picture's noise again.
  void SetState(std::uint64_t state) { state_ = state; }

private:
  std::uint64_t state_ = StartState;
};

// A value from 0 to k - 1 drawn from the process's source; k = 0 gives 0
// without a draw.
inline std::int32_t NoiseBelow(std::int32_t k) {
  if (k == 0) return 0;
  return static_cast<std::int32_t>(NoiseSource::Instance().Draw() % static_cast<std::uint32_t>(k));
}

} // namespace vortelia

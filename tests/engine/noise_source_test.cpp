// The noise source's skip-ahead: the state after n draws, computed in as many
// rounds as n has bits, against the generator stepped draw by draw (the
// independent stepper of tests/support) and against the generator's full period.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/noise_source.h"
#include "support/noise_steps.h"

namespace vortelia {
namespace {

std::uint64_t Stepped(std::uint64_t state, std::uint64_t draws) {
  testing::NoiseSteps noise{state};
  for (std::uint64_t i = 0; i < draws; ++i)
    noise.Next();
  return noise.State;
}

TEST(NoiseSkipAhead, EqualsTheDrawsTakenOneByOne) {
  // Every count of draws up to 300 from states whose bits are all set, none
  // set, one set (the top bit only) and the start state; then the counts of a
  // movie's frames of 96 x 64 pixels.
  for (const std::uint64_t state : {std::uint64_t{0}, ~std::uint64_t{0}, std::uint64_t{1} << 63,
                                    NoiseSource::StartState, std::uint64_t{0x0123456789ABCDEF}}) {
    testing::NoiseSteps noise{state};
    for (std::uint64_t draws = 0; draws <= 300; ++draws) {
      ASSERT_EQ(NoiseSource::StateAfter(state, draws), noise.State) << state << " after " << draws;
      noise.Next();
    }
    for (std::uint64_t frame : {2u, 9u, 19u})
      EXPECT_EQ(NoiseSource::StateAfter(state, frame * 96 * 64), Stepped(state, frame * 96 * 64))
          << state << ", frame " << frame;
  }
  static_assert(NoiseSource::StateAfter(1, 1) == NoiseSource::Multiplier + 1);
}

TEST(NoiseSkipAhead, ComposesAndHasTheFullPeriod) {
  const std::uint64_t state = 0xDEADBEEF;
  const std::vector<std::uint64_t> counts{1u << 20, 0x123456789ULL, 1ULL << 62, ~0ULL};
  for (const std::uint64_t a : counts)
    for (const std::uint64_t b : counts)
      EXPECT_EQ(NoiseSource::StateAfter(NoiseSource::StateAfter(state, a), b),
                NoiseSource::StateAfter(state, a + b))
          << a << " + " << b << " (mod 2^64)";
  // Multiplier = 1 mod 4 and an odd increment: the period is 2^64, so no
  // count of draws below 2^64 returns to the state, and 2^64 of them do.
  const std::uint64_t half = NoiseSource::StateAfter(state, 1ULL << 63);
  EXPECT_NE(half, state);
  EXPECT_EQ(NoiseSource::StateAfter(half, 1ULL << 63), state);
  EXPECT_NE(NoiseSource::StateAfter(state, 1ULL << 62), state);
}

} // namespace
} // namespace vortelia

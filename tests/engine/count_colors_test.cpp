// The table of colours per count gives the colours and the noise draws of
// the schemes themselves, in the same order.

#include <gtest/gtest.h>

#include <vector>

#include "engine/count_colors.h"
#include "engine/noise_source.h"

namespace vortelia {
namespace {

TEST(CountColors, MatchesTheSchemesColourAndNoiseForEveryCount) {
  CountColors table;
  for (std::int32_t scheme = 0; scheme < SchemeCount; ++scheme) {
    for (std::int32_t limit : {1, 9, 40, 100, 249, 512, 32767}) {
      table.Prepare(scheme, limit);
      for (std::int32_t n = 1; n <= limit + 1; n += (limit > 1000 ? 97 : 1)) {
        // Each count twice: once from the table, once from the scheme, with the
        // noise state checked to move exactly alike.
        const std::uint64_t before = NoiseSource::Instance().State();
        const ColorValue fromTable = table.Color(n);
        const std::uint64_t afterTable = NoiseSource::Instance().State();
        const ColorValue direct = ResolveColor(SchemeColor(scheme, n, limit));
        const std::uint64_t afterDirect = NoiseSource::Instance().State();
        const std::uint64_t draw = afterTable == before ? 0 : 1;
        EXPECT_EQ(draw, SchemeDraws(scheme, n, limit) ? 1u : 0u) << scheme << " " << limit << " " << n;
        if (draw == 0) {
          EXPECT_EQ(fromTable, direct) << scheme << " " << limit << " " << n;
        }
        EXPECT_EQ(afterDirect == afterTable, draw == 0);
      }
    }
  }
}

// The colours themselves for the counts that draw noise too: from the same
// noise state the table and the scheme give the same colour. The first and
// last counts of every limit are always among those checked, 32768 included.
TEST(CountColors, GivesTheSchemesColourFromTheSameNoiseState) {
  CountColors table;
  for (std::int32_t scheme = 0; scheme < SchemeCount; ++scheme) {
    for (std::int32_t limit : {1, 9, 40, 512, 32767}) {
      table.Prepare(scheme, limit);
      std::vector<std::int32_t> counts{1, 2, limit, limit + 1};
      for (std::int32_t n = 3; n < limit; n += (limit > 1000 ? 89 : 1))
        counts.push_back(n);
      for (std::int32_t n : counts) {
        const NoiseSource before = NoiseSource::Instance();
        const ColorValue fromTable = table.Color(n);
        const std::uint64_t afterTable = NoiseSource::Instance().State();
        NoiseSource::Instance() = before;
        EXPECT_EQ(fromTable, ResolveColor(SchemeColor(scheme, n, limit)))
            << scheme << " " << limit << " " << n;
        EXPECT_EQ(NoiseSource::Instance().State(), afterTable) << scheme << " " << limit << " " << n;
      }
    }
  }
}

// The deep model's limits, up to 2^24 - 1: the schemes' integer formulas
// extend unchanged, every colour value stays below 2^24 (no bits beyond blue
// are dropped), and the colours without a table draw exactly where the
// schemes do, from the same noise state.
TEST(CountColors, LimitsOfTheDeepModelKeepEveryColourBelowTwoTo24) {
  constexpr std::int32_t TwoTo24 = 1 << 24;
  CountColors table;
  for (std::int32_t scheme = 0; scheme < SchemeCount; ++scheme) {
    for (std::int32_t limit : {32768, 100000, 16777215}) {
      table.Prepare(scheme, limit);
      std::vector<std::int32_t> counts{limit / 3 - 1, limit / 3, limit / 3 + 1, limit - 1, limit, limit + 1};
      for (std::int32_t n = 1; n <= 300; ++n)
        counts.push_back(n);
      for (std::int32_t n = 301; n < limit; n += 65521)
        counts.push_back(n);
      for (std::int32_t n : counts) {
        const NoiseSource before = NoiseSource::Instance();
        const ColorValue raw = SchemeColor(scheme, n, limit);
        const std::uint64_t afterDirect = NoiseSource::Instance().State();
        EXPECT_LT(raw, TwoTo24) << scheme << " " << limit << " " << n;
        NoiseSource::Instance() = before;
        const ColorValue fromTable = table.Color(n);
        EXPECT_EQ(fromTable, ResolveColor(raw)) << scheme << " " << limit << " " << n;
        EXPECT_EQ(NoiseSource::Instance().State(), afterDirect) << scheme << " " << limit << " " << n;
        EXPECT_EQ(afterDirect != before.State(), SchemeDraws(scheme, n, limit)) << scheme << " " << n;
      }
    }
  }
}

} // namespace
} // namespace vortelia

// Colouring a row of counts: the colours of the schemes, the reference for the
// counts the fast engine leaves open (with its faults at their pixel), noise
// in pixel order, and a hook that stops the row right after a given pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "engine/fast/row_colors.h"
#include "engine/noise_source.h"
#include "support/noise_steps.h"
#include "support/reference.h"
#include "support/throws.h"

namespace vortelia::fast {
namespace {

constexpr std::uint8_t Untouched = 7;

const RowKey DefaultKey =
    MakeRowKey(PixelSteps(DefaultBounds, 40, 30), DefaultBounds.Xmin, DefaultBounds.Ymin, 60.0f, 40, 30);

// The row's bytes as the schemes colour the reference's counts, pixel by pixel.
std::vector<std::uint8_t> Expected(const std::vector<std::int32_t> &counts, std::int32_t scheme,
                                   std::int32_t limit) {
  std::vector<std::uint8_t> bytes(counts.size() * 3);
  for (std::size_t i = 0; i < counts.size(); ++i)
    PackPixel(&bytes[3 * i], ResolveColor(SchemeColor(scheme, counts[i], limit)));
  return bytes;
}

// Every scheme, with the counts that the fast engine left open (0) computed
// by the reference: the bytes, the steps and the noise draws of the plain path.
TEST(ColorRow, GivesTheSchemesColoursAndComputesOpenCountsByTheReference) {
  const std::int32_t row = 13;
  const std::vector<std::int32_t> reference =
      testing::ReferenceRow({DefaultKey.StepX, DefaultKey.StepY}, DefaultKey.Xmin, DefaultKey.Ymin,
                            DefaultKey.Limit, DefaultKey.Width, row);
  std::vector<std::int32_t> counts = reference;
  for (std::size_t column : {0u, 7u, 8u, 20u, 39u})
    counts[column] = 0;
  std::uint64_t sum = 0;
  for (std::int32_t n : reference)
    sum += static_cast<std::uint64_t>(n);

  for (std::int32_t scheme = 0; scheme < SchemeCount; ++scheme) {
    SCOPED_TRACE(::testing::Message() << "scheme " << scheme);
    CountColors colors;
    colors.Prepare(scheme, 60);
    const NoiseSource start = NoiseSource::Instance();
    const std::vector<std::uint8_t> expected = Expected(reference, scheme, 60);
    const std::uint64_t noiseAfter = NoiseSource::Instance().State();
    NoiseSource::Instance() = start;

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(DefaultKey.Width) * 3, Untouched);
    const RowColoring done = ColorRow(DefaultKey, row, counts.data(), colors, bytes.data());
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(done.Steps, sum);
    EXPECT_EQ(done.Columns, DefaultKey.Width);
    EXPECT_FALSE(done.Stopped);
    EXPECT_EQ(NoiseSource::Instance().State(), noiseAfter) << "the same draws in the same order";
  }
}

// The hook is asked after every pixel; the row stops right after the pixel at
// which it says so, and no later pixel is written or draws noise.
TEST(ColorRow, StopsRightAfterThePixelAtWhichTheHookSaysSo) {
  const std::vector<std::int32_t> counts(static_cast<std::size_t>(DefaultKey.Width), 5);
  CountColors colors;
  colors.Prepare(static_cast<std::int32_t>(Scheme::Weirdo),
                 60); // draws noise for every count below the limit
  for (std::int32_t stopAt : {1, 2, 17, 40}) {
    std::vector<std::uint8_t> bytes(counts.size() * 3, Untouched);
    std::int32_t asked = 0;
    const std::uint64_t before = NoiseSource::Instance().State();
    const RowColoring done =
        ColorRow(DefaultKey, 0, counts.data(), colors, bytes.data(), [&] { return ++asked == stopAt; });
    EXPECT_EQ(asked, stopAt);
    EXPECT_EQ(done.Columns, stopAt);
    EXPECT_TRUE(done.Stopped);
    EXPECT_EQ(done.Steps, 5u * static_cast<std::uint64_t>(stopAt));
    testing::NoiseSteps draws{before};
    for (std::int32_t i = 0; i < stopAt; ++i)
      draws.Next();
    EXPECT_EQ(NoiseSource::Instance().State(), draws.State) << "one draw per pixel written";
    for (std::size_t i = static_cast<std::size_t>(stopAt) * 3; i < bytes.size(); ++i)
      ASSERT_EQ(bytes[i], Untouched) << "byte " << i << " after a stop at " << stopAt;
  }
}

// A count left open at a point that faults raises the reference's error at that
// pixel: the pixels before it are written, the hook was asked for each of them.
TEST(ColorRow, RaisesTheFaultOfAnOpenCountAtItsPixel) {
  // Re c = 2^70 + column: every point overflows in its first step.
  const RowKey huge = MakeRowKey({1.0f, 1.0f}, 0x1p70f, 0.0f, 60.0f, 6, 1);
  const std::vector<std::int32_t> counts{3, 4, 5, 0, 6, 7};
  CountColors colors;
  colors.Prepare(0, 60);
  std::vector<std::uint8_t> bytes(counts.size() * 3, Untouched);
  std::int32_t asked = 0;
  EXPECT_EQ(testing::MessageOf<FloatingPointError>([&] {
              ColorRow(huge, 0, counts.data(), colors, bytes.data(), [&] {
                ++asked;
                return false;
              });
            }),
            "Floating point overflow");
  EXPECT_EQ(asked, 3);
  const std::vector<std::uint8_t> expected = Expected({3, 4, 5}, 0, 60);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));
  for (std::size_t i = 9; i < bytes.size(); ++i)
    EXPECT_EQ(bytes[i], Untouched) << "byte " << i;
}

} // namespace
} // namespace vortelia::fast

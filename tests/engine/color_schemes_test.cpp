// The five colour schemes, the noise source two of them draw from, the
// resolution of colour values and the byte order of a pixel.

#include "engine/color_schemes.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "support/case_name.h"

#include "engine/noise_source.h"
#include "support/noise_steps.h"

namespace vortelia {
namespace {

using testing::NoiseSteps;

// Red sits in the lowest byte, then green, then blue. Components are added without masking, so
// each must be within 0 to 255 or it carries into the next. Rgb(5, 5, 236) = 5 + 1280 + 15466496 =
// 15467781, the literal used for Pastell's count 1.
constexpr ColorValue Rgb(std::int32_t r, std::int32_t g, std::int32_t b) { return r + 256 * g + 65536 * b; }

// Shows the raw number beside its bytes, since a negative value looks like an ordinary colour by
// its bytes alone: -1 gives (255, 255, 255).
std::string Describe(ColorValue value) {
  char text[64];
  std::snprintf(text, sizeof text, "%d = (%d, %d, %d)", value, value & 0xFF, (value >> 8) & 0xFF,
                (value >> 16) & 0xFF);
  return text;
}

// The source is one object shared by the whole process, and earlier tests may have moved it. Tests
// therefore start from the state they find instead of assuming the start state.
std::uint64_t NoiseState() { return NoiseSource::Instance().State(); }

// Pins the reference stepper to literal draws, because the later tests use it to predict what the
// real source does.
TEST(NoiseSteps, FirstDrawsFromTheStartState) {
  NoiseSteps noise{1};
  for (std::uint32_t expected : {346u, 13854878u, 1621890440u, 816282396u, 1778554774u})
    EXPECT_EQ(noise.Next(), expected);
}

// Seeds the stepper with the source's present state and moves both in step. The last comparison
// covers the full 64-bit state, which the draws alone need not reveal.
TEST(NoiseSource, DrawsFollowTheGeneratorFromTheCurrentState) {
  NoiseSteps expected{NoiseState()};
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(NoiseSource::Instance().Draw(), expected.Next()) << "draw " << i;
  EXPECT_EQ(NoiseState(), expected.State);
}

// The stepper advances once per bound, so the state check also shows that a bound costs exactly
// one draw, with no redrawing to even out the remainders.
TEST(NoiseBelow, IsTheRemainderOfOneDraw) {
  NoiseSteps expected{NoiseState()};
  for (std::int32_t k : {1, 2, 3, 7, 170, 513, 32767, std::numeric_limits<std::int32_t>::max()}) {
    const auto draw = static_cast<std::int32_t>(expected.Next());
    EXPECT_EQ(NoiseBelow(k), draw % k) << "k = " << k;
    EXPECT_EQ(NoiseState(), expected.State) << "k = " << k;
  }
}

// The result is known beforehand, yet the draw must still happen: leaving it out would shift every
// later draw and with it the colours that depend on them.
TEST(NoiseBelow, OneGivesZeroButStillAdvances) {
  NoiseSteps expected{NoiseState()};
  expected.Next();
  EXPECT_EQ(NoiseBelow(1), 0);
  EXPECT_EQ(NoiseState(), expected.State);
}

// Zero cannot be a divisor, so it is answered without touching the source, unlike a bound of one.
TEST(NoiseBelow, ZeroGivesZeroWithoutADraw) {
  const std::uint64_t before = NoiseState();
  EXPECT_EQ(NoiseBelow(0), 0);
  EXPECT_EQ(NoiseState(), before);
}

// Runs `check` in a newly started copy of this test program, whose noise
// source has not drawn yet; `check` returns an empty text when it holds.
void ExpectInFreshProcess(const std::function<std::string()> &check) {
  // This style starts the test program anew for the child. The other style merely forks, and the
  // child would inherit a noise source already moved by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A failed expectation inside the child would not reach the parent, so the verdict travels as
  // the exit code and the details go to stderr.
  EXPECT_EXIT(
      {
        const std::string failure = check();
        if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
        std::_Exit(failure.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Each check gets a child process of its own, because each needs the source before its first draw.
TEST(NoiseStartDeathTest, AFreshProcessStartsFromStateOne) {
  ExpectInFreshProcess([] {
    std::string failure;
    for (std::uint32_t expected : {346u, 13854878u, 1621890440u, 816282396u, 1778554774u}) {
      const std::uint32_t draw = NoiseSource::Instance().Draw();
      if (draw != expected)
        failure += "drew " + std::to_string(draw) + ", expected " + std::to_string(expected) + "\n";
    }
    return failure;
  });
  // The first pixel of the first render: a count of 3 draws 346.
  ExpectInFreshProcess([] {
    // 346 mod 3 = 1, which is the green expected here.
    const ColorValue color = SchemeColor(3, 3, 512);
    return color == Rgb(15, 1, 170) ? std::string() : "Bla-rod gave " + Describe(color);
  });
  // 346 mod 170 = 6, and the green is 8 times that.
  ExpectInFreshProcess([] {
    const ColorValue color = SchemeColor(4, 170, 512);
    return color == Rgb(82, 48, 9) ? std::string() : "Weirdo gave " + Describe(color);
  });
}

struct FixedColorCase {
  const char *Name;
  std::int32_t Scheme, Count, Limit;
  ColorValue Expected;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter, so a
// failing case shows its values in readable form.
void PrintTo(const FixedColorCase &c, std::ostream *out) {
  testing::PrintName(c, out) << "scheme " << c.Scheme << " count " << c.Count << " limit " << c.Limit
                             << " colour " << Describe(c.Expected);
}

class SchemeColorWithoutNoise : public ::testing::TestWithParam<FixedColorCase> {};

// Expected values are what SchemeColor returns before ResolveColor, so negative ones stay
// negative. The state check and SchemeDraws must agree that the source is left alone.
TEST_P(SchemeColorWithoutNoise, GivesTheColorAndDrawsNothing) {
  const FixedColorCase &c = GetParam();
  const std::uint64_t before = NoiseState();
  const ColorValue color = SchemeColor(c.Scheme, c.Count, c.Limit);
  EXPECT_EQ(color, c.Expected) << Describe(color) << " instead of " << Describe(c.Expected);
  EXPECT_EQ(NoiseState(), before);
  EXPECT_FALSE(SchemeDraws(c.Scheme, c.Count, c.Limit));
}

// Counts of limit + 1 stand for points of the set. Several cases sit on either side of a switch:
// Röd-svart gives the set -1 under limit 249 but 0 under 250. For Weirdo, a third of 512 is
// 170.67, so count 171 no longer draws; under limit 3 the count 1 is not below 1 and does not draw
// either.
INSTANTIATE_TEST_SUITE_P(
    Schemes, SchemeColorWithoutNoise,
    ::testing::Values(
        // Pastell
        FixedColorCase{"Pastell1", 0, 1, 512, 15467781},
        FixedColorCase{"Pastell3", 0, 3, 512, Rgb(15, 15, 196)},
        FixedColorCase{"Pastell7", 0, 7, 512, Rgb(81, 70, 151)},
        FixedColorCase{"Pastell200", 0, 200, 512, Rgb(200, 100, 56)},
        FixedColorCase{"Pastell250", 0, 250, 512, Rgb(250, 150, 6)},
        FixedColorCase{"Pastell251", 0, 251, 512, Rgb(0, 251, 5)},
        FixedColorCase{"Pastell300", 0, 300, 512, Rgb(0, 44, 212)},
        FixedColorCase{"Pastell513", 0, 513, 512, 0},
        // Below 251 the rows ignore the limit, so a point of the set is coloured.
        FixedColorCase{"PastellSetUnderLimit100", 0, 101, 100, Rgb(100, 255, 255)},
        // Röd-svart: one integer, carrying into green, negative for a system colour.
        FixedColorCase{"RodSvart1", 1, 1, 512, 492}, FixedColorCase{"RodSvart20", 1, 20, 512, 60},
        FixedColorCase{"RodSvart41", 1, 41, 512, 471}, FixedColorCase{"RodSvart256", 1, 256, 512, 256},
        FixedColorCase{"RodSvart513", 1, 513, 512, 0},
        FixedColorCase{"RodSvart41UnderLimit32767", 1, 41, 32767, 214 + 256 * 127},
        FixedColorCase{"RodSvartSetUnderLimit100", 1, 101, 100, -1},
        FixedColorCase{"RodSvartSetUnderLimit249", 1, 250, 249, -1},
        FixedColorCase{"RodSvartSetUnderLimit250", 1, 251, 250, 0},
        FixedColorCase{"RodSvart3UnderLimit50", 1, 3, 50, -10},
        FixedColorCase{"RodSvart10UnderLimit9", 1, 10, 9, -141},
        // Blå-grön
        FixedColorCase{"BlaGron3", 2, 3, 512, Rgb(3, 170, 21)},
        FixedColorCase{"BlaGron40", 2, 40, 512, Rgb(40, 12, 24)},
        FixedColorCase{"BlaGron513", 2, 513, 512, 0},
        FixedColorCase{"BlaGron1UnderLimit1", 2, 1, 1, Rgb(1, 1, 7)},
        // Blå-röd draws only for counts up to the limit.
        FixedColorCase{"BlaRod513", 3, 513, 512, 0}, FixedColorCase{"BlaRodSetUnderLimit1", 3, 2, 1, 0},
        // Weirdo draws only below a third of the limit; the set is not black.
        FixedColorCase{"Weirdo171", 4, 171, 512, Rgb(87, 88, 2)},
        FixedColorCase{"Weirdo513", 4, 513, 512, Rgb(5, 8, 0)},
        FixedColorCase{"Weirdo1UnderLimit3", 4, 1, 3, Rgb(5, 8, 3)}),
    ::vortelia::testing::ByName());

// Red and blue are fixed per case, but green depends on the state other tests leave behind, so
// only its rule can be listed.
struct NoisyColorCase {
  const char *Name;
  std::int32_t Scheme, Count, Limit;
  std::int32_t Red, Blue;
  std::int32_t GreenFactor; // green = GreenFactor x (draw mod count), mod 256
};

void PrintTo(const NoisyColorCase &c, std::ostream *out) {
  testing::PrintName(c, out) << "scheme " << c.Scheme << " count " << c.Count << " limit " << c.Limit
                             << " red " << c.Red << " blue " << c.Blue << " green " << c.GreenFactor
                             << " x (draw mod count)";
}

class SchemeColorWithNoise : public ::testing::TestWithParam<NoisyColorCase> {};

// The draw is predicted on a separate stepper before the scheme runs. SchemeDraws is called in
// between and must not advance the source, or the colour would come from the following draw.
TEST_P(SchemeColorWithNoise, TakesGreenFromExactlyOneDraw) {
  const NoisyColorCase &c = GetParam();
  NoiseSteps expected{NoiseState()};
  const auto draw = static_cast<std::int32_t>(expected.Next());
  // Keeps green within its byte, so that it cannot carry into blue. For Weirdo with count 170 a
  // remainder of 169 gives 8 x 169 = 1352, and 1352 mod 256 = 72.
  const std::int32_t green = (c.GreenFactor * (draw % c.Count)) & 0xFF;
  EXPECT_TRUE(SchemeDraws(c.Scheme, c.Count, c.Limit));
  const ColorValue color = SchemeColor(c.Scheme, c.Count, c.Limit);
  EXPECT_EQ(color, Rgb(c.Red, green, c.Blue)) << Describe(color) << " with draw " << draw;
  EXPECT_EQ(NoiseState(), expected.State);
}

// Count 1 always has remainder 0 and so green 0, but must still draw. BlaRodAtLimit and Weirdo170
// are the last counts that draw under limit 512; their neighbours 513 and 171 are among the cases
// without noise.
INSTANTIATE_TEST_SUITE_P(
    Schemes, SchemeColorWithNoise,
    ::testing::Values(NoisyColorCase{"BlaRod1", 3, 1, 512, 5, 0, 1},
                      NoisyColorCase{"BlaRod3", 3, 3, 512, 15, 170, 1},
                      NoisyColorCase{"BlaRodAtLimit", 3, 512, 512, 0, 1, 1},
                      NoisyColorCase{"BlaRod300UnderLimit32767", 3, 300, 32767, 220, 109, 1},
                      NoisyColorCase{"Weirdo1", 4, 1, 512, 5, 0, 8},
                      NoisyColorCase{"Weirdo170", 4, 170, 512, 82, 9, 8},
                      NoisyColorCase{"Weirdo100UnderLimit32767", 4, 100, 32767, 244, 215, 8}),
    ::vortelia::testing::ByName());

// A scheme by its index or its name in any case, as --scheme takes it.
TEST(SchemeOfText, FindsEverySchemeByIndexAndByNameInAnyCase) {
  for (std::int32_t i = 0; i < SchemeCount; ++i) {
    const std::string name(SchemeName(i));
    EXPECT_EQ(SchemeOfText(name), i) << name;
    EXPECT_EQ(SchemeOfText(std::to_string(i)), i) << i;
  }
  // Case folding has to reach beyond A to Z, to Å and Ö. The last entry holds the division sign
  // U+00F7, which directly follows ö (U+00F6) and must not pass for it. Indices count only in
  // their plain form, so a leading zero, a space or a sign is refused.
  const std::pair<const char *, std::int32_t> cases[] = {{"PASTELL", 0},
                                                         {"r\u00f6D-SvArT", 1},
                                                         {"BL\u00c5-GR\u00d6N", 2},
                                                         {"bl\u00e5-r\u00d6d", 3},
                                                         {"weirdo", 4},
                                                         {"pastel", -1},
                                                         {"Weirdo ", -1},
                                                         {"05", -1},
                                                         {" 1", -1},
                                                         {"", -1},
                                                         {"-1", -1},
                                                         {"BL\u00c5-R\u00f7D", -1}};
  for (const auto &[text, scheme] : cases)
    EXPECT_EQ(SchemeOfText(text), scheme) << text;
  // The first index past the end is refused like any unknown name.
  EXPECT_EQ(SchemeOfText(std::to_string(SchemeCount)), -1);
}

// The sign alone decides. -256 has an empty low byte and the minimum has only its top bit set, so
// a test of the low bits would miss them. The values -1, -10 and -141 are ones that Röd-svart
// yields under small limits.
TEST(ResolveColor, PlainColorsStayAndSystemColorReferencesAreBlack) {
  struct Case {
    ColorValue Value, Expected;
  };
  for (const Case &c :
       {Case{0, 0}, Case{15467781, 15467781}, Case{0xFFFFFF, 0xFFFFFF}, Case{-1, 0}, Case{-10, 0},
        Case{-141, 0}, Case{-256, 0}, Case{std::numeric_limits<ColorValue>::min(), 0}})
    EXPECT_EQ(ResolveColor(c.Value), c.Expected) << "value " << c.Value;
}

// The value holds red in its lowest byte while the pixel starts with blue, so the order is
// reversed: 0x7F123456 is written as 12 34 56, and its top byte 7F is dropped.
TEST(PackPixel, WritesBlueGreenRedAndNothingMore) {
  struct Case {
    ColorValue Value;
    std::uint8_t Blue, Green, Red;
  };
  for (const Case &c : {Case{15467781, 236, 5, 5}, Case{0x7F123456, 0x12, 0x34, 0x56}, Case{0, 0, 0, 0}}) {
    // The filler makes a stray write visible: the fourth byte must still be 0xAA afterwards.
    std::uint8_t bytes[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    PackPixel(bytes, c.Value);
    EXPECT_EQ(bytes[0], c.Blue) << "value " << c.Value;
    EXPECT_EQ(bytes[1], c.Green) << "value " << c.Value;
    EXPECT_EQ(bytes[2], c.Red) << "value " << c.Value;
    EXPECT_EQ(bytes[3], 0xAA) << "value " << c.Value;
  }
}

} // namespace
} // namespace vortelia

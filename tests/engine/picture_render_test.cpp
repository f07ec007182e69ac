// Whole pictures: the order in which a render visits rows, and the default view
// in the three schemes without noise, pinned by a hash of every byte and by
// pixels whose colours follow from their counts by hand.

#include "engine/picture_render.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.h"

#include "engine/escape_count.h"
#include "engine/noise_source.h"

namespace vortelia {
namespace {

// Renders pictures into memory and checks them from three sides: the order of the row callbacks,
// nine pixels with hand-worked values, and a hash over all the bytes. Render fills a Picture
// through the row pointers it hands to RenderPicture, and the parameterised test compares the
// pixel texts and the hash with its tables. The nine pixels also go through PixelSteps, PixelPoint
// and EscapeCount directly, so a wrong count shows apart from a wrong colour. The recorded values
// belong to this size and to limit 512.
constexpr std::int32_t Width = 380;
constexpr std::int32_t Height = 239;

struct Picture {
  std::int32_t Width, Height;
  std::vector<std::uint8_t> Bytes; // blue, green, red

  Picture(std::int32_t width, std::int32_t height)
      : Width(width), Height(height), Bytes(static_cast<std::size_t>(width) * height * 3, 0) {}

  // Rows lie one after another without padding, so at width 380 row 1 starts at byte 1140. Width
  // is the member here and hides the constant above.
  std::uint8_t *Row(std::int32_t row) { return Bytes.data() + static_cast<std::size_t>(row) * Width * 3; }

  // (R, G, B) of one pixel.
  std::string Rgb(std::int32_t column, std::int32_t row) const {
    const std::uint8_t *p = Bytes.data() + (static_cast<std::size_t>(row) * Width + column) * 3;
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", p[2], p[1], p[0]);
    return text;
  }
};

Picture Render(std::int32_t scheme, std::int32_t width = Width, std::int32_t height = Height) {
  Picture picture(width, height);
  PictureRequest request;
  request.View = {DefaultBounds, 512, scheme};
  request.Width = width;
  request.Height = height;
  RenderPicture(request, [&](std::int32_t row) { return picture.Row(row); });
  return picture;
}

// FNV-1a: the xor comes before the multiplication, and swapping them would no longer match the
// recorded hashes. The product wraps modulo 2^64.
std::uint64_t Fnv1a64(const std::vector<std::uint8_t> &bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (std::uint8_t b : bytes)
    hash = (hash ^ b) * 1099511628211ULL;
  return hash;
}

TEST(RenderPicture, VisitsRowsFromTheTopAndReportsEachOne) {
  Picture picture(7, 3);
  PictureRequest request;
  request.Width = 7;
  request.Height = 3;
  std::vector<std::int32_t> asked;
  std::vector<std::int32_t> done;
  RenderPicture(
      request,
      [&](std::int32_t row) {
        asked.push_back(row);
        return picture.Row(row);
      },
      [&](std::int32_t rowsDone) { done.push_back(rowsDone); });
  // Rows are asked for by index from 0, while progress counts finished rows: row 2, the last, is
  // reported as 3.
  EXPECT_EQ(asked, (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(done, (std::vector<std::int32_t>{1, 2, 3}));
}

// Pixels of the default view with their counts and, per scheme, the colour
// the count gives under the limit 512.
struct GuardPixel {
  std::int32_t Column, Row, Count;
  const char *Pastell, *RodSvart, *BlaGron;
};

// Count 513 is limit + 1, a point that did not escape, and is black in all three schemes. The
// other BlaGron colours fit count, 512 / count and 7 * count, each modulo 256: count 400 gives
// 144, 1 and 2800 mod 256 = 240.
constexpr GuardPixel GuardPixels[] = {
    {0, 0, 1, "(5, 5, 236)", "(236, 1, 0)", "(1, 0, 7)"},
    {379, 238, 2, "(10, 10, 216)", "(216, 1, 0)", "(2, 0, 14)"},
    {208, 12, 7, "(81, 70, 151)", "(151, 1, 0)", "(7, 73, 49)"},
    {218, 26, 20, "(60, 196, 60)", "(60, 0, 0)", "(20, 25, 140)"},
    {207, 49, 47, "(209, 94, 209)", "(209, 1, 0)", "(47, 10, 73)"},
    {255, 175, 164, "(0, 92, 92)", "(92, 1, 0)", "(164, 3, 124)"},
    {171, 61, 200, "(200, 100, 56)", "(56, 1, 0)", "(200, 2, 120)"},
    {278, 96, 400, "(0, 144, 112)", "(112, 0, 0)", "(144, 1, 240)"},
    {190, 119, 513, "(0, 0, 0)", "(0, 0, 0)", "(0, 0, 0)"},
};

struct SchemeHash {
  const char *Name;
  std::int32_t Scheme;
  std::uint64_t Hash;
};

void PrintTo(const SchemeHash &c, std::ostream *out) {
  testing::PrintName(c, out) << "scheme " << c.Scheme << " hash 0x" << std::hex << c.Hash << std::dec;
}

class DefaultViewPicture : public ::testing::TestWithParam<SchemeHash> {};

TEST_P(DefaultViewPicture, MatchesTheRecordedPicture) {
  const SchemeHash &c = GetParam();
  // The noise source is shared, so its state is taken before the render to show that these schemes
  // draw nothing from it.
  const std::uint64_t noiseBefore = NoiseSource::Instance().State();
  const Picture picture = Render(c.Scheme);
  EXPECT_EQ(NoiseSource::Instance().State(), noiseBefore);

  const Steps steps = PixelSteps(DefaultBounds, Width, Height);
  for (const GuardPixel &g : GuardPixels) {
    SCOPED_TRACE(::testing::Message() << "pixel (" << g.Column << ", " << g.Row << ")");
    const Point point =
        PixelPoint(g.Column, g.Row, steps.StepX, steps.StepY, DefaultBounds.Xmin, DefaultBounds.Ymin);
    EXPECT_EQ(EscapeCount(point.Re, point.Im, 512), g.Count);
    // Indexed by the scheme number, so the order must stay Pastell 0, RodSvart 1, BlaGron 2.
    const char *expected[] = {g.Pastell, g.RodSvart, g.BlaGron};
    EXPECT_EQ(picture.Rgb(g.Column, g.Row), expected[c.Scheme]);
  }
  EXPECT_EQ(Fnv1a64(picture.Bytes), c.Hash) << std::hex << "0x" << Fnv1a64(picture.Bytes);
}

INSTANTIATE_TEST_SUITE_P(Schemes, DefaultViewPicture,
                         ::testing::Values(SchemeHash{"Pastell", 0, 0x3492ddb0c3130e48ULL},
                                           SchemeHash{"RodSvart", 1, 0x527f0eecdd9c7964ULL},
                                           SchemeHash{"BlaGron", 2, 0x57e2d908bf08934eULL}),
                         ::vortelia::testing::ByName());

} // namespace
} // namespace vortelia

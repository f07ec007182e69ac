// The mapping between the view and the pixels: steps, pixel points, zoom bands
// and the arithmetic faults of a degenerate picture.

#include "engine/pixel_mapping.h"

#include <cfloat>
#include <string>

#include <gtest/gtest.h>

#include "support/case_name.h"

#include "core/errors.h"
#include "support/float_bits.h"

namespace vortelia {
namespace {

// Checks the arithmetic that ties pixels to points of the plane, in both directions of use:
// PixelSteps and PixelPoint turn a column and row into a point, and ZoomBounds turns a dragged
// band into new bounds. Expected values are singles written to nine digits, because some cases
// turn on the last place. The tables run through parameterised tests, while single tests cover
// mirrored, empty and extreme views. Bounds are written as Xmax, Xmin, Ymax, Ymin, so the larger
// value comes first in an ordinary view.
constexpr std::int32_t Width = 380;
constexpr std::int32_t Height = 239;

// The exact steps are 3.25 / 380 and 2.5 / 239; the expected values are these quotients rounded to
// single.
TEST(PixelSteps, DefaultViewOnTheDefaultPicture) {
  const Steps steps = PixelSteps(DefaultBounds, Width, Height);
  EXPECT_SAME_FLOAT(steps.StepX, 0.00855263136f);
  EXPECT_SAME_FLOAT(steps.StepY, 0.0104602510f);
}

// Each pair of bounds is swapped, so the differences are -3.25 and -2.5. The steps keep that sign
// instead of being made positive or refused.
TEST(PixelSteps, MirroredViewHasNegativeSteps) {
  const ViewBounds mirrored{-2.0f, 1.25f, -1.25f, 1.25f}; // Xmax, Xmin, Ymax, Ymin
  const Steps steps = PixelSteps(mirrored, Width, Height);
  EXPECT_SAME_FLOAT(steps.StepX, -0.00855263136f);
  EXPECT_SAME_FLOAT(steps.StepY, -0.0104602510f);
}

// Puts each minimum before its maximum, unlike the order in the braces of the tables, so go by the
// labels when copying values from a failure message.
std::string BoundsText(const ViewBounds &bounds) {
  return "Xmin " + testing::Decimal(bounds.Xmin) + " Xmax " + testing::Decimal(bounds.Xmax) + " Ymin " +
         testing::Decimal(bounds.Ymin) + " Ymax " + testing::Decimal(bounds.Ymax);
}

struct PixelCase {
  std::int32_t Column, Row;
  float Re, Im;
};

void PrintTo(const PixelCase &c, std::ostream *out) {
  *out << "column " << c.Column << " row " << c.Row << ": Re " << testing::Decimal(c.Re) << " Im "
       << testing::Decimal(c.Im);
}

class PixelPointOnDefaultView : public ::testing::TestWithParam<PixelCase> {};

// Column 0 and row 0 land exactly on Xmin and Ymin. Column 379 is the last and lies one step
// before Xmax, since the points are corners and not centres.
TEST_P(PixelPointOnDefaultView, MapsTheTopLeftCornerOfThePixel) {
  const PixelCase &c = GetParam();
  const Steps steps = PixelSteps(DefaultBounds, Width, Height);
  const Point point =
      PixelPoint(c.Column, c.Row, steps.StepX, steps.StepY, DefaultBounds.Xmin, DefaultBounds.Ymin);
  EXPECT_SAME_FLOAT(point.Re, c.Re);
  EXPECT_SAME_FLOAT(point.Im, c.Im);
}

INSTANTIATE_TEST_SUITE_P(Pixels, PixelPointOnDefaultView,
                         ::testing::Values(PixelCase{0, 0, -2.0f, -1.25f},
                                           PixelCase{1, 1, -1.99144733f, -1.23953974f},
                                           // The last column falls short of Xmax by the rounded step.
                                           PixelCase{379, 238, 1.24144733f, 1.23953974f},
                                           PixelCase{26, 0, -1.77763164f, -1.25f},
                                           PixelCase{255, 175, 0.180921003f, 0.580543935f},
                                           PixelCase{207, 49, -0.229605302f, -0.737447679f}));

struct ZoomCase {
  const char *Name;
  // The first corner gives Xmin and Ymin, the second Xmax and Ymax, without sorting. In the Centre
  // case X1 = 95 gives -2 + 95 * 3.25 / 380 = -1.1875 and X2 = 285 gives 0.4375. Corners outside
  // the picture are not clamped: x = -38 gives -2.325.
  std::int32_t X1, Y1, X2, Y2;
  ViewBounds Expected; // Xmax, Xmin, Ymax, Ymin
};

void PrintTo(const ZoomCase &c, std::ostream *out) {
  testing::PrintName(c, out) << "band (" << c.X1 << ", " << c.Y1 << ") to (" << c.X2 << ", " << c.Y2
                             << "): " << BoundsText(c.Expected);
}

class ZoomOnDefaultView : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomOnDefaultView, GivesTheNewBounds) {
  const ZoomCase &c = GetParam();
  const ViewBounds zoomed = ZoomBounds(DefaultBounds, c.X1, c.Y1, c.X2, c.Y2, Width, Height);
  EXPECT_SAME_FLOAT(zoomed.Xmin, c.Expected.Xmin);
  EXPECT_SAME_FLOAT(zoomed.Xmax, c.Expected.Xmax);
  EXPECT_SAME_FLOAT(zoomed.Ymin, c.Expected.Ymin);
  EXPECT_SAME_FLOAT(zoomed.Ymax, c.Expected.Ymax);
}

INSTANTIATE_TEST_SUITE_P(
    Bands, ZoomOnDefaultView,
    ::testing::Values(
        ZoomCase{"Centre", 95, 60, 285, 180, {0.4375f, -1.1875f, 0.632845163f, -0.622384965f}},
        // Dragged from bottom right to top left: both axes come out mirrored.
        ZoomCase{"Reversed", 285, 180, 95, 60, {-1.1875f, 0.4375f, -0.622384965f, 0.632845163f}},
        ZoomCase{"WholePicture", 0, 0, Width, Height, DefaultBounds},
        ZoomCase{"Click", 100, 50, 100, 50, {-1.14473689f, -1.14473689f, -0.726987422f, -0.726987422f}},
        ZoomCase{
            "OutsideThePicture", -38, -24, 418, 263, {1.57500005f, -2.32500005f, 1.50104606f, -1.50104606f}}),
    ::vortelia::testing::ByName());

TEST(ZoomBounds, DividesTheExactProductInsteadOfUsingTheRoundedStep) {
  // Column 26 and a band edge at x = 26 name the same place but are computed
  // differently, and differ in the last place.
  const Steps steps = PixelSteps(DefaultBounds, Width, Height);
  // The step is rounded first, to 0.00855263136, slightly below 3.25 / 380. Times 26 and added to
  // -2 that is about -1.7776315846, just past the midpoint between two neighbouring singles, so it
  // rounds to the one further from 0.
  const Point column = PixelPoint(26, 0, steps.StepX, steps.StepY, DefaultBounds.Xmin, DefaultBounds.Ymin);
  // Here 26 * 3.25 / 380 - 2 is about -1.7776315789, just short of that midpoint, and rounds to
  // the other neighbour. Computing the band edge from the rounded step would break this case.
  const ViewBounds zoomed = ZoomBounds(DefaultBounds, 26, 0, 300, 200, Width, Height);
  EXPECT_SAME_FLOAT(column.Re, -1.77763164f);
  EXPECT_SAME_FLOAT(zoomed.Xmin, -1.77763152f);
}

// A click without a drag leaves both spans 0. Dividing 0 by a picture size that is not 0 raises no
// fault, so the steps are 0 and even the last pixel stays at Xmin, Ymin.
TEST(ZoomBounds, ClickGivesAViewWhereEveryPixelIsOnePoint) {
  const ViewBounds zoomed = ZoomBounds(DefaultBounds, 100, 50, 100, 50, Width, Height);
  const Steps steps = PixelSteps(zoomed, Width, Height);
  EXPECT_SAME_FLOAT(steps.StepX, 0.0f);
  EXPECT_SAME_FLOAT(steps.StepY, 0.0f);
  const Point last = PixelPoint(Width - 1, Height - 1, steps.StepX, steps.StepY, zoomed.Xmin, zoomed.Ymin);
  EXPECT_SAME_FLOAT(last.Re, zoomed.Xmin);
  EXPECT_SAME_FLOAT(last.Im, zoomed.Ymin);
}

struct FaultCase {
  const char *Name;
  ViewBounds Bounds;
  std::int32_t Width, Height;
  const char *Message;
};

void PrintTo(const FaultCase &c, std::ostream *out) {
  testing::PrintName(c, out) << BoundsText(c.Bounds) << " at " << c.Width << "x" << c.Height << ": "
                             << testing::Quoted(c.Message);
}

class PixelStepsFault : public ::testing::TestWithParam<FaultCase> {};

// Returning steps counts as a failure, so a fault that silently became an infinity or a NaN would
// be reported with its values. The message is compared too, as it is what tells the three kinds of
// fault apart.
TEST_P(PixelStepsFault, RaisesTheFloatingPointError) {
  const FaultCase &c = GetParam();
  try {
    const Steps steps = PixelSteps(c.Bounds, c.Width, c.Height);
    ADD_FAILURE() << "no error; steps " << steps.StepX << ", " << steps.StepY;
  } catch (const FloatingPointError &error) {
    EXPECT_STREQ(error.what(), c.Message);
  }
}

// A span other than 0 over size 0 is a division by zero, while 0 / 0 is an invalid operation. In
// the last case the span is twice FLT_MAX over one pixel, which does not fit in a single.
INSTANTIATE_TEST_SUITE_P(
    Faults, PixelStepsFault,
    ::testing::Values(FaultCase{"ZeroWidth", DefaultBounds, 0, Height, "Floating point division by zero"},
                      FaultCase{"ZeroHeight", DefaultBounds, Width, 0, "Floating point division by zero"},
                      FaultCase{"ZeroWidthEqualBounds",
                                {0.5f, 0.5f, 1.25f, -1.25f},
                                0,
                                Height,
                                "Invalid floating point operation"},
                      FaultCase{"ZeroHeightEqualBounds",
                                {1.25f, -2.0f, 3.0f, 3.0f},
                                Width,
                                0,
                                "Invalid floating point operation"},
                      FaultCase{"StepBeyondSingleRange",
                                {FLT_MAX, -FLT_MAX, 1.25f, -1.25f},
                                1,
                                Height,
                                "Floating point overflow"}),
    ::vortelia::testing::ByName());

TEST(PixelSteps, StepAtTheTopOfTheSingleRangeIsKept) {
  // Twice the largest single over two pixels is the largest single again.
  const Steps steps = PixelSteps({FLT_MAX, -FLT_MAX, 1.25f, -1.25f}, 2, Height);
  // The span alone is already beyond single range, so it has to be held in a wider type until the
  // division by 2 brings it back. Rounding the difference to single first would lose this step.
  EXPECT_SAME_FLOAT(steps.StepX, FLT_MAX);
}

} // namespace
} // namespace vortelia

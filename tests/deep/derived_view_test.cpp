#include <gtest/gtest.h>

#include "deep/deep_errors.h"
#include "deep/derived_view.h"

namespace vortelia::deep {
namespace {

struct ZoomCase {
  const char *Name;
  DeepView Old;
  std::int32_t X1, Y1, X2, Y2, Width, Height;
  DeepView Expected;
};

TEST(DerivedView, RoundsEachCornerToAThousandthOfItsSpacing) {
  const DeepView start = DefaultDeepView();
  const ZoomCase cases[] = {
      // Spacings 0.0043 and 0.0052: k = 6; -0.00523012552... rounds to -0.00523.
      {"quarter", start, 0, 0, 190, 119, 380, 239, {"-2", "-0.375", "-1.25", "-0.00523"}},
      {"one pixel",
       start,
       100,
       50,
       101,
       51,
       380,
       239,
       {"-1.14473684", "-1.13618421", "-0.72698745", "-0.7165272"}},
      // A zero extent takes the old view's spacing on its axis.
      {"zero width", start, 190, 10, 190, 200, 380, 239, {"-0.375", "-0.375", "-1.145397", "0.84205"}},
      {"reversed corners mirror",
       start,
       300,
       200,
       20,
       10,
       380,
       239,
       {"0.565789", "-1.828947", "0.84205", "-1.145397"}},
      // Ties go to the even multiple: 0.35 -> 0.4, 0.25 -> 0.2, at k = 1 (spacing 125).
      {"ties to even",
       {"0.35", "1000.35", "0.25", "-1000.25"},
       0,
       0,
       8,
       8,
       8,
       8,
       {"0.4", "1000.4", "0.2", "-1000.2"}},
      // k below 0: multiples of 10^15, written with their zeros.
      {"coarse",
       {"-10000000000000000000", "10000000000000000000", "0", "1"},
       0,
       0,
       1,
       1,
       3,
       1,
       {"-10000000000000000000", "-3333000000000000000", "0", "1"}},
      {"zero extents stay exact",
       {"0.1", "0.1", "-0.7e0", "-7E-1"},
       0,
       0,
       5,
       5,
       10,
       10,
       {"0.1", "0.1", "-0.7", "-0.7"}},
  };
  for (const ZoomCase &c : cases) {
    DeepView old = c.Old;
    old.Limit = 777;
    old.Scheme = 3;
    DeepView expected = c.Expected;
    expected.Limit = 777;
    expected.Scheme = 3;
    EXPECT_EQ(ZoomDeepView(old, c.X1, c.Y1, c.X2, c.Y2, c.Width, c.Height), expected) << c.Name;
  }
}

TEST(DerivedView, ARoundedViewIsAFixedPointOfTheWholeBand) {
  // The band of the whole picture gives the same view back, digit for digit.
  DeepView view = ZoomDeepView(DefaultDeepView(), 37, 21, 41, 24, 380, 239);
  for (int i = 0; i < 30; ++i)
    view = ZoomDeepView(view, 150, 90, 160, 97, 380, 239);
  EXPECT_EQ(ZoomDeepView(view, 0, 0, 380, 239, 380, 239), view);
  EXPECT_LT(view.Xmin.size(), 80u);
}

TEST(DerivedView, RefusesAViewBeyondTheDepthCap) {
  // 1e-19997 is within the cap; a thousandth of it, written out, is not.
  const DeepView view{"0", "1e-19997", "0", "1e-19997", 100, 0};
  EXPECT_THROW(ZoomDeepView(view, 0, 0, 1, 1, 1000, 1000), DeepViewError);
}

} // namespace
} // namespace vortelia::deep

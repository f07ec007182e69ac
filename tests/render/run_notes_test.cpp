// What a run of vortelia-render tells beside its pictures, as pure functions:
// the note of a stretched view, and a movie's rate and time left from its
// recent frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/progress_bar.h"
#include "render/view_setup.h"
#include "support/case_name.h"

namespace vortelia::render {
namespace {

struct StretchCase {
  const char *Name;
  ViewBounds Bounds;
  std::int32_t Width, Height;
  const char *View; // its name in the note
  std::string Note; // "" none
};

void PrintTo(const StretchCase &c, std::ostream *out) {
  testing::PrintName(c, out) << c.Width << "x" << c.Height;
}

class Stretch : public ::testing::TestWithParam<StretchCase> {};

TEST_P(Stretch, IsNotedBeyondOnePercent) {
  const StretchCase &c = GetParam();
  EXPECT_EQ(StretchNote(c.Bounds, c.Width, c.Height, c.View), c.Note);
}

std::string Note(const char *view, const char *viewAspect, const char *pictureAspect) {
  return std::string("vortelia-render: note: ") + view + " aspect " + viewAspect +
         " differs from the picture's " + pictureAspect + " by more than 1 %; the picture is stretched\n";
}

// Extents that are exact in single precision, so that the edges of 1 % are sharp.
INSTANTIATE_TEST_SUITE_P(
    Views, Stretch,
    ::testing::Values(
        StretchCase{"DefaultViewAtTheWindowsSize", DefaultBounds, 380, 239, "the view's",
                    Note("the view's", "1.30", "1.59")},
        StretchCase{"Square", {.Xmax = 1, .Xmin = -1, .Ymax = 1, .Ymin = -1}, 100, 100, "the view's", ""},
        StretchCase{"ViewWiderWithinOnePercent",
                    {.Xmax = 2.015625f, .Xmin = 0, .Ymax = 2, .Ymin = 0},
                    100,
                    100,
                    "the view's",
                    ""},
        StretchCase{"ViewWiderBeyondOnePercent",
                    {.Xmax = 2.03125f, .Xmin = 0, .Ymax = 2, .Ymin = 0},
                    100,
                    100,
                    "the view's",
                    Note("the view's", "1.02", "1.00")},
        StretchCase{"PictureWiderWithinOnePercent",
                    {.Xmax = 1, .Xmin = -1, .Ymax = 1, .Ymin = -1},
                    101,
                    100,
                    "the view's",
                    ""},
        StretchCase{"PictureWiderBeyondOnePercent",
                    {.Xmax = 1, .Xmin = -1, .Ymax = 1, .Ymin = -1},
                    102,
                    100,
                    "the view's",
                    Note("the view's", "1.00", "1.02")},
        StretchCase{"TallView",
                    {.Xmax = 1, .Xmin = 0, .Ymax = 4, .Ymin = 0},
                    400,
                    100,
                    "the end view's",
                    Note("the end view's", "0.25", "4.00")},
        StretchCase{"ThinView",
                    {.Xmax = 0.5f, .Xmin = 0.4921875f, .Ymax = 1, .Ymin = 0},
                    64,
                    64,
                    "the view's",
                    Note("the view's", "0.0078", "1.00")},
        StretchCase{"MirroredInBothAxes",
                    {.Xmax = -1, .Xmin = 1, .Ymax = -1.5f, .Ymin = 1.5f},
                    40,
                    60,
                    "the view's",
                    ""},
        StretchCase{"MirroredAndStretched",
                    {.Xmax = -1, .Xmin = 1, .Ymax = 1, .Ymin = -1},
                    40,
                    60,
                    "the view's",
                    Note("the view's", "1.00", "0.67")},
        StretchCase{
            "NoExtent", {.Xmax = 1, .Xmin = -1, .Ymax = 0.5f, .Ymin = 0.5f}, 40, 60, "the view's", ""}),
    testing::ByName());

// Deep views: the aspect of the exact extents, however far below double's
// resolution the bounds' digits go.
TEST(DeepStretch, IsNotedFromTheExactExtents) {
  const struct {
    deep::DeepView View;
    std::int32_t Width, Height;
    std::string Note;
  } cases[] = {
      // 1e-40 square near 1: every bound rounds to 1 in double.
      {{"1.00000000000000000000000000000000000000001", "1.00000000000000000000000000000000000000002",
        "0.00000000000000000000000000000000000000005", "0.00000000000000000000000000000000000000006", 100, 0},
       100,
       100,
       ""},
      {{"1.00000000000000000000000000000000000000001", "1.00000000000000000000000000000000000000002",
        "0.00000000000000000000000000000000000000005", "0.00000000000000000000000000000000000000006", 100, 0},
       160,
       100,
       Note("the view's", "1.00", "1.60")},
      // Mirrored and twice as wide as tall.
      {{"-1e-300", "-3e-300", "2e-300", "1e-300", 100, 0}, 200, 100, ""},
      {{"-1e-300", "-3e-300", "2e-300", "1e-300", 100, 0}, 100, 100, Note("the view's", "2.00", "1.00")},
      // No extent on an axis: no aspect.
      {{"-1e-300", "-3e-300", "2e-300", "2e-300", 100, 0}, 100, 100, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(StretchNote(c.View, c.Width, c.Height), c.Note)
        << c.View.Xmin << " " << c.Width << "x" << c.Height;
}

struct RateCase {
  const char *Name;
  std::vector<double> Finishes; // the seconds at which frames 1, 2, ... finished
  MovieMark Now;
  std::int64_t Total;
  MovieRate Expected;
};

void PrintTo(const RateCase &c, std::ostream *out) {
  testing::PrintName(c, out) << c.Finishes.size() << " frames finished, now " << c.Now.Frames << " frames at "
                             << c.Now.Seconds << " s of " << c.Total;
}

class MovieTimeLeft : public ::testing::TestWithParam<RateCase> {};

TEST_P(MovieTimeLeft, FollowsTheRecentFrames) {
  const RateCase &c = GetParam();
  RecentFrameRate rate;
  for (std::size_t k = 0; k < c.Finishes.size(); ++k)
    rate.Finished({static_cast<double>(k + 1), c.Finishes[k]});
  const MovieRate got = rate.At(c.Now, c.Total);
  EXPECT_NEAR(got.FramesPerSecond, c.Expected.FramesPerSecond, 1e-9);
  EXPECT_NEAR(got.SecondsLeft, c.Expected.SecondsLeft, 1e-9);
}

std::vector<double> Steps(double from, double step, int count) {
  std::vector<double> times;
  for (int k = 1; k <= count; ++k)
    times.push_back(from + step * k);
  return times;
}

std::vector<double> Joined(std::vector<double> a, const std::vector<double> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, MovieTimeLeft,
    ::testing::Values(
        RateCase{"NothingYet", {}, {0, 0}, 10, {0, 0}},
        RateCase{"PartOfTheFirstFrame", {}, {0.25, 0.5}, 10, {0.5, 19.5}},
        RateCase{"SteadyFrames", Steps(0, 1, 5), {5, 5}, 10, {1, 5}},
        // Ten frames of 1 s, then five of 2 s: the rate over frames 5 to 15 is
        // 10 frames in 15 s (the whole run's, 15 in 20 s, would promise 13.3 s).
        RateCase{
            "FramesGrowingSlower", Joined(Steps(0, 1, 10), Steps(10, 2, 5)), {15, 20}, 25, {10.0 / 15, 15}},
        // Ten fast frames, then ten of 1 s: only the slow ones count (the
        // whole run's rate would promise 5.5 s).
        RateCase{"OnlyTheLastTenFrames", Joined(Steps(0, 0.1, 10), Steps(1, 1, 10)), {20, 11}, 30, {1, 10}},
        // The part of the frame under way counts, at the time it is seen.
        RateCase{"WithThePartOfTheNextFrame",
                 Joined(Steps(0, 0.1, 10), Steps(1, 1, 10)),
                 {20.5, 12},
                 30,
                 {10.5 / 11, 9.5 * 11 / 10.5}},
        RateCase{"Done", Steps(0, 1, 4), {4, 4}, 4, {1, 0}}),
    testing::ByName());

} // namespace
} // namespace vortelia::render

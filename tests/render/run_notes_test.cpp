// What a run of vortelia-render tells beside its pictures, as pure functions:
// a movie's rate and time left from its recent frames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/progress_bar.h"
#include "support/case_name.h"

namespace vortelia::render {
namespace {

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

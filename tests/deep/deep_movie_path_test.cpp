#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "deep/deep_errors.h"
#include "deep/deep_movie_path.h"
#include "deep/deep_text.h"
#include "deep/exact_decimal.h"

namespace vortelia::deep {
namespace {

DeepView View(const char *xmin, const char *xmax, const char *ymin, const char *ymax) {
  return DeepView{xmin, xmax, ymin, ymax, 3000, 2};
}

// A text's exact value.
Mpq Value(const std::string &text) {
  Mpq value;
  SetDecimal(value.get(), ParseDecimal(text));
  return value;
}

// |Xmax - Xmin| of a view, exactly.
Mpq Width(const DeepView &view) {
  Mpq width;
  mpq_sub(width.get(), Value(view.Xmax).get(), Value(view.Xmin).get());
  mpq_abs(width.get(), width.get());
  return width;
}

double Ratio(const Mpq &a, const Mpq &b) {
  Mpq ratio;
  mpq_div(ratio.get(), a.get(), b.get());
  return mpq_get_d(ratio.get());
}

struct PathCase {
  const char *Name;
  DeepView Start, End;
  std::int64_t Frames;
  std::int32_t Width, Height;
  bool Shallow; // within long double's reach: compared with the single model's path
};

const PathCase Paths[] = {
    {"into the valley", View("-2.5", "1", "-0.984375", "0.984375"),
     View("-0.7485", "-0.7445", "0.100875", "0.103125"), 20, 96, 64, true},
    {"out, mirrored", View("-0.5", "-1", "0.3", "0.1"), View("1", "-2", "1.25", "-1.25"), 7, 30, 50, true},
    {"1e-20 to 1e-24 in the seahorse valley",
     View("-0.743643887037158704757191506114774", "-0.743643887037158704747191506114774",
          "0.131825904205311970490007056385139", "0.131825904205311970496257056385139"),
     View("-0.743643887037158704752192006114774", "-0.743643887037158704752191006114774",
          "0.131825904205311970493131743885139", "0.131825904205311970493132368885139"),
     8, 64, 40, false},
    {"from the default view to 1e-30", View("-2", "1.25", "-1.25", "1.25"),
     View("-0.743643887037158704752191506115274", "-0.743643887037158704752191506114274",
          "0.13182590420531197049313205638485775", "0.13182590420531197049313205638542025"),
     300, 1280, 720, false},
};

// The single model's path in long double, before it stores the bounds in single precision.
long double SinglePath(const std::string &a0, const std::string &b0, const std::string &a1,
                       const std::string &b1, std::int64_t k, std::int64_t frames, bool high) {
  const long double start[] = {std::strtold(a0.c_str(), nullptr), std::strtold(b0.c_str(), nullptr)};
  const long double end[] = {std::strtold(a1.c_str(), nullptr), std::strtold(b1.c_str(), nullptr)};
  const long double s0 = start[1] - start[0], s1 = end[1] - end[0];
  const long double c0 = (start[0] + start[1]) / 2, c1 = (end[0] + end[1]) / 2;
  const long double t = static_cast<long double>(k) / static_cast<long double>(frames - 1);
  const long double s = s0 * powl(s1 / s0, t);
  const long double c = s0 == s1 ? c0 + (c1 - c0) * t : c1 + (c0 - c1) * (s - s1) / (s0 - s1);
  return high ? c + s / 2 : c - s / 2;
}

// The ends are the two views' texts; the width changes by one factor from
// frame to frame (up to the rounding, a thousandth of a pixel); the texts are
// plain decimals; on shallow views the bounds are the single model's path to
// within that rounding.
TEST(DeepMoviePath, JoinsTheEndsByTheSingleModelsPath) {
  for (const PathCase &c : Paths) {
    SCOPED_TRACE(c.Name);
    const DeepMoviePath path(c.Start, c.End, c.Frames, c.Width, c.Height);
    ASSERT_EQ(path.Frames(), c.Frames);
    EXPECT_EQ(path.Frame(0), c.Start);
    DeepView end = c.End;
    end.Limit = c.Start.Limit;
    end.Scheme = c.Start.Scheme;
    EXPECT_EQ(path.Frame(c.Frames - 1), end);

    const double factor =
        std::pow(Ratio(Width(c.End), Width(c.Start)), 1.0 / static_cast<double>(c.Frames - 1));
    DeepView before = path.Frame(0);
    for (std::int64_t k = 1; k < c.Frames; ++k) {
      SCOPED_TRACE(::testing::Message() << "frame " << k);
      const DeepView frame = path.Frame(k);
      EXPECT_EQ(frame.Limit, c.Start.Limit);
      EXPECT_EQ(frame.Scheme, c.Start.Scheme);
      EXPECT_NEAR(Ratio(Width(frame), Width(before)) / factor, 1.0, 4.0 / (1000.0 * c.Width));
      if (k < c.Frames - 1)
        for (const std::string &text : {frame.Xmin, frame.Xmax, frame.Ymin, frame.Ymax}) {
          EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
          EXPECT_EQ(static_cast<std::int64_t>(text.size()), PlainLength(ParseDecimal(text))) << text;
        }
      if (c.Shallow) {
        const double width = mpq_get_d(Width(frame).get());
        const double height =
            std::fabs(std::strtod(frame.Ymax.c_str(), nullptr) - std::strtod(frame.Ymin.c_str(), nullptr));
        const auto near = [&](const std::string &text, long double expected, double spacing) {
          // Half a rounding step (at most a two-thousandth of the spacing), and long double's own error.
          EXPECT_NEAR(std::strtod(text.c_str(), nullptr), static_cast<double>(expected),
                      spacing / 2000.0 + 1e-15)
              << text;
        };
        near(frame.Xmin, SinglePath(c.Start.Xmin, c.Start.Xmax, c.End.Xmin, c.End.Xmax, k, c.Frames, false),
             width / c.Width);
        near(frame.Xmax, SinglePath(c.Start.Xmin, c.Start.Xmax, c.End.Xmin, c.End.Xmax, k, c.Frames, true),
             width / c.Width);
        near(frame.Ymin, SinglePath(c.Start.Ymin, c.Start.Ymax, c.End.Ymin, c.End.Ymax, k, c.Frames, false),
             height / c.Height);
        near(frame.Ymax, SinglePath(c.Start.Ymin, c.Start.Ymax, c.End.Ymin, c.End.Ymax, k, c.Frames, true),
             height / c.Height);
      }
      before = frame;
    }
  }
}

// Frames computed alone, as a range drawn apart computes them, are the frames of the whole path.
TEST(DeepMoviePath, FramesComputedAloneAreTheWholePaths) {
  for (const PathCase &c : Paths) {
    SCOPED_TRACE(c.Name);
    const DeepMoviePath path(c.Start, c.End, c.Frames, c.Width, c.Height);
    for (std::int64_t k = c.Frames / 2; k < c.Frames; ++k)
      EXPECT_EQ(DeepMovieFrameView(c.Start, c.End, k, c.Frames, c.Width, c.Height), path.Frame(k))
          << "frame " << k;
  }
}

struct FrameCase {
  const char *Name;
  DeepView Start, End;
  std::int64_t Frames, Frame;
  std::int32_t Width, Height;
  DeepView Expected; // limit and scheme: the start's
};

TEST(DeepMoviePath, RoundsEachFrameAsADerivedView) {
  const FrameCase cases[] = {
      // s = 2 (0.01)^(1/2) = 0.2, c = (0.2 - 0.02) / (2 - 0.02) = 1/11; the
      // spacing 0.02 gives multiples of 1e-5.
      {"halfway", View("0", "2", "0", "2"), View("-0.01", "0.01", "-0.01", "0.01"), 3, 1, 10, 10,
       View("-0.00909", "0.19091", "-0.00909", "0.19091")},
      // A pan moves the centre evenly, exactly: 0.0005 and 1.0005, 0.0015 and
      // 1.0015 at multiples of 1e-3, ties to the even one.
      {"pan, ties to even", View("0", "1", "0", "1"), View("0.001", "1.001", "0.003", "1.003"), 3, 1, 1, 1,
       View("0", "1", "0.002", "1.002")},
      {"pan, a quarter of the way", View("0", "1", "0", "-1"), View("1", "2", "2", "1"), 5, 1, 4, 4,
       View("0.25", "1.25", "0.5", "-0.5")},
  };
  for (const FrameCase &c : cases)
    EXPECT_EQ(DeepMovieFrameView(c.Start, c.End, c.Frame, c.Frames, c.Width, c.Height), c.Expected) << c.Name;
}

TEST(DeepMoviePath, RefusesViewsItCannotJoin) {
  const DeepView unit = View("0", "1", "0", "1");
  struct Case {
    const char *Name;
    DeepView End;
    std::int64_t Frames;
    std::string Message;
  };
  const Case cases[] = {
      {"no width", View("0.5", "0.5", "0", "1"), 10,
       "the movie's views need an extent in Re c (Xmin, Xmax): its bounds are equal"},
      {"mirrored in Im", View("0", "1", "1", "0"), 10,
       "the movie's views are mirrored differently in Im c (Ymin, Ymax): one has its bounds in the other "
       "order"},
      {"one frame", View("0", "0.5", "0", "0.5"), 1, "a movie needs at least 2 frames"},
  };
  for (const Case &c : cases) {
    try {
      DeepMoviePath(unit, c.End, c.Frames, 8, 8);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const DeepMovieError &error) {
      EXPECT_EQ(std::string(error.what()), c.Message) << c.Name;
    }
  }
  EXPECT_THROW(DeepMoviePath(unit, View("0", "abc", "0", "1"), 10, 8, 8), ConvertError);

  // The end fits the depth cap, but the frame before it is drawn finer: its
  // texts would be longer than the cap allows.
  const DeepView finest = View("0", "1e-19996", "0", "1e-19996");
  EXPECT_NO_THROW(DeepMoviePath(unit, finest, 10, 100, 100));
  try {
    DeepMoviePath(unit, finest, 100000, 100, 100);
    ADD_FAILURE() << "no error over the depth cap";
  } catch (const DeepViewError &error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind("frame 99998 of the movie: X", 0), 0u) << message;
    EXPECT_NE(message.find("is longer than 20000 characters"), std::string::npos) << message;
  }
}

} // namespace
} // namespace vortelia::deep

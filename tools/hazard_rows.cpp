#include "hazard_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/extended.h"
#include "reference_counts.h"

namespace vortelia::hazards {

namespace {

using Random = std::mt19937_64;

double Uniform(Random &random, double low, double high) {
  return std::uniform_real_distribution<double>(low, high)(random);
}

std::int32_t Between(Random &random, std::int32_t low, std::int32_t high) {
  return std::uniform_int_distribution<std::int32_t>(low, high)(random);
}

double Sign(Random &random) { return random() % 2 == 0 ? 1.0 : -1.0; }

// 10^u for u uniform in [low, high]: every scale equally often.
double Scale(Random &random, double low, double high) { return std::pow(10.0, Uniform(random, low, high)); }

// A magnitude of 2^e with e uniform: down to the subnormal singles.
float BinaryScale(Random &random, int lowest, int highest) {
  return static_cast<float>(Sign(random) *
                            std::ldexp(Uniform(random, 1.0, 2.0), Between(random, lowest, highest)));
}

struct Complex {
  double Re, Im;
};

// Parameters whose orbit returns to 0 exactly (centres of components of
// periods 1 to 5); close to them the orbit passes close to 0.
constexpr Complex Centres[] = {
    {0.0, 0.0},
    {-1.0, 0.0},
    {-1.7548776662466927, 0.0},
    {-0.12256116687665362, 0.74486176661974424},
    {-1.3107026413368328, 0.0},
    {-1.9407998065294847, 0.0},
    {0.28227139076691034, 0.53006061757852556},
    {-0.15652016683375508, 1.0322471089228318},
    {-1.6254137251233037, 0.0},
    {-1.8607825222048548, 0.0},
    {-1.9854242530542052, 0.0},
    {-0.50434017544852, 0.56276576177},
    {0.37951358926280, 0.33493230559},
    {0.35925922475800, 0.64251373713},
    {-1.25636793006818, 0.38032096927},
};

// A row of `width` pixels centred on `re` with pixels `step` apart.
HazardRow Around(double re, double im, double step, std::int32_t width, float limit) {
  HazardRow row;
  row.StepX = static_cast<float>(step);
  row.Xmin = static_cast<float>(re - step * width / 2);
  row.Im = static_cast<float>(im);
  row.Width = width;
  row.Limit = limit;
  return row;
}

float PickLimit(Random &random, std::int32_t highest) {
  if (random() % 10 == 0) return static_cast<float>(Between(random, 1, std::min(16, highest)));
  const double value = std::exp(Uniform(random, std::log(16.0), std::log(static_cast<double>(highest))));
  return std::round(static_cast<float>(value));
}

// A real parameter whose orbit returns to 0 after p steps, p up to 40: the
// centre of a component on the real axis, most of them tiny ones among the
// chaotic parameters left of -1.4. Near it the orbit follows a cycle through 0
// and keeps meeting tiny squares, at a block's end too.
Complex RealCentre(Random &random) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const int period = Between(random, 3, 40);
    const double start = Uniform(random, -2.0, -1.25), width = Scale(random, -4, -2);
    const auto orbit = [period](double c) {
      double x = 0;
      for (int n = 0; n < period; ++n)
        x = x * x + c;
      return x;
    };
    constexpr int Points = 256;
    double low = start, lowValue = orbit(low);
    for (int i = 1; i <= Points; ++i) {
      double high = start + width * i / Points;
      const double highValue = orbit(high);
      if (std::isfinite(lowValue) && std::isfinite(highValue) && (lowValue < 0) != (highValue < 0)) {
        for (int k = 0; k < 60; ++k) {
          const double middle = (low + high) / 2, value = orbit(middle);
          if ((value < 0) == (lowValue < 0)) {
            low = middle;
            lowValue = value;
          } else {
            high = middle;
          }
        }
        return {low, 0.0};
      }
      low = high;
      lowValue = highValue;
    }
  }
  return Centres[2];
}

// One step of the reference arithmetic; true when it escapes.
bool Step(float &x, float &y, float &xx, float &yy, float re, float im) {
  y = static_cast<float>(static_cast<Extended>(x) * y * 2 + im);
  x = static_cast<float>((static_cast<Extended>(xx) - yy) + re);
  xx = static_cast<float>(static_cast<Extended>(x) * x);
  yy = static_cast<float>(static_cast<Extended>(y) * y);
  return static_cast<Extended>(xx) + yy > 4;
}

// x (part 0) or y (part 1) after `steps` steps; NaN when the orbit escaped before.
double PartAfter(float re, float im, std::int32_t steps, int part) {
  float x = 0, y = 0, xx = 0, yy = 0;
  for (std::int32_t n = 1; n <= steps; ++n)
    if (Step(x, y, xx, yy, re, im)) return std::nan("");
  return part == 0 ? x : y;
}

// The step in which the orbit escapes, or cap + 1.
std::int32_t EscapeStep(float re, float im, std::int32_t cap) {
  float x = 0, y = 0, xx = 0, yy = 0;
  for (std::int32_t n = 1; n <= cap; ++n)
    if (Step(x, y, xx, yy, re, im)) return n;
  return cap + 1;
}

// The orbit passes through 0 at some step where the real part varies: x or y
// of step n changes sign between two points of a row. Bisecting on the singles
// between them finds a point where that part is small, so that its square is
// tiny (or subnormal, or 0) at step n, at a block's end or anywhere else, while
// the steps around it are ordinary. Returns a row of consecutive singles around
// such a point; a few rows are scanned for a change of sign, else the last one.
HazardRow CrossingRow(Random &random, float limit, std::int32_t highestLimit, std::int32_t widest) {
  HazardRow row;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::int32_t steps = random() % 4 != 0 ? 8 * Between(random, 1, 40) : Between(random, 1, 320);
    const int part = static_cast<int>(random() % 2);
    // Orbits that survive n steps: mostly just off the real axis, and there
    // mostly left of -1.4, where they are chaotic, so that an error of one unit
    // in the last place grows into another count.
    const auto pick = random() % 10;
    const double magnitude = pick == 0   ? std::ldexp(Uniform(random, 1, 2), Between(random, -60, -20))
                             : pick == 1 ? Scale(random, -1.5, -0.3)
                                         : Scale(random, -4.5, -1.5);
    const auto im = static_cast<float>(Sign(random) * magnitude);
    const double start = pick == 1  ? Uniform(random, -2.0, 0.5)
                         : pick < 4 ? Uniform(random, -2.0, 0.25)
                         : pick < 7 ? Uniform(random, -2.0, -1.4)
                                    : RealCentre(random).Re + Sign(random) * Scale(random, -5, -3);
    row = Around(start, im, Scale(random, -7, -2), widest, limit);
    row.Limit = static_cast<float>(highestLimit);
    float previous = row.Xmin;
    double before = PartAfter(previous, im, steps, part);
    for (std::int32_t column = 1; column < widest; ++column) {
      float next = static_cast<float>(static_cast<Extended>(column) * row.StepX + row.Xmin);
      double after = PartAfter(next, im, steps, part);
      if (std::isnan(before) || std::isnan(after) || (before < 0) == (after < 0)) {
        previous = next;
        before = after;
        continue;
      }
      // Bisection on the singles between previous and next.
      for (int k = 0; k < 64; ++k) {
        const auto middle = static_cast<float>((static_cast<double>(previous) + next) / 2);
        if (middle == previous || middle == next) break;
        const double value = PartAfter(middle, im, steps, part);
        if (std::isnan(value)) break;
        if ((value < 0) == (before < 0)) {
          previous = middle;
          before = value;
        } else {
          next = middle;
          after = value;
        }
      }
      // The zero moves with Im c across the grid of singles: among nearby Im c,
      // the one that puts a single closest to it makes the part smallest. An
      // orbit that escapes well after step n shows an error made there in its
      // count, so such points are preferred.
      float bestRe = std::fabs(before) < std::fabs(after) ? previous : next;
      float bestIm = im;
      double best = INFINITY;
      for (int k = 0; k < 64; ++k) {
        const auto nearIm = k == 0 ? im : static_cast<float>(im * (1 + Uniform(random, -1e-3, 1e-3)));
        for (const float candidate : {previous, next}) {
          const double value = std::fabs(PartAfter(candidate, nearIm, steps, part));
          if (!(value < best)) continue;
          const std::int32_t escape = EscapeStep(candidate, nearIm, highestLimit);
          if (escape <= steps + 20 || escape > highestLimit) continue;
          best = value;
          bestRe = candidate;
          bestIm = nearIm;
        }
      }
      const float ulp = std::nextafter(std::fabs(bestRe), INFINITY) - std::fabs(bestRe);
      row.StepX = ulp;
      row.Xmin = bestRe - 4 * ulp;
      row.Im = bestIm;
      row.Width = std::min<std::int32_t>(widest, 9);
      return row;
    }
  }
  return row;
}

} // namespace

const char *FamilyName(Family family) {
  switch (family) {
  case Family::Axis: return "axis";
  case Family::Border: return "border";
  case Family::NearZero: return "near-zero";
  case Family::Crossing: return "crossing";
  case Family::Dyadic: return "dyadic";
  case Family::Anywhere: return "anywhere";
  }
  return "?";
}

HazardRow MakeRow(Family family, Random &random, std::int32_t highestLimit, std::int32_t widest) {
  const float limit = PickLimit(random, highestLimit);
  const std::int32_t width = random() % 4 == 0 ? Between(random, 1, widest) : widest;
  switch (family) {
  case Family::Axis: {
    // Left of -1.4 the orbits of the real axis are chaotic: just off it, Im z
    // stays small for hundreds of steps and passes near 0 now and then, which
    // makes yy tiny at any step, a block's first one included.
    const double re = random() % 5 < 3 ? Uniform(random, -2.0, -1.4) : Uniform(random, -2.0, 0.5);
    HazardRow row = Around(re, 0.0, Scale(random, -10, -3), width, limit);
    const auto pick = random() % 20;
    row.Im = pick == 0   ? static_cast<float>(Sign(random) * 0.0)
             : pick == 1 ? BinaryScale(random, -64, -56) // around where the vector kernels stop
             : pick < 6  ? BinaryScale(random, -149, -24)
                         : static_cast<float>(Sign(random) * Scale(random, -7, -3));
    return row;
  }
  case Family::Border: {
    const double t = Uniform(random, 0.0, 2 * std::numbers::pi);
    const bool cardioid = random() % 3 != 0;
    const Complex edge =
        cardioid ? Complex{std::cos(t) / 2 - std::cos(2 * t) / 4, std::sin(t) / 2 - std::sin(2 * t) / 4}
                 : Complex{-1 + std::cos(t) / 4, std::sin(t) / 4};
    const double offset = Scale(random, -8, -2), angle = Uniform(random, 0.0, 2 * std::numbers::pi);
    return Around(edge.Re + offset * std::cos(angle), edge.Im + offset * std::sin(angle),
                  Scale(random, -9, -4), width, limit);
  }
  case Family::NearZero: {
    const Complex centre = random() % 3 == 0 ? Centres[random() % std::size(Centres)] : RealCentre(random);
    const double offset = Scale(random, -9, -2), angle = Uniform(random, 0.0, 2 * std::numbers::pi);
    const double im = centre.Im != 0 && random() % 2 == 0 ? -centre.Im : centre.Im;
    return Around(centre.Re + offset * std::cos(angle), im + offset * std::sin(angle), Scale(random, -10, -4),
                  width, limit);
  }
  case Family::Crossing: return CrossingRow(random, limit, highestLimit, widest);
  case Family::Dyadic: {
    // k / 2^m: sums of few bits stay exact for many steps and land on midpoints.
    const int m = Between(random, 2, 20), q = Between(random, 2, 20);
    HazardRow row;
    row.Xmin = static_cast<float>(std::ldexp(Between(random, -(2 << m), (1 << m) / 2), -m));
    row.StepX = static_cast<float>(std::ldexp(1.0, -Between(random, m, m + 10)));
    row.Im = static_cast<float>(std::ldexp(Between(random, -(5 << q) / 4, (5 << q) / 4), -q));
    row.Width = width;
    row.Limit = limit;
    return row;
  }
  case Family::Anywhere: break;
  }
  return Around(Uniform(random, -2.3, 0.8), Uniform(random, -1.3, 1.3), Scale(random, -7, -1) / widest, width,
                limit);
}

std::vector<std::int32_t> ReferenceCounts(const HazardRow &row) {
  // Row 0 of a view whose top edge is Im: every pixel's Im c is Im itself.
  return testing::ReferenceRow({row.StepX, 0.0f}, row.Xmin, row.Im, row.Limit, row.Width, 0);
}

std::string RenderCommand(const HazardRow &row, std::int32_t column) {
  const auto re = static_cast<float>(static_cast<Extended>(column) * row.StepX + row.Xmin);
  char text[300];
  // Nine significant digits read back to the same single.
  std::snprintf(
      text, sizeof text,
      "vortelia-render --xmin %.9g --xmax %.9g --ymin %.9g --ymax %.9g --size 1x1 --limit %d --scheme 2",
      static_cast<double>(re), static_cast<double>(re), static_cast<double>(row.Im),
      static_cast<double>(row.Im), static_cast<int>(row.Limit));
  return text;
}

} // namespace vortelia::hazards

// The engine's arithmetic on arbitrary finite single-precision bounds, picture
// sizes, pixels, band corners and points: PixelSteps, PixelPoint, ZoomBounds
// and EscapeCount either give finite values (counts within 1..M+1) or throw
// one of the three floating-point errors, and exactly the one that the
// arithmetic model predicts, worked out here on its own:
// - a quotient by a size of 0 is "Floating point division by zero", or
//   "Invalid floating point operation" when its dividend is 0 as well;
// - a result whose magnitude rounds beyond the single range is "Floating point
//   overflow";
// - EscapeCount overflows exactly when a part of c has a magnitude of 2^64 or more.

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "core/errors.h"
#include "core/extended.h"
#include "engine/escape_count.h"
#include "engine/pixel_mapping.h"

namespace {

using vortelia::Extended;

enum class Outcome { Value, Overflow, ZeroDivide, Invalid };

const char *Message(Outcome outcome) {
  switch (outcome) {
  case Outcome::Value: return "(a value)";
  case Outcome::Overflow: return "Floating point overflow";
  case Outcome::ZeroDivide: return "Floating point division by zero";
  case Outcome::Invalid: return "Invalid floating point operation";
  }
  return "?";
}

[[noreturn]] void Fail(const char *call, const std::string &detail) {
  std::fprintf(stderr, "engine: %s: %s\n", call, detail.c_str());
  std::abort();
}

// Runs a call and checks that it ends as predicted; true when it gave a value.
bool Expect(const char *call, Outcome expected, const std::function<void()> &body) {
  Outcome actual = Outcome::Value;
  try {
    body();
  } catch (const vortelia::FloatingPointError &error) {
    const std::string message = error.what();
    if (message == Message(Outcome::Overflow))
      actual = Outcome::Overflow;
    else if (message == Message(Outcome::ZeroDivide))
      actual = Outcome::ZeroDivide;
    else if (message == Message(Outcome::Invalid))
      actual = Outcome::Invalid;
    else
      Fail(call, "unknown message: " + message);
  }
  if (actual != expected) Fail(call, std::string(Message(actual)) + " instead of " + Message(expected));
  return actual == Outcome::Value;
}

// Rounding to single overflows from half an ulp above the largest single on:
// 2^128 - 2^103 is the tie, which goes to the even neighbour 2^128.
constexpr Extended SingleOverflowsFrom = 0x1.ffffffp+127L;

Outcome StoreOutcome(Extended value) {
  return std::fabs(value) >= SingleOverflowsFrom ? Outcome::Overflow : Outcome::Value;
}

// single(dividend / size) as the mapping computes it.
Outcome QuotientOutcome(Extended dividend, std::int32_t size) {
  if (size == 0) return dividend == 0 ? Outcome::Invalid : Outcome::ZeroDivide;
  return StoreOutcome(dividend / size);
}

// The first failure of a sequence of operations is the one that is reported.
Outcome FirstOf(std::initializer_list<Outcome> outcomes) {
  for (Outcome outcome : outcomes)
    if (outcome != Outcome::Value) return outcome;
  return Outcome::Value;
}

void CheckFinite(const char *call, float value) {
  if (!std::isfinite(value)) Fail(call, "a result is not finite");
}

float FiniteFloat(FuzzedDataProvider &input) {
  const auto bits = input.ConsumeIntegral<std::uint32_t>();
  const float value = std::bit_cast<float>(bits);
  return std::isfinite(value) ? value
                              : std::bit_cast<float>(bits & 0xBF7FFFFFu); // exponent no longer all ones
}

// Mostly points near the set, where the loop runs long; sometimes any finite float.
float PointPart(FuzzedDataProvider &input) {
  if (input.ConsumeBool()) return FiniteFloat(input);
  return input.ConsumeFloatingPointInRange<float>(-2.5f, 2.5f);
}

// Sizes and coordinates: mostly small, with 0 and negative values, sometimes any 32-bit integer.
std::int32_t Coordinate(FuzzedDataProvider &input) {
  if (input.ConsumeBool()) return input.ConsumeIntegral<std::int32_t>();
  return input.ConsumeIntegralInRange<std::int32_t>(-4, 1000);
}

void CheckCount(float re, float im, float limit) {
  const Extended wide = 18446744073709551616.0L; // 2^64
  const Outcome expected =
      std::fabs(static_cast<Extended>(re)) >= wide || std::fabs(static_cast<Extended>(im)) >= wide
          ? Outcome::Overflow
          : Outcome::Value;
  std::int32_t n = 0;
  if (Expect("EscapeCount", expected, [&] { n = vortelia::EscapeCount(re, im, limit); }) &&
      (n < 1 || static_cast<float>(n) > limit + 1))
    Fail("EscapeCount", "count " + std::to_string(n) + " outside 1..M+1");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  vortelia::ViewBounds bounds{};
  bounds.Xmax = FiniteFloat(input);
  bounds.Xmin = FiniteFloat(input);
  bounds.Ymax = FiniteFloat(input);
  bounds.Ymin = FiniteFloat(input);
  const std::int32_t width = Coordinate(input);
  const std::int32_t height = Coordinate(input);
  const auto limit = static_cast<float>(input.ConsumeIntegralInRange<std::int32_t>(1, 32767));

  // Steps: the x axis first.
  const Extended dx = static_cast<Extended>(bounds.Xmax) - bounds.Xmin;
  const Extended dy = static_cast<Extended>(bounds.Ymax) - bounds.Ymin;
  vortelia::Steps steps{};
  if (Expect("PixelSteps", FirstOf({QuotientOutcome(dx, width), QuotientOutcome(dy, height)}),
             [&] { steps = vortelia::PixelSteps(bounds, width, height); })) {
    CheckFinite("PixelSteps", steps.StepX);
    CheckFinite("PixelSteps", steps.StepY);
  } else {
    // Steps of any finite value, as a render never gets them: the mapping must cope all the same.
    steps.StepX = FiniteFloat(input);
    steps.StepY = FiniteFloat(input);
  }

  // The point of a pixel: Re c first.
  const std::int32_t column = Coordinate(input);
  const std::int32_t row = Coordinate(input);
  const Extended re = static_cast<Extended>(column) * steps.StepX + bounds.Xmin;
  const Extended im = static_cast<Extended>(row) * steps.StepY + bounds.Ymin;
  vortelia::Point point{};
  if (Expect("PixelPoint", FirstOf({StoreOutcome(re), StoreOutcome(im)}), [&] {
        point = vortelia::PixelPoint(column, row, steps.StepX, steps.StepY, bounds.Xmin, bounds.Ymin);
      })) {
    CheckFinite("PixelPoint", point.Re);
    CheckFinite("PixelPoint", point.Im);
    CheckCount(point.Re, point.Im, limit);
  }

  // The band: Xmin, Xmax, Ymin, Ymax in this order, all from the old bounds.
  const std::int32_t x1 = Coordinate(input);
  const std::int32_t y1 = Coordinate(input);
  const std::int32_t x2 = Coordinate(input);
  const std::int32_t y2 = Coordinate(input);
  const auto zoomed = [](Extended difference, std::int32_t corner, std::int32_t size, float lower) {
    const Extended product = difference * corner;
    if (size == 0) return product == 0 ? Outcome::Invalid : Outcome::ZeroDivide;
    return StoreOutcome(product / size + lower);
  };
  vortelia::ViewBounds band{};
  if (Expect("ZoomBounds",
             FirstOf({zoomed(dx, x1, width, bounds.Xmin), zoomed(dx, x2, width, bounds.Xmin),
                      zoomed(dy, y1, height, bounds.Ymin), zoomed(dy, y2, height, bounds.Ymin)}),
             [&] { band = vortelia::ZoomBounds(bounds, x1, y1, x2, y2, width, height); })) {
    for (float bound : {band.Xmax, band.Xmin, band.Ymax, band.Ymin})
      CheckFinite("ZoomBounds", bound);
  }

  // A few more points anywhere, mostly near the set.
  for (int more = 0; more < 4 && input.remaining_bytes() >= 8; ++more) {
    const float a = PointPart(input);
    const float b = PointPart(input);
    CheckCount(a, b, limit);
  }
  return 0;
}

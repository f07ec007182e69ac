// Differential: the fast row kernels against the reference EscapeCount.
//
// A row is stepX, xmin, Im c, a width and a limit. Column c is the point
// (single(c * stepX + xmin), Im c) as PixelPoint gives it. Every kernel this
// processor runs (portable, AVX2, AVX-512, and the one chosen by default) must
// write for each column the reference's count, or 0 exactly where the
// reference raises "Floating point overflow"; every block a vector lane went
// through unflagged must agree with the exact steps. ExactEscapeCount and
// RowImaginary are held to the reference in the same way. A stop check that
// says "go on" must not change a count; one that says "stop" may abandon the row.

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors.h"
#include "engine/fast/row_kernel.h"
#include "engine/pixel_mapping.h"
#include "reference_counts.h"

namespace {

using vortelia::fast::KernelIsa;

[[noreturn]] void Fail(const char *what, const std::string &detail) {
  std::fprintf(stderr, "row_kernel: %s: %s\n", what, detail.c_str());
  std::abort();
}

std::string Describe(float stepX, float xmin, float im, std::int32_t width, float limit) {
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, "stepX %a xmin %a im %a width %d limit %g", static_cast<double>(stepX),
                static_cast<double>(xmin), static_cast<double>(im), width, static_cast<double>(limit));
  return buffer;
}

float FiniteFloat(FuzzedDataProvider &input) {
  const auto bits = input.ConsumeIntegral<std::uint32_t>();
  const float value = std::bit_cast<float>(bits);
  return std::isfinite(value) ? value : std::bit_cast<float>(bits & 0xBF7FFFFFu);
}

// A value of the given sign and binary exponent with fuzzed significand bits.
float Scaled(FuzzedDataProvider &input, int lowestExponent, int highestExponent) {
  const float fraction = input.ConsumeFloatingPointInRange<float>(1.0f, 2.0f);
  const int exponent = input.ConsumeIntegralInRange<int>(lowestExponent, highestExponent);
  const float value = std::ldexp(fraction, exponent);
  return input.ConsumeBool() ? -value : value;
}

struct Stopper {
  std::int32_t CallsLeft;
  static bool ShouldStop(const void *context) {
    auto *self = const_cast<Stopper *>(static_cast<const Stopper *>(context));
    return --self->CallsLeft < 0;
  }
};

bool GoOn(const void *) { return false; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  float stepX = 0;
  float xmin = 0;
  float im = 0;
  switch (input.ConsumeIntegralInRange<int>(0, 4)) {
  case 0: // anything finite
    stepX = FiniteFloat(input);
    xmin = FiniteFloat(input);
    im = FiniteFloat(input);
    break;
  case 1: // a row across the set, at any zoom
    xmin = input.ConsumeFloatingPointInRange<float>(-2.5f, 1.0f);
    stepX = Scaled(input, -40, -2);
    im = input.ConsumeFloatingPointInRange<float>(-1.5f, 1.5f);
    break;
  case 2: // tiny and zero parts: subnormal products, signed zeros
    xmin = input.ConsumeBool() ? Scaled(input, -149, -20) : -0.0f;
    stepX = Scaled(input, -149, -20);
    im = input.ConsumeBool() ? Scaled(input, -149, -50) : (input.ConsumeBool() ? 0.0f : -0.0f);
    break;
  case 3: // first steps whose squares sum to about 4: Re c near +-2 beside an Im c near 2^-31,
          // whose square is near half an extended ulp of 4
    xmin = (input.ConsumeBool() ? -2.0f : 2.0f) + Scaled(input, -40, -18);
    stepX = Scaled(input, -40, -18);
    im = Scaled(input, -34, -28);
    break;
  case 4: // strips just off the real axis, where Im z passes near 0 and squares get tiny
    xmin = input.ConsumeFloatingPointInRange<float>(-2.0f, 0.5f);
    stepX = Scaled(input, -40, -8);
    im = input.ConsumeBool() ? Scaled(input, -149, -9) : (input.ConsumeBool() ? 0.0f : -0.0f);
    break;
  default: // near the overflow of the first squares
    xmin = Scaled(input, 60, 66);
    stepX = Scaled(input, 40, 66);
    im = input.ConsumeBool() ? Scaled(input, 60, 66) : input.ConsumeFloatingPointInRange<float>(-2.0f, 2.0f);
    break;
  }
  const std::int32_t limitValue = input.ConsumeIntegralInRange<std::int32_t>(1, 32767);
  const auto limit = static_cast<float>(limitValue);
  // The reference costs up to M + 1 steps a pixel: the row is kept short for high limits.
  const std::int32_t widest = std::max(1, std::min(96, (1 << 17) / limitValue));
  const std::int32_t width = input.ConsumeIntegralInRange<std::int32_t>(1, widest);

  // The reference: the count, or 0 where PixelPoint or EscapeCount overflows.
  const std::vector<std::int32_t> expected =
      vortelia::testing::ReferenceRow({stepX, 0.0f}, xmin, im, limit, width, 0);

  const auto compare = [&](const char *kernel, const std::vector<std::int32_t> &counts) {
    for (std::int32_t column = 0; column < width; ++column) {
      const auto i = static_cast<std::size_t>(column);
      if (counts[i] != expected[i])
        Fail(kernel, "column " + std::to_string(column) + ": " + std::to_string(counts[i]) + " instead of " +
                         std::to_string(expected[i]) + "; " + Describe(stepX, xmin, im, width, limit));
    }
  };

  std::vector<std::int32_t> counts(static_cast<std::size_t>(width));
  for (KernelIsa isa : {KernelIsa::Portable, KernelIsa::Avx2, KernelIsa::Avx512}) {
    if (!vortelia::fast::KernelAvailable(isa)) continue;
    std::fill(counts.begin(), counts.end(), -1);
    const vortelia::fast::StopCheck goOn{&GoOn, nullptr};
    vortelia::fast::RowStats audit;
    audit.Audit = true;
    if (!vortelia::fast::EscapeCountsRow(isa, stepX, xmin, im, width, limit, counts.data(), goOn, &audit))
      Fail(vortelia::fast::KernelName(isa), "abandoned a row that was not stopped");
    compare(vortelia::fast::KernelName(isa), counts);
    if (audit.WrongBlocks != 0)
      Fail(vortelia::fast::KernelName(isa),
           "a block went through unflagged to a wrong state at re " + std::to_string(audit.WrongRe) + " im " +
               std::to_string(audit.WrongIm) + "; " + Describe(stepX, xmin, im, width, limit));

    // Stopped after a few looks: either abandoned, or complete and right.
    Stopper stopper{input.ConsumeIntegralInRange<std::int32_t>(0, 3)};
    std::fill(counts.begin(), counts.end(), -1);
    if (vortelia::fast::EscapeCountsRow(isa, stepX, xmin, im, width, limit, counts.data(),
                                        {&Stopper::ShouldStop, &stopper}))
      compare(vortelia::fast::KernelName(isa), counts);
  }
  std::fill(counts.begin(), counts.end(), -1);
  vortelia::fast::EscapeCountsRow(stepX, xmin, im, width, limit, counts.data());
  compare("default kernel", counts);

  // One point with the portable kernel, and the imaginary part of a row.
  const float re = input.ConsumeBool() ? FiniteFloat(input) : xmin;
  const std::int32_t exact = vortelia::fast::ExactEscapeCount(re, im, limit);
  const std::int32_t reference = vortelia::testing::ReferenceCount(re, im, limit);
  if (exact != reference)
    Fail("ExactEscapeCount", std::to_string(exact) + " instead of " + std::to_string(reference) + "; " +
                                 Describe(stepX, re, im, 1, limit));

  const std::int32_t row = input.ConsumeIntegral<std::int32_t>();
  const float stepY = FiniteFloat(input);
  float rowIm = 0;
  const bool fits = vortelia::fast::RowImaginary(row, stepY, im, rowIm);
  try {
    const vortelia::Point c = vortelia::PixelPoint(0, row, 0.0f, stepY, 0.0f, im);
    if (!fits || std::bit_cast<std::uint32_t>(rowIm) != std::bit_cast<std::uint32_t>(c.Im))
      Fail("RowImaginary", "differs from PixelPoint");
  } catch (const vortelia::OverflowError &) {
    if (fits) Fail("RowImaginary", "fits where PixelPoint overflows");
  }
  return 0;
}

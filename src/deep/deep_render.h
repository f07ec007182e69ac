#pragma once
// A deep picture's escape counts, row by row: the precision, the memory check,
// the reference orbit, the pixel offsets, then every pixel by perturbation on
// the control's threads, each pixel's count certified against the exact one
// (see perturbation_kernel.h and unsure_pixels.h). Rows reach the caller in order from the top, on the
// calling thread; colouring them (schemes, noise) is the caller's, exactly as
// for the single model's counts.

#include <cstdint>
#include <functional>

#include "deep/deep_control.h"
#include "deep/deep_precision.h"
#include "deep/deep_view.h"

namespace vortelia::deep {

struct DeepRequest {
  DeepView View;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

struct DeepStats {
  DeepPrecision Precision;
  std::int32_t OrbitLength = 0; // the reference orbit's last index
  bool OrbitEscaped = false;
  double OrbitSeconds = 0.0; // the reference point, its orbit and the offsets
  double TableSeconds = 0.0; // the merged steps' table
  std::uint64_t TableBytes = 0;
  double PixelSeconds = 0.0; // the rows, from the first worker's start to the last row delivered
  std::uint64_t Steps = 0;   // iterations of every pixel (the sum of min(count, M))
  std::uint64_t Rebases = 0;
  std::uint64_t SkippedSteps = 0; // of Steps, those taken in merged steps
  std::uint64_t MergedBlocks = 0; // how many merged steps took them
  // Pixels whose error bound could not decide an escape test; of those, the
  // ones the derivative could not clear either, counted again in MPFR.
  std::uint64_t UnsurePixels = 0;
  std::uint64_t ExactPixels = 0;
  DeepKernel Kernel = DeepKernel::Scalar; // the kernel the rows ran on

  // Adds another picture's times and counts (a movie's frames, repeats).
  void AddTimesAndCounts(const DeepStats &other) {
    OrbitSeconds += other.OrbitSeconds;
    TableSeconds += other.TableSeconds;
    PixelSeconds += other.PixelSeconds;
    Steps += other.Steps;
    Rebases += other.Rebases;
    SkippedSteps += other.SkippedSteps;
    MergedBlocks += other.MergedBlocks;
    UnsurePixels += other.UnsurePixels;
    ExactPixels += other.ExactPixels;
  }
};

struct DeepResult {
  bool Completed = false; // false: cancelled
  DeepStats Stats;
};

// Told each row's Width counts (1..M+1), rows 0..Height-1 in order.
using DeepRowDone = std::function<void(std::int32_t row, const std::int32_t *counts)>;

// Throws ConvertError or DeepViewError for a bad view (CheckDeepView),
// DeepViewError for a size below 1x1, DeepMemoryError over the budget; all
// before the orbit starts.
DeepResult RenderDeepCounts(const DeepRequest &request, const DeepControl &control,
                            const DeepRowDone &rowDone);

} // namespace vortelia::deep

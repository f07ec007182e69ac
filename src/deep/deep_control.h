#pragma once
// How a caller steers a deep render: threads, cancelling, progress, memory.

#include <atomic>
#include <cstdint>
#include <functional>

#include "deep/deep_limits.h"

namespace vortelia::deep {

// The per-pixel loop of double pictures: one pixel at a time, or a row's pixels
// in vector lanes (perturbation_lanes.h), with the same counts bit for bit.
// Pictures in the wide type always take the scalar loop.
enum class DeepKernel : std::int32_t {
  Automatic, // the widest lanes this processor runs
  Scalar,
  Avx2,   // 4 lanes of doubles
  Avx512, // 8 lanes of doubles
};

struct DeepControl {
  std::int32_t Threads = 1;
  // Set from any thread to stop the reference orbit or the rows promptly.
  const std::atomic<bool> *Cancel = nullptr;
  // Told the reference orbit's progress (0..1) every few thousand steps, on the calling thread.
  std::function<void(double)> OrbitProgress;
  std::uint64_t MemoryBudget = DefaultMemoryBudget;
  // Off only to measure what the certification catches: unsure pixels then keep
  // their perturbed counts, which may be wrong.
  bool JudgeUnsurePixels = true;
  // Off to take every step one by one (to measure what merged steps save).
  bool MergeSteps = true;
  // For measuring and comparing the kernels; one this processor cannot run is an error.
  DeepKernel Kernel = DeepKernel::Automatic;

  bool Cancelled() const { return Cancel != nullptr && Cancel->load(std::memory_order_relaxed); }
};

} // namespace vortelia::deep

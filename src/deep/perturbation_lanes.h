#pragma once
// The deep model's per-pixel loop for double pictures in vector lanes: each
// lane runs one pixel through exactly the operations of IteratePixel<false,
// double> (perturbation_kernel.h), in the same order and without FMA, so a
// pixel's count, its unsure flag and the row's tally are the scalar loop's
// bit for bit. A lane whose pixel ends takes the row's next pixel. Merged
// steps are looked up level by level as BlaTable::Find does and taken as
// TakeMergedStep does, in all lanes at once; first the lanes rule out the orbit
// indices where no entry is wide enough.
//
// The kernel is chosen at run time among those this processor runs: AVX-512
// (8 lanes), AVX2 (4 lanes) or the scalar loop (AutomaticDeepKernel), unless
// the environment variable VORTELIA_DEEP_KERNEL (scalar, avx2 or avx512) or
// DeepControl::Kernel says otherwise.

#include <atomic>
#include <cstdint>
#include <vector>

#include "deep/deep_control.h"
#include "deep/perturbation_kernel.h"

namespace vortelia::deep {

// Whether this processor can run `kernel` (Automatic and Scalar: always).
bool DeepKernelAvailable(DeepKernel kernel);

// The widest lanes this processor runs, Scalar for none.
DeepKernel WidestDeepKernel();

// The kernel Automatic stands for: VORTELIA_DEEP_KERNEL's when this processor
// runs it; else, for a picture that takes merged steps, the scalar loop (the
// lanes' lookups of merged steps cost more than the lanes save: measured about
// 1.5-2x slower on the deep benchmark's views), and for one that takes every
// step one by one the widest lanes. Never Automatic.
DeepKernel AutomaticDeepKernel(bool mergedSteps);

// "scalar", "avx2", "avx512" ("automatic" for Automatic).
const char *DeepKernelName(DeepKernel kernel);

// A double picture's orbit as the lanes read it, built once per picture.
class LaneOrbit {
public:
  explicit LaneOrbit(const OrbitPoints<double> &orbit);

  const OrbitPoints<double> &Orbit() const { return orbit_; }

private:
  friend bool CountRowWith(DeepKernel, const LaneOrbit &, const double *, std::int32_t, double, std::int32_t,
                           std::int32_t *, bool *, PixelTally &, const std::atomic<bool> *);

  OrbitPoints<double> orbit_;
  // The merged steps' levels lowest_..top_ (none when top_ < lowest_).
  int lowest_ = 0;
  int top_ = -1;
  const double *anchor_ = nullptr;
  std::vector<std::int64_t> levelOffset_; // per level, from anchor_ to its entries, in doubles
  std::vector<std::int64_t> levelSize_;
  // At each orbit index the widest radius of a merged step starting there (-infinity for none).
  std::vector<double> widest_;
};

// CountRow (perturbation_kernel.h) with `kernel`, which must be available and
// not Automatic; Scalar is CountRow itself.
bool CountRowWith(DeepKernel kernel, const LaneOrbit &orbit, const double *columns, std::int32_t width,
                  double dci, std::int32_t limit, std::int32_t *counts, bool *unsure, PixelTally &tally,
                  const std::atomic<bool> *cancel);

} // namespace vortelia::deep

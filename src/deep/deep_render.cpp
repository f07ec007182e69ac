/*
 * Turns a deep view into rows of escape counts. The entry point checks view, size, kernel and
 * memory, then runs one shared template in double or in the wide type. The template computes the
 * orbit and the pixel offsets, builds the merged steps' table if asked, and hands a row function
 * to a pool of workers. Each row is counted by the vector lanes or the scalar kernel, after which
 * its unsure pixels are judged one by one. Workers share the orbit, offsets and table, add their
 * tallies under a mutex, and build the double-double look on first need.
 */
#include "deep/deep_render.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "deep/deep_errors.h"
#include "deep/deep_memory.h"
#include "deep/exact_bounds.h"
#include "deep/perturbation_kernel.h"
#include "deep/perturbation_lanes.h"
#include "deep/pixel_offsets.h"
#include "deep/reference_orbit.h"
#include "deep/row_pool.h"
#include "deep/unsure_pixels.h"
#include "deep/wide_convert.h"

namespace vortelia::deep {

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 2^-(bits - 6), a bound of one step's rounding in the reference orbit; in
// double not below 2^-1068, which also covers the subnormal roundings of a step.
double StepRoundingOf(std::int64_t bits, double) {
  const std::int64_t k = bits - 6;
  if (k >= 1068) return 0x1p-1068;
  // Above k = 1000 the power is made in two factors: k = 1010 gives 2^-950 times 2^-60. The first
  // factor stays at 2^-1007 or above, a normal double, and the product is exact even where it is
  // subnormal.
  return k <= 1000 ? Scaled(1.0, -k) : Scaled(1.0, -(k - 60)) * 0x1p-60; // a power of 2, exact
}
WideFloat StepRoundingOf(std::int64_t bits, const WideFloat &) { return WideFloat{1.0, -(bits - 6)}; }

// s rounded to the pixels' type and lowered by 2^-40 of itself, so it never exceeds the exact s.
template <class Real> Real SpacingOf(const ExactBounds &bounds, std::int32_t width, std::int32_t height) {
  Mpq spacing;
  PixelSpacing(spacing.get(), bounds, width, height);
  Mpfr rounded(64);
  mpfr_set_q(rounded.get(), spacing.get(), MPFR_RNDN);
  // The cut of 2^-40 outweighs the roundings around it, about 2^-64 here and 2^-53 in the
  // conversion to a normal double. A spacing of 0 stays 0.
  mpfr_mul_d(rounded.get(), rounded.get(), 1.0 - 0x1p-40, MPFR_RNDN);
  return NearestReal(rounded.get(), Real{});
}

// The largest |dc|1 of the picture's pixels, rounded up a little.
template <class Real> Real WidestOffset(const PixelOffsets<Real> &offsets) {
  Real column{};
  Real row{};
  for (const Real &value : offsets.Columns)
    if (MagnitudeLess(column, Abs(value))) column = Abs(value);
  for (const Real &value : offsets.Rows)
    if (MagnitudeLess(row, Abs(value))) row = Abs(value);
  // Every column meets every row, so the largest sum of the two magnitudes is the sum of the two
  // maxima. The factor covers the rounding of that addition.
  return (column + row) * ToReal(1.0 + 0x1p-50, Real{});
}

// The double-double look of a double picture, built when its first unsure pixel needs it.
class FinerLookOnce {
public:
  FinerLookOnce(const DeepRequest &request, const DeepPrecision &precision, const DeepControl &control)
      : request_(request), precision_(precision), control_(control) {
    // control_ is this object's own copy, so clearing the callback leaves the caller's control as
    // it was.
    control_.OrbitProgress = nullptr; // built on a worker
  }

  const FinerLook *Get() {
    // The first worker to get here builds while others wait, then all read the same look. The
    // pointer is never null: a build that returns early leaves look_ in its default state.
    std::call_once(once_, [this] { Build(); });
    return &look_;
  }

private:
  void Build() {
    const auto limit = static_cast<std::uint64_t>(request_.View.Limit);
    const std::uint64_t extra =
        OrbitValuesPerStep * sizeof(DoubleDouble) * (limit + 1) +
        sizeof(DoubleDouble) * static_cast<std::uint64_t>(request_.Width + request_.Height);
    // The picture's own orbit, offsets, rows and table stay in use beside the finer ones, so the
    // budget has to hold both.
    const std::uint64_t base =
        EstimateDeepMemory(precision_, request_.View.Limit, request_.Width, request_.Height, control_.Threads)
            .Total();
    if (base + extra > control_.MemoryBudget) return; // over the budget: MPFR for every unsure pixel
    if (!ComputeReferenceOrbit(request_.View, precision_, control_, orbit_) ||
        !ComputePixelOffsets(request_.View, request_.Width, request_.Height, precision_, control_, offsets_))
      return;
    ExactBounds bounds;
    ReadBounds(bounds, request_.View);
    // These pointers lead into orbit_ and offsets_, so they are set only once both are complete,
    // and they hold for as long as this object lives.
    points_ = OrbitPoints<DoubleDouble>{orbit_.Points.data(),
                                        orbit_.Margins.data(),
                                        orbit_.Last,
                                        {StepRoundingOf(precision_.OrbitBits, 0.0), 0.0}};
    look_.Spacing = SpacingOf<DoubleDouble>(bounds, request_.Width, request_.Height);
    look_.Columns = offsets_.Columns.data();
    look_.Rows = offsets_.Rows.data();
    look_.Orbit = &points_;
  }

  // Held by reference: the request and the precision must outlive this object.
  const DeepRequest &request_;
  const DeepPrecision &precision_;
  DeepControl control_;
  std::once_flag once_;
  ReferenceOrbit<DoubleDouble> orbit_;
  PixelOffsets<DoubleDouble> offsets_;
  OrbitPoints<DoubleDouble> points_;
  FinerLook look_;
};

template <class Real>
bool Render(const DeepRequest &request, const DeepPrecision &precision, const DeepControl &control,
            const DeepRowDone &rowDone, DeepStats &stats) {
  const auto orbitStart = std::chrono::steady_clock::now();
  ReferenceOrbit<Real> orbit;
  if (!ComputeReferenceOrbit(request.View, precision, control, orbit)) return false;
  PixelOffsets<Real> offsets;
  if (!ComputePixelOffsets(request.View, request.Width, request.Height, precision, control, offsets))
    return false;
  stats.OrbitLength = orbit.Last;
  stats.OrbitEscaped = orbit.Escaped;
  stats.OrbitSeconds = SecondsSince(orbitStart);

  // Holds bare pointers into orbit, which must therefore stay unchanged until the last row is
  // counted.
  OrbitPoints<Real> points{orbit.Points.data(), orbit.Margins.data(), orbit.Last,
                           StepRoundingOf(precision.OrbitBits, Real{})};
  BlaTable<Real> table;
  if (control.MergeSteps) {
    const auto tableStart = std::chrono::steady_clock::now();
    // The table is built for the widest offset, so the offsets have to be ready first.
    if (!table.Build(orbit.Points.data(), orbit.Margins.data(), orbit.Last, WidestOffset(offsets),
                     points.StepRounding, control))
      return false;
    stats.TableSeconds = SecondsSince(tableStart);
    stats.TableBytes = table.Bytes();
    // Attached before the lanes are made from points below, so that they are given the table too.
    points.Table = &table;
  }
  // Double pictures may run their rows in vector lanes.
  DeepKernel kernel = DeepKernel::Scalar;
  std::unique_ptr<LaneOrbit> lanes;
  if constexpr (std::is_same_v<Real, double>) {
    // Merged steps are looked up faster one pixel at a time; where the
    // table admits only offsets far below the picture's (a shallow view),
    // nearly every step is a single one and the lanes win. Either way the
    // counts are the same.
    const bool mergesLikely =
        control.MergeSteps && !(table.LargestRadius() < Scaled(WidestOffset(offsets), -10));
    // A kernel named by the caller is taken as it is; only Automatic weighs the table. With a
    // widest offset of 2, merging counts as likely once the largest radius reaches 2/1024, about
    // 0.00195.
    kernel = control.Kernel == DeepKernel::Automatic ? AutomaticDeepKernel(mergesLikely) : control.Kernel;
    if (kernel != DeepKernel::Scalar) lanes = std::make_unique<LaneOrbit>(points);
  }
  stats.Kernel = kernel;
  ExactBounds bounds;
  ReadBounds(bounds, request.View);
  UnsureContext<Real> context{&points,
                              &bounds,
                              SpacingOf<Real>(bounds, request.Width, request.Height),
                              request.Width,
                              request.Height,
                              request.View.Limit,
                              precision.OrbitBits};
  std::mutex tallyMutex;
  PixelTally total;
  UnsureTally totalUnsure;
  FinerLookOnce finerLook(request, precision, control);
  // Runs on the workers and captures the locals above by reference, so it must not be called once
  // this function has returned.
  const ComputeRow compute = [&](std::int32_t row, std::int32_t *counts) {
    PixelTally tally;
    UnsureTally unsureTally;
    const Real dci = offsets.Rows[static_cast<std::size_t>(row)];
    // make_unique clears the array, so a pixel counts as sure until the kernel marks it.
    const auto unsure = std::make_unique<bool[]>(static_cast<std::size_t>(request.Width));
    bool finished = false;
    if constexpr (std::is_same_v<Real, double>) {
      if (lanes)
        finished = CountRowWith(kernel, *lanes, offsets.Columns.data(), request.Width, dci,
                                request.View.Limit, counts, unsure.get(), tally, control.Cancel);
    }
    // Wide pictures always come this way, since lanes are made for double only.
    if (!lanes)
      finished = CountRow(points, offsets.Columns.data(), request.Width, dci, request.View.Limit, counts,
                          unsure.get(), tally, control.Cancel);
    // A row cut short is not judged. With JudgeUnsurePixels off, unsure pixels keep the kernel's
    // count.
    for (std::int32_t x = 0; finished && control.JudgeUnsurePixels && x < request.Width; ++x) {
      if (!unsure[static_cast<std::size_t>(x)]) continue;
      // Asked for only at an unsure pixel, so a picture without any never pays for the second
      // orbit; wide pictures pass null.
      const FinerLook *finer = std::is_same_v<Real, double> ? finerLook.Get() : nullptr;
      const std::int32_t count =
          JudgeUnsurePixel(context, x, row, offsets.Columns[static_cast<std::size_t>(x)], dci, finer,
                           unsureTally, control.Cancel);
      // A negative count is no result: it ends the loop through its finished test and reports the
      // row as unfinished.
      if (count < 0) finished = false;
      counts[x] = count;
    }
    // One lock per row, not per pixel, keeps the workers apart. Unfinished rows are added too, so
    // after a cancel the totals may include work whose rows were not delivered.
    std::lock_guard lock(tallyMutex);
    total += tally;
    totalUnsure.Exact += unsureTally.Exact;
    return finished;
  };
  const auto pixelStart = std::chrono::steady_clock::now();
  const bool completed =
      RunRows(control.Threads, request.Width, request.Height, compute, rowDone, control.Cancel);
  stats.PixelSeconds = SecondsSince(pixelStart);
  stats.Steps = total.Steps;
  stats.Rebases = total.Rebases;
  stats.SkippedSteps = total.Skipped;
  stats.MergedBlocks = total.Merges;
  stats.UnsurePixels = total.Unsure;
  stats.ExactPixels = totalUnsure.Exact;
  return completed;
}

} // namespace

DeepResult RenderDeepCounts(const DeepRequest &request, const DeepControl &control,
                            const DeepRowDone &rowDone) {
  // The order matters: the precision needs readable bounds and a size of at least 1 x 1, and the
  // memory estimate needs the precision's choice of type. All of it runs before the orbit is
  // allocated.
  CheckDeepView(request.View);
  if (request.Width < 1 || request.Height < 1)
    throw DeepViewError("A deep picture needs at least 1 x 1 pixels, not " + std::to_string(request.Width) +
                        " x " + std::to_string(request.Height));
  if (!DeepKernelAvailable(control.Kernel))
    throw std::invalid_argument(std::string("this processor cannot run the deep kernel ") +
                                DeepKernelName(control.Kernel));
  DeepResult result;
  result.Stats.Precision = PrecisionOf(request.View, request.Width, request.Height);
  CheckDeepMemory(EstimateDeepMemory(result.Stats.Precision, request.View.Limit, request.Width,
                                     request.Height, control.Threads),
                  control.MemoryBudget);
  result.Completed = result.Stats.Precision.Wide
                         ? Render<WideFloat>(request, result.Stats.Precision, control, rowDone, result.Stats)
                         : Render<double>(request, result.Stats.Precision, control, rowDone, result.Stats);
  return result;
}

} // namespace vortelia::deep

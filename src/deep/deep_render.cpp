#include "deep/deep_render.h"

#include <chrono>
#include <mutex>

#include "deep/deep_errors.h"
#include "deep/deep_memory.h"
#include "deep/perturbation_kernel.h"
#include "deep/pixel_offsets.h"
#include "deep/reference_orbit.h"
#include "deep/row_pool.h"

namespace vortelia::deep {

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

  const OrbitPoints<Real> points{orbit.Points.data(), orbit.Last};
  std::mutex tallyMutex;
  PixelTally total;
  const ComputeRow compute = [&](std::int32_t row, std::int32_t *counts) {
    PixelTally tally;
    const bool finished =
        CountRow(points, offsets.Columns.data(), request.Width, offsets.Rows[static_cast<std::size_t>(row)],
                 request.View.Limit, counts, tally, control.Cancel);
    std::lock_guard lock(tallyMutex);
    total.Steps += tally.Steps;
    total.Rebases += tally.Rebases;
    return finished;
  };
  const auto pixelStart = std::chrono::steady_clock::now();
  const bool completed =
      RunRows(control.Threads, request.Width, request.Height, compute, rowDone, control.Cancel);
  stats.PixelSeconds = SecondsSince(pixelStart);
  stats.Steps = total.Steps;
  stats.Rebases = total.Rebases;
  return completed;
}

} // namespace

DeepResult RenderDeepCounts(const DeepRequest &request, const DeepControl &control,
                            const DeepRowDone &rowDone) {
  CheckDeepView(request.View);
  if (request.Width < 1 || request.Height < 1)
    throw DeepViewError("A deep picture needs at least 1 x 1 pixels, not " + std::to_string(request.Width) +
                        " x " + std::to_string(request.Height));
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

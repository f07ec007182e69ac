/*
 * Walks a seeded random path of ever smaller views, handing each new one to the caller. Each step
 * renders the current view, ranks its escaping pixels by count, picks one near the top and makes
 * its surroundings the next view.
 */
#include "band_path.h"

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "deep/deep_render.h"
#include "deep/derived_view.h"

namespace vortelia::deep {

bool WalkBandPath(const BandPath &path,
                  const std::function<void(std::int32_t step, const DeepView &)> &visit) {
  const std::int32_t width = path.Width;
  const std::int32_t height = path.Height;
  DeepView view = DefaultDeepView();
  view.Limit = path.Limit;
  std::mt19937_64 random(path.Seed);
  std::vector<std::int32_t> counts(static_cast<std::size_t>(width) * height);
  for (std::int32_t step = 0; step < path.Steps; ++step) {
    DeepControl control;
    control.Threads = path.Threads;
    RenderDeepCounts({view, width, height}, control, [&](std::int32_t row, const std::int32_t *c) {
      std::copy(c, c + width, counts.begin() + static_cast<std::ptrdiff_t>(row) * width);
    });
    std::vector<std::pair<std::int32_t, std::int32_t>> escaping;
    for (std::int32_t i = 0; i < width * height; ++i)
      if (counts[static_cast<std::size_t>(i)] <= view.Limit)
        escaping.push_back({counts[static_cast<std::size_t>(i)], i});
    if (escaping.empty()) return false;
    std::sort(escaping.begin(), escaping.end());
    // With 1000 escaping pixels and TopPercent 10, top is 900 and the pick falls on ranks
    // 900..999. TopPercent must be 1..100: 0 would leave an empty range and a modulo by zero.
    const std::size_t top = escaping.size() * static_cast<std::size_t>(100 - path.TopPercent) / 100;
    const std::int32_t pixel = escaping[top + random() % (escaping.size() - top)].second;
    // The band runs from one pixel before the pick to one after it, so a pick in column 0 starts
    // at -1.
    const std::int32_t x = pixel % width - 1;
    const std::int32_t y = pixel / width - 1;
    view = ZoomDeepView(view, x, y, x + 2, y + 2, width, height);
    visit(step, view);
  }
  return true;
}

} // namespace vortelia::deep

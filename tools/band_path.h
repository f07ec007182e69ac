#pragma once
// Random paths of bands into the boundary, for the deep model's tests and
// vortelia-deep-check: from the default view, each step draws the engine's
// counts of a width x height picture and zooms to the band of 2 x 2 pixels
// around a random pixel among the highest share of the escaping counts.

#include <cstdint>
#include <functional>

#include "deep/deep_view.h"

namespace vortelia::deep {

struct BandPath {
  std::uint64_t Seed = 1;
  std::int32_t TopPercent = 10; // the share of the escaping counts the pixel is drawn from
  std::int32_t Steps = 40;
  std::int32_t Width = 48;
  std::int32_t Height = 32;
  std::int32_t Limit = 10000;
  std::int32_t Threads = 2;
};

// Tells `visit` each step's new view (steps 0..Steps-1). False when a picture had no escaping pixel.
bool WalkBandPath(const BandPath &path,
                  const std::function<void(std::int32_t step, const DeepView &)> &visit);

} // namespace vortelia::deep

#pragma once
// A view as a render draws it: the four bounds as stored, the iteration limit
// and the colour scheme. The window's model, its history, saved pictures and
// the renderer's command line all hold their view as one of these.

#include <cstdint>

#include "engine/color_schemes.h"
#include "engine/view_bounds.h"

namespace vortelia {

struct View {
  ViewBounds Bounds = DefaultBounds;
  std::int32_t Limit = DefaultLimit;
  std::int32_t Scheme = 0;

  // The limit as the model holds it: a single-precision whole number.
  float LimitValue() const { return static_cast<float>(Limit); }

  friend bool operator==(const View &, const View &) = default;
};

// The size of the picture in the window as it opens, and of the renderer's
// picture when no size is given.
inline constexpr std::int32_t DefaultWidth = 380;
inline constexpr std::int32_t DefaultHeight = 239;

} // namespace vortelia

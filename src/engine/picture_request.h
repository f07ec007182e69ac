#pragma once
// What a picture is drawn from: its view, its size and, for a scheme that draws
// noise, the noise source's state when its render starts; for a picture of the
// deep model also its bounds as decimal texts. The window, its
// history, saved pictures, the renderer and every frame of a movie hold a
// picture as one of these, so that a picture drawn again from it is the same
// picture bit for bit.

#include <cstdint>
#include <optional>

#include "engine/color_schemes.h"
#include "engine/deep_bounds.h"
#include "engine/view.h"

namespace vortelia {

struct PictureRequest {
  vortelia::View View;
  std::int32_t Width = DefaultWidth;
  std::int32_t Height = DefaultHeight;
  // Only for a scheme that draws noise; the other schemes' pictures do not
  // depend on it.
  std::optional<std::uint64_t> NoiseState;
  // Set: the picture is of the deep model, drawn from these bounds (View's
  // bounds are then not used) with View's limit, up to deep::MaxDeepLimit.
  // Unset: the single-precision model, exactly as ever.
  std::optional<DeepBounds> Deep{};

  bool IsDeep() const { return Deep.has_value(); }

  // A picture of `view` at `width` x `height` whose render starts with the
  // noise source at `noiseAtStart`: the state is kept only where it matters.
  static PictureRequest Started(const vortelia::View &view, std::int32_t width, std::int32_t height,
                                std::uint64_t noiseAtStart) {
    PictureRequest request{view, width, height, std::nullopt};
    if (SchemeHasNoise(view.Scheme)) request.NoiseState = noiseAtStart;
    return request;
  }

  friend bool operator==(const PictureRequest &, const PictureRequest &) = default;
};

} // namespace vortelia

#pragma once
// A view as the window keeps it: in the single model its View; in the deep
// model its bounds as decimal texts (with ".") beside the View's limit and
// scheme. The model, its history and the pictures it draws hold views as
// these, so that going back to a view also goes back to its model.

#include <cstdint>
#include <optional>

#include "engine/deep_bounds.h"
#include "engine/picture_request.h"
#include "engine/view.h"

namespace vortelia {

struct KeptView {
  // Of a deep view only the limit and the scheme; its bounds stay the default.
  vortelia::View View;
  std::optional<DeepBounds> Deep{};

  bool IsDeep() const { return Deep.has_value(); }

  friend bool operator==(const KeptView &, const KeptView &) = default;
};

// The view a picture was drawn from.
inline KeptView KeptViewOf(const PictureRequest &picture) {
  if (!picture.Deep) return {picture.View, std::nullopt};
  vortelia::View view;
  view.Limit = picture.View.Limit;
  view.Scheme = picture.View.Scheme;
  return {view, picture.Deep};
}

// The picture of `view` at width x height whose render starts with the noise source at `noiseAtStart`.
inline PictureRequest PictureOf(const KeptView &view, std::int32_t width, std::int32_t height,
                                std::uint64_t noiseAtStart) {
  PictureRequest picture = PictureRequest::Started(view.View, width, height, noiseAtStart);
  picture.Deep = view.Deep;
  return picture;
}

} // namespace vortelia

#pragma once
// The bounds of a picture of the deep model: four decimal texts with every
// digit kept (the deep engine's grammar and caps check them), with the meaning
// and orientation of ViewBounds. A picture's limit and scheme stay in its View.

#include <string>

namespace vortelia {

struct DeepBounds {
  std::string Xmin;
  std::string Xmax;
  std::string Ymin;
  std::string Ymax;

  friend bool operator==(const DeepBounds &, const DeepBounds &) = default;
};

} // namespace vortelia

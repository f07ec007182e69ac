#pragma once
// The view: the rectangle of the complex plane that the picture shows.

#include <cstdint>

namespace vortelia {

// Declared in this order. Xmin is Re c of column 0, Ymin Im c of row 0 (the
// top row); no order is enforced, so Xmin > Xmax mirrors the picture.
struct ViewBounds {
  float Xmax;
  float Xmin;
  float Ymax;
  float Ymin;

  friend bool operator==(const ViewBounds &, const ViewBounds &) = default;
};

inline constexpr ViewBounds DefaultBounds{1.25f, -2.0f, 1.25f, -1.25f};

// The iteration limit is a single-precision value holding a whole number.
inline constexpr std::int32_t DefaultLimit = 512;
inline constexpr float DefaultMaxIterations = static_cast<float>(DefaultLimit);
inline constexpr std::int32_t MinLimit = 1;
inline constexpr std::int32_t MaxLimit = 32767;

} // namespace vortelia

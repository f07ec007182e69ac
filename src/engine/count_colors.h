#pragma once
// The resolved colour of every count under one scheme and limit, looked up
// instead of computed per pixel. Counts whose colour draws noise are not in
// the table: they are coloured when asked, so the draws keep the pixel order.

#include <cstdint>
#include <vector>

#include "engine/color_schemes.h"
#include "engine/view_bounds.h"

namespace vortelia {

class CountColors {
public:
  // Makes the table ready for this scheme and limit; nothing to do when it already is.
  void Prepare(std::int32_t scheme, std::int32_t limit);

  // ResolveColor(SchemeColor(scheme, n, limit)) for n in 1..limit+1, drawing
  // noise exactly where SchemeColor would.
  ColorValue Color(std::int32_t n) const {
    const auto i = static_cast<std::size_t>(n);
    if (i < colors_.size() && colors_[i] >= 0) return colors_[i];
    return ResolveColor(SchemeColor(scheme_, n, limit_));
  }

  // The same lookup through a copy of the table's address and size, for a loop
  // that writes pixels through byte pointers: those may alias the table's
  // vector, so its address would otherwise be read again for every pixel.
  struct Lookup {
    const ColorValue *Colors;
    std::size_t Size;
    const CountColors *Table;
    ColorValue Color(std::int32_t n) const {
      const auto i = static_cast<std::size_t>(n);
      if (i < Size && Colors[i] >= 0) return Colors[i];
      return Table->Color(n);
    }
  };
  Lookup Fast() const { return {colors_.data(), colors_.size(), this}; }

private:
  std::int32_t scheme_ = -1;
  std::int32_t limit_ = -1;
  std::vector<ColorValue> colors_; // -1: the count draws noise
};

} // namespace vortelia

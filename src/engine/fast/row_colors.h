#pragma once
// Colouring one row of escape counts: the one path from counts to pixels that
// the window's render loop and the fast picture render share.

#include <cstdint>

#include "engine/count_colors.h"
#include "engine/fast/rows_ahead.h"

namespace vortelia::fast {

struct RowColoring {
  std::uint64_t Steps = 0;  // the sum of the counts of the pixels written
  std::int32_t Columns = 0; // pixels written, from the left
  bool Stopped = false;     // the per-pixel hook asked to stop
};

// The count of a pixel that the fast engine did not give (count 0), computed by
// the reference at that pixel of the key's view: the floating-point fault of
// the point, if it has one, is raised here.
std::int32_t ReferenceCount(const RowKey &key, std::int32_t column, std::int32_t row);

// Writes key.Width pixels (blue, green, red) of `row` from the left: the colour
// of every count from `colors` (prepared for the scheme and key.Limit), a count
// of 0 computed by the reference first, noise drawn in pixel order. After each
// pixel is written `afterPixel()` is asked; true stops the row right there.
template <class AfterPixel>
RowColoring ColorRow(const RowKey &key, std::int32_t row, const std::int32_t *counts,
                     const CountColors &colors, std::uint8_t *pixels, AfterPixel &&afterPixel) {
  RowColoring done;
  const CountColors::Lookup lookup = colors.Fast();
  std::uint64_t steps = 0; // locals, which the pixel writes cannot alias
  std::int32_t column = 0;
  while (column < key.Width) {
    std::int32_t n = counts[column];
    if (n == 0) n = ReferenceCount(key, column, row);
    steps += static_cast<std::uint64_t>(n);
    PackPixel(pixels, lookup.Color(n));
    pixels += 3;
    ++column;
    if (afterPixel()) {
      done.Stopped = true;
      break;
    }
  }
  done.Steps = steps;
  done.Columns = column;
  return done;
}

// The same without a hook: the whole row.
inline RowColoring ColorRow(const RowKey &key, std::int32_t row, const std::int32_t *counts,
                            const CountColors &colors, std::uint8_t *pixels) {
  return ColorRow(key, row, counts, colors, pixels, [] { return false; });
}

} // namespace vortelia::fast

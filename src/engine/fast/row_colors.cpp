/*
 * Maps the pixel to its point in the key's view, then runs the scalar reference loop on it.
 */
#include "engine/fast/row_colors.h"

#include "engine/escape_count.h"
#include "engine/pixel_mapping.h"

namespace vortelia::fast {

std::int32_t ReferenceCount(const RowKey &key, std::int32_t column, std::int32_t row) {
  const Point c = PixelPoint(column, row, key.StepX, key.StepY, key.Xmin, key.Ymin);
  return EscapeCount(c.Re, c.Im, key.Limit);
}

} // namespace vortelia::fast

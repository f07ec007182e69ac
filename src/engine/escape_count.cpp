#include "engine/escape_count.h"

#include "core/extended.h"

namespace vortelia {

std::int32_t EscapeCount(float re, float im, float limit) {
  float x = 0.0f;
  float y = 0.0f;
  float xx = 0.0f;
  float yy = 0.0f;
  std::int32_t n = 0;
  for (;;) {
    // The imaginary part first, from the previous x: (x * y) * 2 + Im c.
    y = StoreSingle(static_cast<Extended>(x) * y * 2 + im);
    ++n;
    // The squares stored by the previous step: (xx - yy) + Re c.
    x = StoreSingle((static_cast<Extended>(xx) - yy) + re);
    xx = StoreSingle(static_cast<Extended>(x) * x);
    yy = StoreSingle(static_cast<Extended>(y) * y);
    // The escape test uses the unrounded extended sum; |z|^2 = 4 goes on.
    if (static_cast<Extended>(xx) + yy > 4) break;
    if (static_cast<Extended>(n) > limit) break;
  }
  return n;
}

} // namespace vortelia

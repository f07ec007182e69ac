/*
 * The local static is built on the first call of Instance.
 */
#include "engine/noise_source.h"

namespace vortelia {

NoiseSource &NoiseSource::Instance() {
  static NoiseSource source;
  return source;
}

} // namespace vortelia

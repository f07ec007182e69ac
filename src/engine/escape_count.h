#pragma once
// The escape-time iteration z <- z^2 + c in single precision with extended
// intermediates. This straightforward scalar loop is the reference: every
// faster engine must return exactly its counts.

#include <cstdint>

namespace vortelia {

// Returns n in 1..M+1: the step in which the stored squares first add up to
// more than 4, or M + 1 when that did not happen within M steps. A point with
// a part of magnitude 2^64 or more traps as an overflow in its first step.
std::int32_t EscapeCount(float re, float im, float limit);

} // namespace vortelia

#pragma once
// The millisecond tick counter: a monotonic clock truncated to 32 bits, so
// that differences are taken in unsigned 32-bit arithmetic.

#include <cstdint>
#include <functional>

namespace vortelia::platform {

std::uint32_t GetTickCount();

// Replaces the clock (tests); an empty function restores the real one.
void SetTickSource(std::function<std::uint32_t()> source);

} // namespace vortelia::platform

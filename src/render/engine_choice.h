#pragma once
// How vortelia-render runs the fast engine, for pictures and movies alike:
// the kernel --kernel names, and the threads that compute counts.

#include <cstdint>

#include "render/render_options.h"

namespace vortelia::render {

// Uses the kernel --kernel names, if any; throws an Exception when this processor cannot run it.
void UseChosenKernel(const RenderOptions &options);

// Threads computing counts with the fast engine: --threads, else one per
// hardware thread. They are the consuming thread and that many less one workers.
std::int32_t CountingThreads(const RenderOptions &options);

} // namespace vortelia::render

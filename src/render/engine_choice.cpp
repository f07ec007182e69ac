/*
 * Applies the command line's choice of kernel and thread count to the fast engine.
 */
#include "render/engine_choice.h"

#include <algorithm>
#include <thread>

#include "core/errors.h"
#include "engine/fast/row_kernel.h"

namespace vortelia::render {

void UseChosenKernel(const RenderOptions &options) {
  if (!options.Kernel) return;
  bool used = false;
  for (const fast::KernelIsa isa :
       {fast::KernelIsa::Portable, fast::KernelIsa::Avx2, fast::KernelIsa::Avx512})
    if (*options.Kernel == fast::KernelName(isa)) used = fast::UseKernel(isa);
  // Reached for a name that matches none of the three kernels as well as for one that UseKernel
  // refuses.
  if (!used) throw Exception("--kernel " + *options.Kernel + ": this processor cannot run it");
}

std::int32_t CountingThreads(const RenderOptions &options) {
  if (options.Threads > 0) return options.Threads;
  // The standard lets hardware_concurrency return 0 when the number is unknown.
  return static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace vortelia::render

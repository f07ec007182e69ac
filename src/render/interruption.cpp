/*
 * The handler only records the signal; ordinary code polls the record and does the stopping, where
 * exceptions and clean-up are allowed.
 */
#include "render/interruption.h"

#include <csignal>

namespace vortelia::render {

namespace {

volatile std::sig_atomic_t interruptSignal = 0;
std::atomic<bool> interruptRequested{false}; // lock-free, so the handler may set it
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int signal) {
  interruptSignal = signal;
  interruptRequested.store(true, std::memory_order_relaxed);
}

} // namespace

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // Lets system calls that support it resume after the handler instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal, &action, nullptr);
}

void StopWhenInterrupted() {
  // Thrown with an empty note, for a caller that knows the output to fill in.
  if (interruptSignal != 0) throw Interrupted{interruptSignal, {}};
}

const std::atomic<bool> &InterruptRequested() { return interruptRequested; }

} // namespace vortelia::render

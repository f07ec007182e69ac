#include "render/interruption.h"

#include <csignal>

namespace vortelia::render {

namespace {

volatile std::sig_atomic_t interruptSignal = 0;

extern "C" void OnInterrupt(int signal) { interruptSignal = signal; }

} // namespace

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal, &action, nullptr);
}

void StopWhenInterrupted() {
  if (interruptSignal != 0) throw Interrupted{interruptSignal, {}};
}

} // namespace vortelia::render

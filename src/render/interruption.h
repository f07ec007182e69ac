#pragma once
// A SIGINT, SIGTERM or SIGHUP asks vortelia-render to stop after the current
// row: what was being written is removed (or, of a PNG sequence, the frames
// written so far are kept), the program says so and then ends by the signal.

#include <atomic>
#include <string>

namespace vortelia::render {

// Thrown by StopWhenInterrupted; `Note` says what the run left ("poster.png was
// not written"), empty where there is nothing to say.
struct Interrupted {
  int Signal = 0;
  std::string Note;
};

// Catches the three signals for StopWhenInterrupted, from now on.
void CatchInterrupts();

// Throws Interrupted once a signal came; called after every row, and before a
// written file takes its name.
void StopWhenInterrupted();

// Set once a signal came: for work that checks a flag rather than calling
// StopWhenInterrupted (the deep model's reference orbit and rows).
const std::atomic<bool> &InterruptRequested();

} // namespace vortelia::render

#pragma once
// The program's start: title, the one window, the event loop. An exception
// during start-up is shown in one error box and the program ends with 0.

#include <functional>

class QWidget;

namespace vortelia {

// Runs the program with a window made by `createForm`; returns the exit code.
int RunProgram(const std::function<QWidget *()> &createForm);

} // namespace vortelia

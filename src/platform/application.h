#pragma once
// The application object: its title, the dispatch of pending events during a
// long computation, and termination, which takes effect once control is back
// in the application's event loop.

#include <QString>

namespace vortelia::platform {

class Application {
public:
  static void SetTitle(const QString &title);
  static QString Title();

  // Dispatches every pending event and returns when none is left.
  static void ProcessMessages();

  // Asks the application to end. Outside the event loop (tests) it is only noted.
  static void Terminate();
  static bool TerminateRequested();

  // Runs the event loop until termination; the exit code of the loop.
  static int Run();
};

} // namespace vortelia::platform

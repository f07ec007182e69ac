/*
 * Wraps Qt's event loop with a termination flag that stays set once raised.
 */
#include "platform/application.h"

#include <QApplication>

namespace vortelia::platform {

namespace {
QString title;
bool terminateRequested = false;
bool inEventLoop = false;
} // namespace

void Application::SetTitle(const QString &newTitle) {
  title = newTitle;
  QApplication::setApplicationDisplayName(newTitle);
}

QString Application::Title() { return title; }

void Application::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void Application::Terminate() {
  terminateRequested = true;
  // Qt ignores exit when no loop is running, so the flag alone carries an earlier request.
  if (inEventLoop) QCoreApplication::exit(0);
}

bool Application::TerminateRequested() { return terminateRequested; }

int Application::Run() {
  // A request made before the loop started ends the run here.
  if (terminateRequested) return 0;
  inEventLoop = true;
  const int code = QApplication::exec();
  inEventLoop = false;
  return code;
}

} // namespace vortelia::platform

#pragma once
// The application's exception display and the guard that every event handler
// of the window runs inside: Qt lets no exception unwind through its event
// dispatch, so each handler's failure is caught here and shown.

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace vortelia::platform {

// The message as the error box shows it: a full stop is appended when the
// message is not empty and its last character sorts after ".".
QString DisplayedMessage(const QString &message);

class ExceptionDisplay {
public:
  virtual ~ExceptionDisplay() = default;
  // Shows the exception's message (before the full-stop rule).
  virtual void Show(const QString &message) = 0;

  // The display the application uses; a message box unless replaced.
  static ExceptionDisplay &Current();
  // Replaces the display (tests record instead of showing a box); returns the old one.
  static std::unique_ptr<ExceptionDisplay> Replace(std::unique_ptr<ExceptionDisplay> display);
};

// A modal message box: caption "Vortelia", error icon, one OK button.
class MessageBoxDisplay final : public ExceptionDisplay {
public:
  void Show(const QString &message) override;
};

// Runs a handler; an exception that leaves it is shown by the current display.
void Guarded(const std::function<void()> &handler);

} // namespace vortelia::platform

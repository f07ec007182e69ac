/*
 * Passes exceptions that leave an event handler to one replaceable display, by default a message
 * box.
 */
#include "platform/exception_display.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>
#include <new>

namespace vortelia::platform {

namespace {
// Created on first use, so a display exists however early a handler fails.
std::unique_ptr<ExceptionDisplay> &Slot() {
  static std::unique_ptr<ExceptionDisplay> display = std::make_unique<MessageBoxDisplay>();
  return display;
}
} // namespace

QString DisplayedMessage(const QString &message) {
  // Compares character codes: "Failed" gains a stop, "Failed!" does not because "!" (33) sorts
  // before "." (46), and "Why?" becomes "Why?.".
  if (!message.isEmpty() && message.back() > QChar(u'.')) return message + u'.';
  return message;
}

ExceptionDisplay &ExceptionDisplay::Current() { return *Slot(); }

// The new display must not be null, since Current dereferences the slot.
std::unique_ptr<ExceptionDisplay> ExceptionDisplay::Replace(std::unique_ptr<ExceptionDisplay> display) {
  std::unique_ptr<ExceptionDisplay> old = std::move(Slot());
  Slot() = std::move(display);
  return old;
}

void MessageBoxDisplay::Show(const QString &message) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Vortelia"), DisplayedMessage(message),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

void Guarded(const std::function<void()> &handler) {
  // bad_alloc derives from std::exception, so it has to be caught first to get its own text.
  try {
    handler();
  } catch (const std::bad_alloc &) {
    ExceptionDisplay::Current().Show(QStringLiteral("Out of memory"));
  } catch (const std::exception &error) {
    ExceptionDisplay::Current().Show(QString::fromUtf8(error.what()));
  }
}

} // namespace vortelia::platform

/*
 * Sets and clears the wait cursor through Qt's stack of override cursors, which is the only state.
 */
#include "platform/app_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace vortelia::platform {

void AppCursor::SetHourGlass() {
  if (QGuiApplication::overrideCursor() == nullptr)
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}

void AppCursor::SetDefault() {
  // Overrides nest in Qt, so one restore could uncover another; the loop empties the stack.
  while (QGuiApplication::overrideCursor() != nullptr)
    QGuiApplication::restoreOverrideCursor();
}

bool AppCursor::IsHourGlass() {
  const QCursor *cursor = QGuiApplication::overrideCursor();
  return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

} // namespace vortelia::platform

#pragma once
// A key typed as the keyboard types it: to the widget with the focus, or to
// the active window when no widget has it.

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace vortelia::testing {

inline void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget *focus = QApplication::focusWidget();
  QTest::keyClick(focus != nullptr ? focus : QApplication::activeWindow(), static_cast<Qt::Key>(key),
                  modifiers);
}

} // namespace vortelia::testing

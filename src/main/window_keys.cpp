#include "main/window_keys.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

#include "main/window_texts.h"

namespace vortelia {

namespace {

template <typename Action> void Bind(QWidget *window, const QKeySequence &keys, Action action) {
  auto *shortcut = new QShortcut(keys, window);
  shortcut->setContext(Qt::WindowShortcut);
  // A key held down presses once: repeats would start and stop renders by turns.
  shortcut->setAutoRepeat(false);
  QObject::connect(shortcut, &QShortcut::activated, window, action);
}

} // namespace

void BindWindowKeys(QWidget *window, QPushButton *start, QPushButton *exit) {
  // click() does nothing on a disabled button, as a mouse click would.
  Bind(window, QKeySequence(Qt::Key_F5), [start] { start->click(); });
  Bind(window, QKeySequence(Qt::Key_Escape), [start] {
    if (start->text() == texts::CaptionCancel) start->click();
  });
  Bind(window, QKeySequence(Qt::CTRL | Qt::Key_Q), [exit] { exit->click(); });
}

} // namespace vortelia

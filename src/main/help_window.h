#pragma once
// The help window (F1): every key and mouse action of the main window with
// what it does, made from the command table, and how a saved picture is drawn
// again. It is a window of its own beside the main window, never modal, so a
// render goes on while it is open; Escape or "Stäng" closes it, F1 shows it
// again, and it closes with the main window. No control of the main window
// changes for it.

#include <QDialog>

class QTextBrowser;

namespace vortelia {

class HelpWindow : public QDialog {
  Q_OBJECT
public:
  explicit HelpWindow(QWidget *mainWindow);

  // What the window shows, as plain text.
  QString Text() const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QTextBrowser *text_;
};

// Shows the help window of `mainWindow`, made the first time, and brings it to the front.
HelpWindow *ShowHelpWindow(QWidget &mainWindow);

} // namespace vortelia

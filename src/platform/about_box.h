#pragma once
// The About box: the product name, two lines of text and the window's icon,
// owned by the window that opens it.

#include <QDialog>

class QIcon;

namespace vortelia::platform {

class AboutBox : public QDialog {
  Q_OBJECT
public:
  // `text` holds two lines separated by one line feed.
  AboutBox(QWidget *owner, const QString &name, const QString &text, const QIcon &icon);
};

// Shows the box modally, as the system's About box does.
void ShowAbout(QWidget *owner, const QString &name, const QString &text, const QIcon &icon);

} // namespace vortelia::platform

/*
 * Builds the dialog with the icon at the left, the bold name above the text beside it and the OK
 * button below, then runs it modally. The child widgets belong to the dialog and go with it.
 */
#include "platform/about_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace vortelia::platform {

AboutBox::AboutBox(QWidget *owner, const QString &name, const QString &text, const QIcon &icon)
    : QDialog(owner) {
  setWindowTitle(QStringLiteral("Om ") + name);
  setObjectName(QStringLiteral("AboutBox"));
  auto *iconLabel = new QLabel(this);
  iconLabel->setObjectName(QStringLiteral("AboutIcon"));
  iconLabel->setPixmap(icon.pixmap(32, 32));
  auto *nameLabel = new QLabel(name, this);
  nameLabel->setObjectName(QStringLiteral("AboutName"));
  QFont bold = nameLabel->font();
  bold.setBold(true);
  nameLabel->setFont(bold);
  auto *textLabel = new QLabel(text, this);
  textLabel->setObjectName(QStringLiteral("AboutText"));
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  // These inner layouts start without a parent; addLayout hands each to the layout around it, and
  // the outermost belongs to the dialog.
  auto *lines = new QVBoxLayout;
  lines->addWidget(nameLabel);
  lines->addWidget(textLabel);
  auto *row = new QHBoxLayout;
  row->addWidget(iconLabel, 0, Qt::AlignTop);
  row->addSpacing(12);
  row->addLayout(lines);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
}

void ShowAbout(QWidget *owner, const QString &name, const QString &text, const QIcon &icon) {
  // The box is on the stack: exec blocks until it closes, and its destructor detaches it from the
  // owner.
  AboutBox box(owner, name, text, icon);
  box.exec();
}

} // namespace vortelia::platform

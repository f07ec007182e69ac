#include "platform/field_text.h"

#include <QLineEdit>

namespace vortelia::platform {

void WriteFieldText(QLineEdit *field, const QString &text) {
  if (field->text() == text) return;
  field->setText(text);
  // setText leaves the caret at the end, and a field narrower than its text
  // would scroll to show the end: "-0,622384965419769" would read "19769".
  field->setCursorPosition(0);
}

void ShowFullTextAsToolTip(QLineEdit *field) {
  field->setToolTip(field->text());
  QObject::connect(field, &QLineEdit::textChanged, field,
                   [field](const QString &text) { field->setToolTip(text); });
}

} // namespace vortelia::platform

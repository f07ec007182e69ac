#pragma once
// Edit fields as the program writes them: a text the program puts into a
// field shows from its first character (the caret goes to the start), however
// narrow the field; what the user types keeps the field's usual caret.

class QLineEdit;
class QString;

namespace vortelia::platform {

// Writes `text` into the field and shows it from its start; writing the text
// the field already holds does nothing and raises no change.
void WriteFieldText(QLineEdit *field, const QString &text);

// Keeps the field's tooltip equal to its whole text, whoever writes it.
void ShowFullTextAsToolTip(QLineEdit *field);

} // namespace vortelia::platform

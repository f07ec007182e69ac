#pragma once
// The program's start: title, the one window, the event loop. An exception
// during start-up is shown in one error box and the program ends with 0.

#include <functional>
#include <vector>

class QTranslator;
class QWidget;

namespace vortelia {

// Qt's own dialogs (files, the overwrite question, message box buttons) and
// the key names of the help in Swedish, whatever the locale: Qt's catalogue
// qt_sv.qm where the translations package is installed, then our catalogue of
// the texts it lacks or names otherwise. A catalogue
// that cannot be loaded is left out. Needs the application object, which owns
// the translators; deleting one removes it. Returns those installed.
std::vector<QTranslator *> InstallDialogTranslations();

// Runs the program with a window made by `createForm`; returns the exit code.
int RunProgram(const std::function<QWidget *()> &createForm);

} // namespace vortelia

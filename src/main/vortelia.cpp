// Vortelia: a desktop explorer of the Mandelbrot set.

#include <QApplication>
#include <QIcon>

#include "main/frm_main.h"
#include "main/program.h"

int main(int argc, char **argv) {
  // The program takes no notice of its command line: the application object
  // sees the program's name alone, so none of Qt's own options (-style,
  // -platform, ...) apply. Qt's environment variables stay in effect.
  static char fallbackName[] = "vortelia";
  char *programName = argc > 0 && argv[0] != nullptr ? argv[0] : fallbackName;
  int qtArgc = 1;
  char *qtArgv[] = {programName, nullptr};
  QApplication application(qtArgc, qtArgv);
  QApplication::setApplicationName(QStringLiteral("Vortelia"));
  QApplication::setDesktopFileName(QStringLiteral("org.vortelia.Vortelia"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vortelia.png")));
  // The window's own texts are Swedish; so are Qt's dialogs, whatever the locale.
  vortelia::InstallDialogTranslations();
  return vortelia::RunProgram([] {
    vortelia::frmMain = new vortelia::TfrmMain();
    return vortelia::frmMain;
  });
}

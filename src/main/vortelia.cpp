// Vortelia: a desktop explorer of the Mandelbrot set.

#include <QApplication>
#include <QIcon>

#include "main/frm_main.h"
#include "main/program.h"

int main(int argc, char **argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vortelia"));
  QApplication::setDesktopFileName(QStringLiteral("org.vortelia.Vortelia"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vortelia.png")));
  return vortelia::RunProgram([] {
    vortelia::frmMain = new vortelia::TfrmMain();
    return vortelia::frmMain;
  });
}

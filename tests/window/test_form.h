#pragma once
// The main window with its controls named as in the form, for the tests that
// drive and read the real controls: the window keeps them to itself, and
// here they are found by the object names of the form's design.

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

#include "main/frm_main.h"
#include "platform/picture_box.h"
#include "platform/status_bar.h"
#include "platform/up_down.h"

namespace vortelia::testing {

struct FormControls {
  explicit FormControls(QWidget &form)
      : Bevel1(Find<QFrame>(form, "Bevel1")), PaintBox1(Find<platform::PictureBox>(form, "PaintBox1")),
        cmdStart(Find<QPushButton>(form, "cmdStart")), cmdExit(Find<QPushButton>(form, "cmdExit")),
        StatusBar1(Find<platform::StatusBar>(form, "StatusBar1")),
        cmdAbout(Find<QPushButton>(form, "cmdAbout")), Panel1(Find<QWidget>(form, "Panel1")),
        txtXmin(Find<QLineEdit>(form, "txtXmin")), txtXmax(Find<QLineEdit>(form, "txtXmax")),
        txtYmin(Find<QLineEdit>(form, "txtYmin")), txtYmax(Find<QLineEdit>(form, "txtYmax")),
        txtMaxIterations(Find<QLineEdit>(form, "txtMaxIterations")),
        UpDown1(Find<platform::UpDown>(form, "UpDown1")),
        cmbColorScheme(Find<QComboBox>(form, "cmbColorScheme")) {}

  QFrame *Bevel1;
  platform::PictureBox *PaintBox1;
  QPushButton *cmdStart;
  QPushButton *cmdExit;
  platform::StatusBar *StatusBar1;
  QPushButton *cmdAbout;
  QWidget *Panel1;
  QLineEdit *txtXmin;
  QLineEdit *txtXmax;
  QLineEdit *txtYmin;
  QLineEdit *txtYmax;
  QLineEdit *txtMaxIterations;
  platform::UpDown *UpDown1;
  QComboBox *cmbColorScheme;

private:
  template <class Control> static Control *Find(QWidget &form, const char *name) {
    auto *control = form.findChild<Control *>(QString::fromLatin1(name));
    if (control == nullptr) throw std::logic_error(std::string("the form has no control ") + name);
    return control;
  }
};

// The window as the program makes it, its controls at hand.
class TestForm : public TfrmMain, public FormControls {
public:
  TestForm() : FormControls(static_cast<QWidget &>(*this)) {}
};

} // namespace vortelia::testing

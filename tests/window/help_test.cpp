// What tells a user what exists: F1's help window, made from the command
// table, the keys as the accessible help of the picture and the buttons, and
// the picture's tooltip while a band can be drawn.

#include <QAccessible>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QTranslator>

#include <map>
#include <utility>
#include <vector>

#include "key_press.h"
#include "main/help_window.h"
#include "main/program.h"
#include "main/window_commands.h"
#include "window_fixture.h"

namespace vortelia::testing {
namespace {

class Findable : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    form->activateWindow();
    ASSERT_TRUE(BecomesActive(form.get()));
    form->cmdStart->setFocus();
    QApplication::processEvents();
  }
  HelpWindow *Help() const { return form->findChild<HelpWindow *>(); }
  // Whether `window` becomes the window that takes the keys. (A dialog counts
  // as active for Qt's own wait while its main window is.)
  static bool BecomesActive(QWidget *window) {
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
  }
  int HelpWindows() const { return static_cast<int>(form->findChildren<HelpWindow *>().size()); }
  // Every control of the main window with its place, the help window's aside.
  std::map<QWidget *, QRect> Controls() const {
    std::map<QWidget *, QRect> controls;
    for (QWidget *widget : form->findChildren<QWidget *>())
      if (widget->window() == form.get()) controls[widget] = widget->geometry();
    return controls;
  }
  // The tooltip that resting the pointer on the picture shows; empty for none.
  QString PictureToolTip() {
    const QPoint at(10, 10);
    QHelpEvent hover(QEvent::ToolTip, at, form->PaintBox1->mapToGlobal(at));
    QApplication::sendEvent(form->PaintBox1, &hover);
    const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return shown;
  }
};

TEST_F(Findable, F1ShowsEveryRowOfTheCommandTableAndTheLineOnSavedPictures) {
  const auto before = Controls();
  Key(Qt::Key_F1);
  HelpWindow *help = Help();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(BecomesActive(help));
  EXPECT_EQ(help->windowTitle(), "Hjälp för Vortelia");
  EXPECT_FALSE(help->isModal());
  EXPECT_TRUE(help->isWindow());
  const QString text = help->Text();
  ASSERT_EQ(HelpLines().size(), WindowCommands().size());
  for (const HelpLine &line : HelpLines()) {
    SCOPED_TRACE(line.What.toStdString());
    EXPECT_FALSE(line.How.isEmpty());
    EXPECT_TRUE(text.contains(line.How + "\n" + line.What)) << "the row reads across, keys then what";
  }
  // The keys and the mouse actions as written: every key, every mouse action.
  for (const char *how : {"F1", "F5", "Esc", "Ctrl+Q", "Alt+Left, Ctrl+Z, Musens bakåtknapp",
                          "Alt+Right, Ctrl+Shift+Z, Musens framåtknapp", "Ctrl+S", "Ctrl+C", "Ctrl+O",
                          "Vänster musknapp", "Höger musknapp"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(how))) << how;
  EXPECT_TRUE(text.contains("vortelia-render --view bild.png -o ny.png"));
  EXPECT_EQ(Controls(), before) << "no control of the main window is added or moved";
}

TEST_F(Findable, EscapeClosesTheHelpAndF1BringsTheSameWindowBack) {
  Key(Qt::Key_F1);
  HelpWindow *help = Help();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(BecomesActive(help));
  Key(Qt::Key_Escape);
  EXPECT_FALSE(help->isVisible());
  EXPECT_EQ(form->Refreshes(), 0u) << "the Escape was the help's: nothing started or stopped";

  // Back to the main window: F1 shows the help again and brings it to the front.
  form->activateWindow();
  ASSERT_TRUE(BecomesActive(form.get()));
  Key(Qt::Key_F1);
  EXPECT_TRUE(BecomesActive(help));
  EXPECT_TRUE(help->isVisible());
  // While it stays open, F1 in the main window raises it again, without a second window.
  form->activateWindow();
  ASSERT_TRUE(BecomesActive(form.get()));
  Key(Qt::Key_F1);
  EXPECT_TRUE(BecomesActive(help));
  EXPECT_EQ(HelpWindows(), 1);
}

TEST_F(Findable, TheHelpClosesWithTheMainWindowAndGoesWithIt) {
  Key(Qt::Key_F1);
  QPointer<HelpWindow> help = Help();
  ASSERT_FALSE(help.isNull());
  ASSERT_TRUE(help->isVisible());
  form->showMinimized(); // not a close
  QApplication::processEvents();
  EXPECT_TRUE(help->isVisible() || help->isMinimized());
  form->showNormal();
  form->close();
  EXPECT_FALSE(help->isVisible());
  form.reset();
  EXPECT_TRUE(help.isNull());
}

TEST_F(Findable, TheHelpNeverHoldsUpARender) {
  const std::uint64_t whole = 380u * 239u;
  // F1 in the middle of a render: the help opens and the render runs to its end.
  auto pixels = form->PixelsComputed();
  bool shownDuring = false;
  AfterRows(5, [&] {
    Key(Qt::Key_F1);
    shownDuring = Help() != nullptr && Help()->isVisible() && form->IsBusy();
  });
  Press();
  EXPECT_TRUE(shownDuring);
  EXPECT_EQ(form->PixelsComputed() - pixels, whole);
  EXPECT_TRUE(Status(1).startsWith("Uppritad")) << Status(1).toStdString();
  // With the help open and active, "Starta" draws the whole picture.
  ASSERT_TRUE(BecomesActive(Help()));
  pixels = form->PixelsComputed();
  Press();
  EXPECT_EQ(form->PixelsComputed() - pixels, whole);
  EXPECT_TRUE(Help()->isVisible());
  EXPECT_TRUE(errors.isEmpty());
}

// A screen reader's help on the picture and the buttons is the help window's
// list; their descriptions stay theirs.
TEST_F(Findable, TheKeysAreTheAccessibleHelpOfThePictureAndTheButtons) {
  for (QWidget *control :
       std::initializer_list<QWidget *>{form->PaintBox1, form->cmdStart, form->cmdAbout, form->cmdExit}) {
    SCOPED_TRACE(control->objectName().toStdString());
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(iface, nullptr);
    const QString help = iface->text(QAccessible::Help);
    EXPECT_EQ(help, HelpText());
    for (const WindowCommand &command : WindowCommands()) {
      if (!command.Keys.isEmpty()) {
        EXPECT_TRUE(help.contains(KeyText(command.Id))) << command.Help.toStdString();
      }
      if (!command.Mouse.isEmpty()) {
        EXPECT_TRUE(help.contains(command.Mouse + ": " + command.Help));
      }
    }
    EXPECT_NE(iface->text(QAccessible::Description), help);
  }
  EXPECT_TRUE(HelpText().startsWith("F1: "));
  EXPECT_EQ(HelpText().count('\n') + 1, static_cast<qsizetype>(WindowCommands().size()));
}

TEST_F(Findable, ThePictureHasItsTooltipExactlyWhileABandCanStart) {
  // The picture's mouse actions, then the key that lists everything.
  const QString tip = QString::fromUtf8(
      "Dra med vänster knapp: zooma · Hjul: zooma in/ut · Höger knapp: startvyn · F1: hjälp");
  EXPECT_EQ(PictureToolTip(), "") << "the start screen";
  QString duringRender;
  AfterRows(3, [&] { duringRender = PictureToolTip(); });
  Press();
  EXPECT_EQ(duringRender, tip);
  EXPECT_EQ(PictureToolTip(), tip) << "a finished picture";
  QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_EQ(PictureToolTip(), "") << "after the right button";
  Press();
  form->resize(390, 350);
  QApplication::processEvents();
  EXPECT_EQ(PictureToolTip(), "") << "after a change of size";
  DuringRender([&] { QTest::mouseClick(form->cmdStart, Qt::LeftButton); });
  Press();
  EXPECT_EQ(Status(1), "Avbruten.");
  EXPECT_EQ(PictureToolTip(), "") << "after a cancelled render";
  // A right click during a render: the rest is drawn, but no band can start on it.
  QString afterReset;
  AfterRows(3, [&] {
    QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(5, 5));
    afterReset = PictureToolTip();
  });
  Press();
  EXPECT_EQ(afterReset, "");
  EXPECT_EQ(PictureToolTip(), "");
}

// With the program's catalogues installed, as it installs them at its start,
// the keys read as Swedish keyboards name them: in the help window and in the
// help text for screen readers alike.
class SwedishKeyNames : public Findable {
protected:
  void SetUp() override {
    Findable::SetUp();
    translators_ = InstallDialogTranslations();
  }
  void TearDown() override {
    for (QTranslator *translator : translators_)
      delete translator;
    Findable::TearDown();
  }

private:
  std::vector<QTranslator *> translators_;
};

TEST_F(SwedishKeyNames, InTheHelpWindowAndTheHelpText) {
  Key(Qt::Key_F1);
  ASSERT_NE(Help(), nullptr);
  const QString text = Help()->Text();
  for (const char *row : {"F1\n", "F5\n", "Esc\n", "Ctrl+Q\n", "Ctrl+Plus, Ctrl+Num+Plus, Ctrl+=\n",
                          "Ctrl+Minus, Ctrl+Num+Minus\n", "Alt+Vänsterpil, Ctrl+Z, Musens bakåtknapp\n",
                          "Alt+Högerpil, Ctrl+Skift+Z, Musens framåtknapp\n", "Ctrl+S\n"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(row))) << row;
    EXPECT_TRUE(HelpText().contains(QString::fromUtf8(row).chopped(1) + ": ")) << row;
  }
  for (const char *english : {"Left", "Right", "Shift", "++"})
    EXPECT_FALSE(text.contains(QString::fromUtf8(english))) << english;
  EXPECT_TRUE(PictureToolTip().isEmpty()) << "the start screen";
}

// The names are the catalogue's own, not Qt's qt_sv.qm ("Vänster", "Upp") nor
// written into the code: the catalogue alone translates each.
TEST(KeyNameCatalogue, NamesTheKeysAsSwedishKeyboardsDo) {
  QTranslator catalogue;
  ASSERT_TRUE(catalogue.load(QStringLiteral(":/translations/vortelia_sv.qm")));
  const std::pair<const char *, const char *> names[] = {
      {"Left", "Vänsterpil"}, {"Right", "Högerpil"}, {"Up", "Uppil"},   {"Down", "Nedpil"},
      {"Shift", "Skift"},     {"Ctrl", "Ctrl"},      {"Alt", "Alt"},    {"Esc", "Esc"},
      {"Num", "Num"},         {"Plus", "Plus"},      {"Minus", "Minus"}};
  for (const auto &[key, swedish] : names)
    EXPECT_EQ(catalogue.translate("QShortcut", key), QString::fromUtf8(swedish)) << key;
  // Without a catalogue the keys keep Qt's names: the Swedish ones come from it.
  EXPECT_EQ(KeyText(CommandId::Back), "Alt+Left, Ctrl+Z");
  EXPECT_EQ(KeyText(CommandId::ZoomIn), "Ctrl+Plus, Ctrl+Num+Plus, Ctrl+=");
  QCoreApplication::installTranslator(&catalogue);
  EXPECT_EQ(KeyText(CommandId::Back), QString::fromUtf8("Alt+Vänsterpil, Ctrl+Z"));
  EXPECT_EQ(KeyText(CommandId::Forward), QString::fromUtf8("Alt+Högerpil, Ctrl+Skift+Z"));
  QCoreApplication::removeTranslator(&catalogue);
}

} // namespace
} // namespace vortelia::testing

// F5, Escape and Ctrl+Q, pressed as real keys wherever the focus is in the
// window, act through the buttons with the buttons' rules.

#include <QAction>

#include <map>

#include "key_press.h"
#include "main/window_commands.h"
#include "platform/application.h"
#include "window_fixture.h"

namespace vortelia::testing {
namespace {

class Keys : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->cmdStart->setFocus();
    QApplication::processEvents();
  }
  static constexpr std::uint64_t WholePicture = 380u * 239u;
  static constexpr std::uint64_t OneRowAndAPixel = 381u;
};

TEST_F(Keys, F5StartsARenderFromEveryControlAndStopsARunningOne) {
  for (QWidget *focus : std::initializer_list<QWidget *>{form->cmdStart, form->txtXmin,
                                                         form->txtMaxIterations, form->cmbColorScheme}) {
    SCOPED_TRACE(focus->objectName().toStdString());
    focus->setFocus();
    const auto pixels = form->PixelsComputed();
    Key(Qt::Key_F5);
    EXPECT_EQ(form->PixelsComputed() - pixels, WholePicture);
    EXPECT_TRUE(Status(1).startsWith("Uppritad"));
    EXPECT_TRUE(focus->hasFocus()) << "the key leaves the focus where it was";
  }
  const auto pixels = form->PixelsComputed();
  DuringRender([] { Key(Qt::Key_F5); });
  Key(Qt::Key_F5);
  EXPECT_EQ(form->PixelsComputed() - pixels, OneRowAndAPixel);
  EXPECT_EQ(Status(1), "Avbruten.");
  EXPECT_EQ(form->cmdStart->text(), "Starta");
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Keys, EscapeStopsARunningRenderAndDoesNothingElse) {
  const QString credit = Status(1);
  Key(Qt::Key_Escape);
  EXPECT_EQ(form->Refreshes(), 0u) << "idle: nothing starts";
  EXPECT_EQ(Status(1), credit);

  auto pixels = form->PixelsComputed();
  DuringRender([] { Key(Qt::Key_Escape); });
  Press();
  EXPECT_EQ(form->PixelsComputed() - pixels, OneRowAndAPixel);
  EXPECT_EQ(Status(1), "Avbruten.");
  EXPECT_FALSE(form->IsZoomEnabled());

  // After a stop request in the same dispatch the button reads "Starta":
  // Escape neither stops again nor starts a render inside the running one,
  // and F5 is refused as a click would be.
  pixels = form->PixelsComputed();
  DuringRender([] {
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    Key(Qt::Key_F5);
  });
  Press();
  EXPECT_EQ(form->PixelsComputed() - pixels, OneRowAndAPixel);
  EXPECT_FALSE(form->IsBusy());
  EXPECT_EQ(form->cmdStart->text(), "Starta");
}

TEST_F(Keys, EscapeAfterTheLastRowIsDroppedLikeALateClick) {
  SetPictureSize(20, 1);
  DuringRender([] { Key(Qt::Key_Escape); }); // dispatched after the only row
  Press();
  EXPECT_TRUE(Status(1).startsWith("Uppritad"));
  const auto pixels = form->PixelsComputed();
  Key(Qt::Key_F5);
  EXPECT_EQ(form->PixelsComputed() - pixels, 20u) << "the next render is not cancelled";
}

TEST_F(Keys, CtrlQEndsTheProgramOnlyWhenIdle) {
  bool visibleAfterKey = false;
  DuringRender([&] {
    Key(Qt::Key_Q, Qt::ControlModifier);
    visibleAfterKey = form->isVisible();
  });
  Press();
  EXPECT_TRUE(visibleAfterKey);
  EXPECT_TRUE(Status(1).startsWith("Uppritad")) << "the render ran to its end";
  QApplication::processEvents();
  EXPECT_TRUE(form->isVisible()) << "refused, as the disabled \"Avsluta\" is";

  Key(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(platform::Application::TerminateRequested());
}

// The shortcuts are the command table's keys, each bound once as its row's
// action, repeating as the table says; every row has a handler, a key only
// with a handler of its own, and a mouse action names its input.
TEST_F(Keys, TheBoundKeysAreTheCommandTablesEachOnce) {
  std::map<QString, bool> bound;
  for (const QAction *action : form->actions()) {
    for (const QKeySequence &shortcut : action->shortcuts()) {
      const QString key = shortcut.toString(QKeySequence::PortableText);
      EXPECT_FALSE(bound.contains(key)) << key.toStdString() << " is bound twice";
      bound[key] = action->autoRepeat();
    }
  }
  std::map<QString, bool> table;
  std::map<QString, CommandId> commandOf;
  for (const WindowCommand &command : WindowCommands()) {
    SCOPED_TRACE(command.Help.toStdString());
    EXPECT_TRUE(command.Keys.isEmpty() || command.Run != nullptr) << "a key without a handler";
    EXPECT_TRUE(command.Run != nullptr || command.Track != nullptr) << "a row without a handler";
    EXPECT_EQ(command.Mouse.isEmpty(), command.Input == MouseInput::None)
        << "a mouse action without its input";
    EXPECT_FALSE(command.Keys.isEmpty() && command.Mouse.isEmpty()) << "no way to reach it";
    for (const QKeySequence &key : command.Keys) {
      EXPECT_FALSE(table.contains(key.toString(QKeySequence::PortableText)));
      table[key.toString(QKeySequence::PortableText)] = command.AutoRepeat;
      commandOf[key.toString(QKeySequence::PortableText)] = command.Id;
    }
  }
  EXPECT_EQ(bound, table);
  for (const auto &[key, repeats] : table)
    EXPECT_EQ(repeats, commandOf[key] == CommandId::ZoomIn || commandOf[key] == CommandId::ZoomOut)
        << key.toStdString() << ": a held key acts once, but for the zoom keys";
  // The buttons' descriptions name the table's keys.
  EXPECT_TRUE(form->cmdStart->accessibleDescription().contains(KeyText(CommandId::Start)));
  EXPECT_TRUE(form->cmdExit->accessibleDescription().contains("Ctrl+Q"));
}

// A click on "Starta" or "Avsluta" triggers its row's action, which is
// enabled exactly while its button is.
TEST_F(Keys, TheButtonsTriggerTheirRowsActions) {
  const auto actionOf = [this](const char *key) -> QAction * {
    for (QAction *action : form->actions())
      if (action->shortcuts().contains(QKeySequence(QString::fromLatin1(key)))) return action;
    return nullptr;
  };
  QAction *start = actionOf("F5");
  QAction *exit = actionOf("Ctrl+Q");
  ASSERT_NE(start, nullptr);
  ASSERT_NE(exit, nullptr);
  int starts = 0;
  QObject::connect(start, &QAction::triggered, form.get(), [&starts] { ++starts; });
  bool exitEnabledDuringRender = true;
  DuringRender([&] { exitEnabledDuringRender = exit->isEnabled() || form->cmdExit->isEnabled(); });
  Press();
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(exitEnabledDuringRender);
  EXPECT_TRUE(exit->isEnabled());
  EXPECT_TRUE(start->isEnabled());
}

} // namespace
} // namespace vortelia::testing

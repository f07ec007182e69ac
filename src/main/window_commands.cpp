/*
 * Holds the table of the window's commands and turns keys, clicks and mouse input into calls of
 * their handlers. The table is built once, and the help, the tooltip, the actions and the mouse
 * dispatch all read it, so a new row reaches them by its fields alone. Keys, attached buttons,
 * clicks on the picture and the back and forward buttons go through the row's QAction, so a
 * disabled action stops them. Drags and wheel turns go straight to the row's tracking handler. The
 * handlers keep no state and act on the CommandTargets they are given.
 */
#include "main/window_commands.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>

#include <stdexcept>

#include "main/frm_main.h"
#include "main/help_window.h"
#include "main/view_keeper.h"
#include "main/wheel_zoom.h"
#include "main/window_texts.h"
#include "platform/exception_display.h"

namespace vortelia {

namespace {

QKeySequence Keys(QKeyCombination combination) { return QKeySequence(combination); }

// The left button's press, moves and release on the picture: the rubber band.
void TrackBand(const CommandTargets &t, const PictureMouse &m) {
  // A move passes on only the buttons held, since no single button caused it. PictureInput sends
  // turns to the wheel's row alone, so that case has nothing to do here.
  switch (m.What) {
  case PictureMouse::Press: t.Form.Image1MouseDown(m.Button, m.Buttons, m.X, m.Y); break;
  case PictureMouse::Move: t.Form.Image1MouseMove(m.Buttons, m.X, m.Y); break;
  case PictureMouse::Release: t.Form.Image1MouseUp(m.Button, m.Buttons, m.X, m.Y); break;
  case PictureMouse::Turn: break;
  }
}

void TrackWheel(const CommandTargets &t, const PictureMouse &m) {
  // The test matters: the wheel's row has NoButton as its button, and testFlag(NoButton) is true
  // when no button is held, so a plain move over the picture matches this row too and must be
  // dropped here.
  if (m.What == PictureMouse::Turn) t.Zoom.Turn(m.Angle, m.Buttons, m.X, m.Y, m.Time);
}

// The buttons' rows run the buttons' own handlers, with every rule of those
// (the caption as the render state, a start refused inside a render, a late
// stop dropped); their actions are enabled while their buttons are, so a key
// does nothing where a click on the disabled button would do nothing.
std::vector<WindowCommand> MakeCommands() {
  // The designators must follow the order of WindowCommand's fields, or the row does not compile.
  // A row needs Run to get an action; one with only Track, such as ZoomBand, is reached by the
  // picture's mouse input alone.
  return {
      {.Id = CommandId::Help,
       .Help = QStringLiteral("Visa hj\u00e4lpen: alla tangenter och mus\u00e5tg\u00e4rder"),
       .Keys = {Keys(Qt::Key_F1)},
       .Run = [](const CommandTargets &t) { ShowHelpWindow(t.Form); },
       .Tip = QStringLiteral("hj\u00e4lp")},
      {.Id = CommandId::Start,
       .Help = QStringLiteral("Rita bilden, eller avbryt ritningen medan den p\u00e5g\u00e5r"),
       .Keys = {Keys(Qt::Key_F5)},
       .Run = [](const CommandTargets &t) { t.Form.cmdStartClick(); }},
      {.Id = CommandId::Cancel,
       .Help = QStringLiteral("Avbryt ritningen; inget n\u00e4r ingen ritning p\u00e5g\u00e5r"),
       .Keys = {Keys(Qt::Key_Escape)},
       .Run =
           [](const CommandTargets &t) {
             // The same handler starts a render when idle, so without this test Escape would start
             // one.
             if (t.Form.StartReadsCancel()) t.Form.cmdStartClick();
           }},
      {.Id = CommandId::Exit,
       .Help = QStringLiteral("Avsluta programmet; inte medan en bild ritas"),
       .Keys = {Keys(Qt::CTRL | Qt::Key_Q)},
       .Run = [](const CommandTargets &t) { t.Form.cmdExitClick(); }},
      {.Id = CommandId::ZoomBand,
       .Help = QStringLiteral(
           "Zooma in: dra en rektangel \u00f6ver en ritad bild; den ritas n\u00e4r knappen sl\u00e4pps"),
       .Mouse = QStringLiteral("V\u00e4nster musknapp"),
       .Input = MouseInput::Left,
       .Tip = QStringLiteral("Dra med v\u00e4nster knapp: zooma"),
       .Track = TrackBand},
      {.Id = CommandId::ZoomWheel,
       .Help =
           QStringLiteral("Zooma in (hjulet fram\u00e5t) eller ut (bak\u00e5t) kring pekaren, dubbelt eller "
                          "h\u00e4lften s\u00e5 stort per steg"),
       .Mouse = QStringLiteral("Mushjulet"),
       .Input = MouseInput::Wheel,
       .Tip = QStringLiteral("Hjul: zooma in/ut"),
       .Track = TrackWheel},
      {.Id = CommandId::ZoomIn,
       .Help = QStringLiteral("Zooma in kring bildens mitt, dubbelt s\u00e5 stort"),
       .Keys = {Keys(Qt::CTRL | Qt::Key_Plus), Keys(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus),
                Keys(Qt::CTRL | Qt::Key_Equal)},
       .AutoRepeat = true,
       .Run = [](const CommandTargets &t) { t.Zoom.Key(true); }},
      {.Id = CommandId::ZoomOut,
       .Help = QStringLiteral("Zooma ut kring bildens mitt, h\u00e4lften s\u00e5 stort"),
       .Keys = {Keys(Qt::CTRL | Qt::Key_Minus),
                Keys(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Minus)},
       .AutoRepeat = true,
       .Run = [](const CommandTargets &t) { t.Zoom.Key(false); }},
      {.Id = CommandId::Model,
       .Help = QStringLiteral("V\u00e4xla mellan enkel precision och djup zoom: f\u00e4ltens vy ritas "
                              "i den valda modellen"),
       .Keys = {Keys(Qt::CTRL | Qt::Key_D)},
       .Run = [](const CommandTargets &t) { t.Form.SwitchModel(); }},
      {.Id = CommandId::Reset,
       .Help = QStringLiteral("Tillbaka till startsk\u00e4rmen och standardvyn"),
       .Mouse = QStringLiteral("H\u00f6ger musknapp"),
       .Run = [](const CommandTargets &t) { t.Form.ResetClick(); },
       .Input = MouseInput::Right,
       .Tip = QStringLiteral("H\u00f6ger knapp: startvyn")},
      {.Id = CommandId::Back,
       .Help = QStringLiteral("F\u00f6reg\u00e5ende vy"),
       .Keys = {Keys(Qt::ALT | Qt::Key_Left), Keys(Qt::CTRL | Qt::Key_Z)},
       .Mouse = QStringLiteral("Musens bak\u00e5tknapp"),
       .Run = [](const CommandTargets &t) { t.Keeper.Back(); },
       .Input = MouseInput::Back},
      {.Id = CommandId::Forward,
       .Help = QStringLiteral("N\u00e4sta vy"),
       .Keys = {Keys(Qt::ALT | Qt::Key_Right), Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
       .Mouse = QStringLiteral("Musens fram\u00e5tknapp"),
       .Run = [](const CommandTargets &t) { t.Keeper.Forward(); },
       .Input = MouseInput::Forward},
      {.Id = CommandId::Save,
       .Help = QStringLiteral("Spara den f\u00e4rdiga bilden som PNG med sin vy"),
       .Keys = {Keys(Qt::CTRL | Qt::Key_S)},
       .Run = [](const CommandTargets &t) { t.Keeper.SavePicture(); }},
      {.Id = CommandId::Copy,
       .Help = QStringLiteral("Kopiera den f\u00e4rdiga bilden"),
       .Keys = {Keys(Qt::CTRL | Qt::Key_C)},
       .Run = [](const CommandTargets &t) { t.Keeper.CopyPicture(); }},
      {.Id = CommandId::Open,
       .Help = QStringLiteral("\u00d6ppna en sparad PNG-bild och rita dess vy"),
       .Keys = {Keys(Qt::CTRL | Qt::Key_O)},
       .Run = [](const CommandTargets &t) { t.Keeper.OpenPicture(); }},
  };
}

Qt::MouseButton ButtonOf(MouseInput input) {
  switch (input) {
  case MouseInput::Left: return Qt::LeftButton;
  case MouseInput::Right: return Qt::RightButton;
  case MouseInput::Back: return Qt::BackButton;
  case MouseInput::Forward: return Qt::ForwardButton;
  case MouseInput::None:
  case MouseInput::Wheel: break;
  }
  // Rows without a button of their own end here; a press or release of a real button never equals
  // NoButton.
  return Qt::NoButton;
}

// The mouse's back and forward buttons act over any control of the window, not only the picture.
bool AnyControl(MouseInput input) { return input == MouseInput::Back || input == MouseInput::Forward; }

} // namespace

// Built at the first call and unchanged until the program ends, so references to its rows, as
// Command returns them, stay valid.
const std::vector<WindowCommand> &WindowCommands() {
  static const std::vector<WindowCommand> commands = MakeCommands();
  return commands;
}

const WindowCommand &Command(CommandId id) {
  for (const WindowCommand &command : WindowCommands())
    if (command.Id == id) return command;
  // Reached when an id is added to CommandId without a row in MakeCommands.
  throw std::logic_error("a command missing from the table");
}

namespace {

// A key in the names of the installed catalogues: Qt translates its key and
// modifier names in the context "QShortcut", and ours gives them as Swedish
// keyboards name them ("Alt+Vänsterpil"). A key that types a character
// Qt writes as the character, and "Ctrl++" reads badly: plus and minus are
// named, in the same context.
QString KeyName(const QKeySequence &key) {
  // Looks only at the first combination of the sequence, which is enough while each entry in the
  // table is a single one.
  QString text = key.toString(QKeySequence::NativeText);
  const char *name = nullptr;
  // The macro only marks the word for the catalogues; the translation happens below at each call,
  // so it follows the catalogues installed by then.
  if (key[0].key() == Qt::Key_Plus) name = QT_TRANSLATE_NOOP("QShortcut", "Plus");
  if (key[0].key() == Qt::Key_Minus) name = QT_TRANSLATE_NOOP("QShortcut", "Minus");
  if (name == nullptr) return text;
  // Takes off the sign that ends the text: "Ctrl++" becomes "Ctrl+", and with the name
  // "Ctrl+Plus". The modifiers before it keep the names Qt gave them.
  text.chop(1);
  return text + QCoreApplication::translate("QShortcut", name);
}

} // namespace

// Empty for a row without keys, so callers that join it with other text test Keys first or know
// that the row has some.
QString KeyText(CommandId id) {
  QStringList keys;
  for (const QKeySequence &key : Command(id).Keys)
    keys << KeyName(key);
  return keys.join(QStringLiteral(", "));
}

std::vector<HelpLine> HelpLines() {
  std::vector<HelpLine> lines;
  for (const WindowCommand &command : WindowCommands()) {
    QStringList how;
    // Empty parts are left out so that no stray comma appears: Back gives its two keys and then
    // its mouse action, ZoomBand the mouse action alone.
    if (!command.Keys.isEmpty()) how << KeyText(command.Id);
    if (!command.Mouse.isEmpty()) how << command.Mouse;
    lines.push_back({how.join(QStringLiteral(", ")), command.Help});
  }
  return lines;
}

QString HelpText() {
  QStringList text;
  for (const HelpLine &line : HelpLines())
    text << line.How + QStringLiteral(": ") + line.What;
  return text.join(QLatin1Char('\n'));
}

QString PictureToolTip() {
  // The mouse actions on the picture, then the keys that lead further, by their keys ("F1: hjälp").
  QStringList tips;
  // Two passes, because the help's row stands first in the table but its key belongs last in the
  // tooltip: the drag, the wheel and the right button come first, then "F1: hjälp". Back and
  // Forward have no Tip and are left out.
  for (const WindowCommand &command : WindowCommands())
    if (!command.Tip.isEmpty() && command.Input != MouseInput::None) tips << command.Tip;
  for (const WindowCommand &command : WindowCommands())
    if (!command.Tip.isEmpty() && command.Input == MouseInput::None)
      tips << KeyText(command.Id) + QStringLiteral(": ") + command.Tip;
  return tips.join(QStringLiteral(" \u00b7 "));
}

// ---------------------------------------------------------------- the window's actions

WindowActions::WindowActions(QWidget &window, const CommandTargets &targets)
    : window_(window), targets_(targets) {
  for (const WindowCommand &command : WindowCommands()) {
    // ZoomBand and ZoomWheel have no Run and so no entry in actions_; asking Action for them
    // throws.
    if (command.Run == nullptr) continue;
    // The window is the parent and deletes the action; actions_ only points to it.
    auto *action = new QAction(command.Help, &window);
    action->setShortcuts(command.Keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // Set for every row, since a QAction repeats by default.
    action->setAutoRepeat(command.AutoRepeat);
    action->setWhatsThis(command.Help);
    // An exception must not pass through Qt's signal delivery, so the handler runs inside Guarded.
    // With `this` as context the connection ends with this object, whose targets_ the lambda
    // reads.
    connect(action, &QAction::triggered, this,
            [this, run = command.Run] { platform::Guarded([&] { run(targets_); }); });
    // The shortcuts work only once the action belongs to a widget; being a child of the window is
    // not enough.
    window.addAction(action);
    actions_[command.Id] = action;
  }
  // The mouse's back and forward buttons, over any control of the window.
  qApp->installEventFilter(this);
}

// Never returns null: a row without a handler throws instead, so callers use the result directly.
QAction *WindowActions::Action(CommandId id) const {
  const auto found = actions_.find(id);
  if (found == actions_.end()) throw std::logic_error("a command without an action");
  return found->second;
}

// A click runs clicked, trigger and then the row's Run. The button must not be connected to the
// same handler as well, or a click would run it twice, and Run must not call the button's click(),
// which would lead back here without end.
void WindowActions::Attach(CommandId id, QPushButton *button) {
  QAction *action = Action(id);
  connect(button, &QPushButton::clicked, action, &QAction::trigger);
  // Takes over the state the button has now; eventFilter only sees the changes after this.
  action->setEnabled(button->isEnabled());
  // Its changes of state reach eventFilter, which sees every event of the application.
  buttons_[button] = action;
}

void WindowActions::PictureInput(const PictureMouse &event) {
  for (const WindowCommand &command : WindowCommands()) {
    // Back and Forward are left to eventFilter, which handles them over the picture as well.
    if (command.Input == MouseInput::None || AnyControl(command.Input)) continue;
    const Qt::MouseButton button = ButtonOf(command.Input);
    bool takes = false;
    switch (event.What) {
    case PictureMouse::Press:
    case PictureMouse::Release: takes = event.Button == button; break;
    // A move is matched by the buttons held: with the left one down it reaches ZoomBand. Reset has
    // no Track, so a move with the right button held does nothing.
    case PictureMouse::Move: takes = command.Track != nullptr && event.Buttons.testFlag(button); break;
    case PictureMouse::Turn: takes = command.Input == MouseInput::Wheel; break;
    }
    if (!takes) continue;
    // A tracking handler gets press, moves and release alike, past the action and its enabled
    // state. A row without one acts on the press alone: a right press triggers Reset, and its
    // release matches but does nothing.
    if (command.Track != nullptr)
      platform::Guarded([&] { command.Track(targets_, event); });
    else if (event.What == PictureMouse::Press)
      Action(command.Id)->trigger();
  }
}

bool WindowActions::eventFilter(QObject *watched, QEvent *event) {
  // A button's action is enabled while the button is.
  if (event->type() == QEvent::EnabledChange) {
    // The keys of buttons_ are all push buttons put in by Attach, which makes the cast valid. The
    // event goes on afterwards, so the button still handles its own change.
    const auto found = buttons_.find(watched);
    if (found != buttons_.end()) found->second->setEnabled(static_cast<QWidget *>(watched)->isEnabled());
  }
  // Qt sends the second of two quick presses as a double click, so without that type every other
  // fast step back would be lost. The widget test makes the cast valid and passes over the QWindow
  // that gets the press before its widget does; the window test leaves other windows, such as
  // dialogs, alone.
  if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
      watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == &window_) {
    const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
    for (const WindowCommand &command : WindowCommands())
      if (AnyControl(command.Input) && ButtonOf(command.Input) == button) {
        Action(command.Id)->trigger();
        // The press ends here even when the action is disabled. Passed on, it could go from an
        // ignoring control to its parent and come through this filter again, for a second step.
        return true;
      }
  }
  return QObject::eventFilter(watched, event);
}

} // namespace vortelia

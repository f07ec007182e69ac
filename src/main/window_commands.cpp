#include "main/window_commands.h"

#include <QPushButton>
#include <QShortcut>

#include "main/frm_main.h"
#include "main/help_window.h"
#include "main/view_keeper.h"
#include "main/window_texts.h"
#include "platform/exception_display.h"

namespace vortelia {

namespace {

QKeySequence Keys(QKeyCombination combination) { return QKeySequence(combination); }

// The keys that press a button run its own handler exactly as a click does,
// with every rule of that handler (the caption as the render state, a start
// refused inside a render, a late stop dropped); click() does nothing on a
// disabled button, as a mouse click would.
std::vector<WindowCommand> MakeCommands() {
  return {
      {CommandId::Help,
       QStringLiteral("Visa hj\u00e4lpen: alla tangenter och mus\u00e5tg\u00e4rder"),
       {Keys(Qt::Key_F1)},
       {},
       false,
       [](const CommandTargets &t) { ShowHelpWindow(t.Form); }},
      {CommandId::Start,
       QStringLiteral("Rita bilden, eller avbryt ritningen medan den p\u00e5g\u00e5r"),
       {Keys(Qt::Key_F5)},
       {},
       false,
       [](const CommandTargets &t) { t.Form.cmdStart->click(); }},
      {CommandId::Cancel,
       QStringLiteral("Avbryt ritningen; inget n\u00e4r ingen ritning p\u00e5g\u00e5r"),
       {Keys(Qt::Key_Escape)},
       {},
       false,
       [](const CommandTargets &t) {
         if (t.Form.cmdStart->text() == texts::CaptionCancel) t.Form.cmdStart->click();
       }},
      {CommandId::Exit,
       QStringLiteral("Avsluta programmet; inte medan en bild ritas"),
       {Keys(Qt::CTRL | Qt::Key_Q)},
       {},
       false,
       [](const CommandTargets &t) { t.Form.cmdExit->click(); }},
      {CommandId::ZoomBand,
       QStringLiteral(
           "Zooma in: dra en rektangel \u00f6ver en ritad bild; den ritas n\u00e4r knappen sl\u00e4pps"),
       {},
       QStringLiteral("V\u00e4nster musknapp"),
       false,
       nullptr},
      {CommandId::ZoomWheel,
       QStringLiteral("Zooma in (hjulet fram\u00e5t) eller ut (bak\u00e5t) kring pekaren, dubbelt eller "
                      "h\u00e4lften s\u00e5 stort per steg"),
       {},
       QStringLiteral("Mushjulet"),
       false,
       nullptr},
      {CommandId::ZoomIn,
       QStringLiteral("Zooma in kring bildens mitt, dubbelt s\u00e5 stort"),
       {Keys(Qt::CTRL | Qt::Key_Plus), Keys(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus),
        Keys(Qt::CTRL | Qt::Key_Equal)},
       {},
       true,
       [](const CommandTargets &t) { t.Form.ZoomKeyPress(true, t.Keeper.KeyTime()); }},
      {CommandId::ZoomOut,
       QStringLiteral("Zooma ut kring bildens mitt, h\u00e4lften s\u00e5 stort"),
       {Keys(Qt::CTRL | Qt::Key_Minus), Keys(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Minus)},
       {},
       true,
       [](const CommandTargets &t) { t.Form.ZoomKeyPress(false, t.Keeper.KeyTime()); }},
      {CommandId::Reset,
       QStringLiteral("Tillbaka till startsk\u00e4rmen och standardvyn"),
       {},
       QStringLiteral("H\u00f6ger musknapp"),
       false,
       nullptr},
      {CommandId::Back,
       QStringLiteral("F\u00f6reg\u00e5ende vy"),
       {Keys(Qt::ALT | Qt::Key_Left), Keys(Qt::CTRL | Qt::Key_Z)},
       QStringLiteral("Musens bak\u00e5tknapp"),
       false,
       [](const CommandTargets &t) { t.Keeper.Back(); }},
      {CommandId::Forward,
       QStringLiteral("N\u00e4sta vy"),
       {Keys(Qt::ALT | Qt::Key_Right), Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
       QStringLiteral("Musens fram\u00e5tknapp"),
       false,
       [](const CommandTargets &t) { t.Keeper.Forward(); }},
      {CommandId::Save,
       QStringLiteral("Spara den f\u00e4rdiga bilden som PNG med sin vy"),
       {Keys(Qt::CTRL | Qt::Key_S)},
       {},
       false,
       [](const CommandTargets &t) { t.Keeper.SavePicture(); }},
      {CommandId::Copy,
       QStringLiteral("Kopiera den f\u00e4rdiga bilden"),
       {Keys(Qt::CTRL | Qt::Key_C)},
       {},
       false,
       [](const CommandTargets &t) { t.Keeper.CopyPicture(); }},
      {CommandId::Open,
       QStringLiteral("\u00d6ppna en sparad PNG-bild och rita dess vy"),
       {Keys(Qt::CTRL | Qt::Key_O)},
       {},
       false,
       [](const CommandTargets &t) { t.Keeper.OpenPicture(); }},
  };
}

} // namespace

const std::vector<WindowCommand> &WindowCommands() {
  static const std::vector<WindowCommand> commands = MakeCommands();
  return commands;
}

const WindowCommand &Command(CommandId id) {
  for (const WindowCommand &command : WindowCommands())
    if (command.Id == id) return command;
  throw std::logic_error("a command missing from the table");
}

QString KeyText(CommandId id) {
  QStringList keys;
  for (const QKeySequence &key : Command(id).Keys)
    keys << key.toString(QKeySequence::PortableText);
  return keys.join(QStringLiteral(", "));
}

std::vector<HelpLine> HelpLines() {
  std::vector<HelpLine> lines;
  for (const WindowCommand &command : WindowCommands()) {
    QStringList how;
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

void BindCommands(QWidget *window, const CommandTargets &targets) {
  for (const WindowCommand &command : WindowCommands()) {
    for (const QKeySequence &key : command.Keys) {
      auto *shortcut = new QShortcut(key, window);
      shortcut->setContext(Qt::WindowShortcut);
      shortcut->setAutoRepeat(command.AutoRepeat);
      QObject::connect(shortcut, &QShortcut::activated, window,
                       [targets, run = command.Run] { platform::Guarded([&] { run(targets); }); });
    }
  }
}

} // namespace vortelia

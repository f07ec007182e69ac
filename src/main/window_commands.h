#pragma once
// Every command of the main window, declared once: its keys, whether a held
// key repeats it, what it does and the handler that does it. Mouse actions
// are rows too, with their Swedish description and no key: the picture and
// the history handle them. The shortcuts, the buttons' accessible texts and
// the window's help are made from this table.
//
// A key held down acts once: a repeated key would start and stop renders by
// turns, or step through the history faster than it draws. Only the zoom keys
// repeat: a held Ctrl+Plus zooms on as a spun wheel does, each repeat taking
// the place of the render that has not finished.

#include <QKeySequence>
#include <QList>
#include <QString>

#include <vector>

class QWidget;

namespace vortelia {

class TfrmMain;
class ViewKeeper;

// What the handlers act on.
struct CommandTargets {
  TfrmMain &Form;
  ViewKeeper &Keeper;
};

enum class CommandId {
  Start,
  Cancel,
  Exit,
  Back,
  Forward,
  Save,
  Copy,
  Open,
  ZoomBand,
  Reset,
  ZoomWheel,
  ZoomIn,
  ZoomOut,
  Help,
};

struct WindowCommand {
  CommandId Id;
  // What it does, in Swedish, as the help lists it.
  QString Help;
  // Its keys; none for a mouse action.
  QList<QKeySequence> Keys;
  // The mouse action that does it too, in Swedish; empty when there is none.
  QString Mouse;
  bool AutoRepeat = false;
  // Runs the command; none for a mouse action, which the picture handles.
  void (*Run)(const CommandTargets &) = nullptr;
};

// The commands in the order the help lists them.
const std::vector<WindowCommand> &WindowCommands();
const WindowCommand &Command(CommandId id);

// The keys of a command as the help and the descriptions write them ("Alt+Left, Ctrl+Z").
QString KeyText(CommandId id);

// One row of the table as the help lists it: how to reach the command (its
// keys, then its mouse action) and what it does.
struct HelpLine {
  QString How;
  QString What;
};
std::vector<HelpLine> HelpLines();
// The same rows as plain text, one a line ("F5: Rita bilden, ..."), for
// assistive technology.
QString HelpText();

// Binds every key of the table to `window`, its commands acting on `targets`.
void BindCommands(QWidget *window, const CommandTargets &targets);

} // namespace vortelia

#pragma once
// Every command of the main window, declared once: its keys, whether a held
// key repeats it, its mouse action, what it does and the handler that does
// it. The window's actions (one QAction a row that a key, a button or a
// mouse button triggers), the dispatch of the picture's mouse input, the
// buttons' accessible texts, the picture's tooltip and the window's help are
// made from this table.
//
// A key held down acts once: a repeated key would start and stop renders by
// turns, or step through the history faster than it draws. Only the zoom keys
// repeat: a held Ctrl+Plus zooms on as a spun wheel does, each repeat taking
// the place of the render that has not finished.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class QAction;
class QPushButton;
class QWidget;

namespace vortelia {

class TfrmMain;
class ViewKeeper;
class WheelZoom;

// What the handlers act on.
struct CommandTargets {
  TfrmMain &Form;
  ViewKeeper &Keeper;
  WheelZoom &Zoom;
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
  Model,
  Help,
};

// The mouse input of a command: a button pressed on the picture (left, right),
// the wheel over the picture, or a button pressed anywhere in the window (the
// mouse's back and forward buttons).
enum class MouseInput { None, Left, Right, Wheel, Back, Forward };

// The picture's mouse input as a row's tracking handler gets it: the press,
// the moves and the release of its button, or a turn of the wheel. Positions
// are picture pixels.
struct PictureMouse {
  enum Kind { Press, Move, Release, Turn } What;
  Qt::MouseButton Button = Qt::NoButton;
  Qt::MouseButtons Buttons;
  int X = 0;
  int Y = 0;
  QPoint Angle;           // of a turn, in eighths of a degree
  std::uint64_t Time = 0; // of a turn, in milliseconds
};

struct WindowCommand {
  CommandId Id;
  // What it does, in Swedish, as the help lists it.
  QString Help{};
  // Its keys; none for a mouse action.
  QList<QKeySequence> Keys{};
  // The mouse action that does it too, in Swedish; empty when there is none.
  QString Mouse{};
  bool AutoRepeat = false;
  // The handler of its keys and clicks: its action runs it.
  void (*Run)(const CommandTargets &) = nullptr;
  // The mouse input that does it, and what the picture's tooltip says of it
  // (empty: nothing); of a row without mouse input the tooltip names its keys first.
  MouseInput Input = MouseInput::None;
  QString Tip{};
  // The handler of a drag or a turn on the picture; a click runs `Run`.
  void (*Track)(const CommandTargets &, const PictureMouse &) = nullptr;
};

// The commands in the order the help lists them.
const std::vector<WindowCommand> &WindowCommands();
const WindowCommand &Command(CommandId id);

// The keys of a command as the help and the descriptions write them, in the
// key names of the installed catalogues ("Alt+Vänsterpil, Ctrl+Z"; untranslated "Alt+Left").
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
// The picture's tooltip while a band can be drawn on it: the mouse actions on
// the picture, then the help's key.
QString PictureToolTip();

// The table bound to a window: a QAction for every row with a handler, with
// its text, keys, repeat rule and help, added to the window; the mouse's back
// and forward buttons over any of its controls; the picture's mouse input
// dispatched to the rows of its button or the wheel.
class WindowActions : public QObject {
public:
  WindowActions(QWidget &window, const CommandTargets &targets);

  QAction *Action(CommandId id) const;
  // The button's clicks trigger the row's action, which is enabled while the button is.
  void Attach(CommandId id, QPushButton *button);
  // A mouse event over the picture: to the row of its button (of a move: the
  // row of a held button that tracks) or of the wheel.
  void PictureInput(const PictureMouse &event);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QWidget &window_;
  CommandTargets targets_;
  std::map<CommandId, QAction *> actions_;
  std::map<QObject *, QAction *> buttons_;
};

} // namespace vortelia

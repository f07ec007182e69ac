#pragma once
// The main window's keys. Each one presses a button of the window, so that
// the button's own handler runs exactly as for a click, with every rule of
// that handler (the caption as the render state, a start refused inside a
// render, a late stop dropped):
//
//   F5      "Starta": starts a render, or asks the running one to stop
//   Escape  "Avbryt": only while the button reads "Avbryt"; nothing when idle
//   Ctrl+Q  "Avsluta": refused during a render, as the disabled button is

class QPushButton;
class QWidget;

namespace vortelia {

void BindWindowKeys(QWidget *window, QPushButton *start, QPushButton *exit);

} // namespace vortelia

/*
 * Stacks the controls downwards: the bevel gets the height that the status bar, two field heights
 * and a fixed margin leave, and the buttons and the panel take their tops from it.
 */
#include "main/window_layout.h"

namespace vortelia {

WindowLayout ComputeLayout(QSize clientSize, const LayoutFixed &fixed) {
  const int CW = clientSize.width();
  const int CH = clientSize.height();
  WindowLayout layout;

  const int bevelWidth = CW - 2;
  const int bevelHeight = CH - fixed.StatusBarHeight - 2 * fixed.EditHeight - 42;
  layout.Bevel = QRect(fixed.BevelTopLeft, QSize(bevelWidth, bevelHeight));
  layout.Picture = QRect(fixed.PictureTopLeft, QSize(bevelWidth - 2, bevelHeight - 2));

  const int buttonTop = fixed.BevelTopLeft.y() + bevelHeight + 4;
  // Whole pixels: a width of 302 gives buttons of 302 / 3 - 3 = 97, placed 100 apart.
  const int buttonWidth = CW / 3 - 3;
  const int aboutLeft = fixed.StartLeft + buttonWidth + 3;
  layout.Start = QRect(fixed.StartLeft, buttonTop, buttonWidth, fixed.ButtonHeight);
  layout.About = QRect(aboutLeft, buttonTop, buttonWidth, fixed.ButtonHeight);
  layout.Exit = QRect(aboutLeft + buttonWidth + 3, buttonTop, buttonWidth, fixed.ButtonHeight);
  layout.Panel = QPoint(fixed.PanelLeft, buttonTop + fixed.ButtonHeight);
  return layout;
}

} // namespace vortelia

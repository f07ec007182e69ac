#pragma once
// The arithmetic of the window's layout, apart from the widgets: where the
// bevel, the picture, the three buttons and the panel of fields go for a
// client size. The controls keep the positions the form gives them on the
// axis that the layout does not change.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace vortelia {

// What the layout reads from the form besides the client size.
struct LayoutFixed {
  int StatusBarHeight;
  int EditHeight; // the height of a bound field
  int ButtonHeight;
  QPoint BevelTopLeft;
  QPoint PictureTopLeft;
  int StartLeft;
  int PanelLeft;
};

struct WindowLayout {
  QRect Bevel;
  QRect Picture;
  QRect Start;
  QRect About;
  QRect Exit;
  QPoint Panel;
};

// The bevel fills the width less one pixel each side and the height above the
// buttons and the fields; the picture lies one pixel inside it; the buttons
// share the width in thirds under the bevel; the panel of fields follows them.
WindowLayout ComputeLayout(QSize clientSize, const LayoutFixed &fixed);

} // namespace vortelia

#include "main/pixel_fonts.h"

#include <QWidget>

#include <cmath>

namespace vortelia {

namespace {

void ToPixels(QWidget *widget) {
  QFont font = widget->font();
  if (font.pointSizeF() > 0) {
    font.setPixelSize(static_cast<int>(std::lround(font.pointSizeF() * 96.0 / 72.0)));
    widget->setFont(font);
  }
}

} // namespace

void UsePixelFonts(QWidget *root) {
  // The root first, so that children without a font of their own inherit its pixel size.
  ToPixels(root);
  for (QWidget *child : root->findChildren<QWidget *>())
    if (child->testAttribute(Qt::WA_SetFont)) ToPixels(child);
}

} // namespace vortelia

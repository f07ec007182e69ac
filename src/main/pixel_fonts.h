#pragma once
// Fonts are stored in points at 96 dots per inch; the window turns them into
// pixel sizes so that it looks the same whatever the screen's resolution.

class QWidget;

namespace vortelia {

void UsePixelFonts(QWidget *root);

} // namespace vortelia

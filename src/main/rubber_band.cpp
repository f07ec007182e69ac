/*
 * Switches the canvas to an inverting pen when a band starts, moves the band by paired draws, and
 * restores the copying pen when it ends.
 */
#include "main/rubber_band.h"

#include "platform/picture_box.h"

namespace vortelia {

void RubberBand::Start(std::int32_t x, std::int32_t y) {
  x1_ = x;
  y1_ = y;
  x2_ = x;
  y2_ = y;
  platform::CanvasState &canvas = picture_.Canvas();
  canvas.Mode = platform::PenMode::Xor;
  canvas.PenColor = Qt::white;
  canvas.Brush = platform::BrushStyle::Clear;
  shown_ = true;
}

void RubberBand::Drag(std::int32_t x, std::int32_t y) {
  // Erases with the corners last drawn, so it must run before they change.
  picture_.Rectangle(x1_, y1_, x2_, y2_);
  x2_ = x;
  y2_ = y;
  picture_.Rectangle(x1_, y1_, x2_, y2_);
}

void RubberBand::End(std::int32_t x, std::int32_t y) {
  x2_ = x;
  y2_ = y;
  shown_ = false;
  picture_.Canvas().Mode = platform::PenMode::Copy;
}

void RubberBand::DrawAgain() {
  if (shown_) picture_.Rectangle(x1_, y1_, x2_, y2_);
}

} // namespace vortelia

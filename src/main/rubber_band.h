#pragma once
// The rubber band dragged on the picture with the left button: its corners in
// picture pixels, drawn by inverting the picture's pixels so that drawing it
// again takes it away; and whether the left button is held on the picture at
// all (a notch waits for its release).

#include <cstdint>

namespace vortelia {

namespace platform {
class PictureBox;
}

class RubberBand {
public:
  explicit RubberBand(platform::PictureBox &picture) : picture_(picture) {}

  // The left button went down (up) on the picture.
  void Hold(bool held) { held_ = held; }
  bool Held() const { return held_; }

  // A band starts at (x, y): the pen inverts from now on.
  void Start(std::int32_t x, std::int32_t y);
  // The far corner follows the pointer: the band is undrawn where it was and drawn where it is.
  void Drag(std::int32_t x, std::int32_t y);
  // The far corner ends at (x, y): the band is no longer shown, and the pen copies again.
  void End(std::int32_t x, std::int32_t y);
  // Draws the band again on a new picture shown under it, while it is shown,
  // so that it can be undrawn.
  void DrawAgain();
  // The picture under the band was replaced without it: it is no longer shown.
  void Forget() { shown_ = false; }

  // The corners, as the band's zoom takes them.
  std::int32_t X1() const { return x1_; }
  std::int32_t Y1() const { return y1_; }
  std::int32_t X2() const { return x2_; }
  std::int32_t Y2() const { return y2_; }

private:
  platform::PictureBox &picture_;
  std::int32_t x1_ = 0;
  std::int32_t y1_ = 0;
  std::int32_t x2_ = 0;
  std::int32_t y2_ = 0;
  bool shown_ = false;
  bool held_ = false;
};

} // namespace vortelia

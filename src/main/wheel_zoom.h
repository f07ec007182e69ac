#pragma once
// The wheel over the picture and the zoom keys: each notch halves the view
// (in) or doubles it (out) about a picture pixel, the pointer's or the
// picture's centre. A notch puts its view into the model, the fields and the
// history at once and makes a preview of it from the picture; its render
// starts from that preview, at once when idle, or after the row of the
// running render. It watches the window's input for what ends a spin of the
// wheel (wheel_spin.h): a key or a button, or the wheel over another control.

#include <QObject>
#include <QPoint>

#include <cstdint>

#include "main/wheel_spin.h"

namespace vortelia {

namespace platform {
class PictureBox;
}

class RenderRun;
class RubberBand;
class TfrmMain;
class ViewKeeper;

class WheelZoom : public QObject {
public:
  WheelZoom(TfrmMain &form, RenderRun &run, const RubberBand &band, ViewKeeper &keeper,
            platform::PictureBox &picture);

  // Starts watching the window's input. The commands' filter takes the
  // mouse's back and forward buttons; started after it, this one sees them
  // first, and they end a spin as every button does.
  void WatchInput();

  // The wheel over the picture: every 120 eighths of a degree turned one way
  // are a notch, in (y > 0) or out, at the pointer; `time` is the event's.
  void Turn(QPoint angle, Qt::MouseButtons buttons, int x, int y, std::uint64_t time);
  // Ctrl+Plus (in) and Ctrl+Minus (out): a notch at the picture's centre, at the key's time.
  void Key(bool in);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // Zooms in or out about picture pixel (x, y), clamped to the render shown or
  // running, when a band could start and no stop request is pending: the view
  // goes into the model, the fields and the history, and a preview is made.
  // False when it did nothing.
  bool Notch(bool in, int x, int y, std::uint64_t time, bool leftHeld);
  // Draws the view of the notches so far, or has the running render stop for it.
  void DrawNotches();

  TfrmMain &form_;
  RenderRun &run_;
  const RubberBand &band_;
  ViewKeeper &keeper_;
  platform::PictureBox &picture_;
  WheelSpin spin_;
  // The time of the last key pressed in the window, in milliseconds.
  std::uint64_t keyTime_ = 0;
};

} // namespace vortelia

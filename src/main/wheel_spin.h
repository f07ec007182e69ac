#pragma once
// A spin of the wheel, in time alone: turns of the wheel add up to notches,
// and notches (of the wheel, or of a held zoom key) that follow each other
// within the pause, with no other input between, are one spin, which the
// history keeps as one step. Pure arithmetic on the events' times.

#include <cstdint>

namespace vortelia {

class WheelSpin {
public:
  // A notch of the wheel, in eighths of a degree.
  static constexpr std::int64_t NotchAngle = 120;
  // How long a part of a notch waits for the rest, and a notch for the next one of its spin.
  static constexpr std::uint64_t PauseMilliseconds = 500;

  // The wheel turned by `angle` eighths of a degree (> 0 forward) at `time`
  // ms: the whole notches it completes, > 0 forward. What is left of a notch
  // waits for the next turn the same way within the pause; a turn the other
  // way, a later one or one dated before it starts from nothing. A turn of 0
  // (sideways) does nothing.
  std::int64_t Turn(std::int64_t angle, std::uint64_t time) {
    if (angle == 0) return 0;
    if ((turn_ != 0 && (angle > 0) != (turn_ > 0)) || !WithinPause(turnTime_, time)) turn_ = 0;
    turn_ += angle;
    turnTime_ = time;
    const std::int64_t notches = turn_ / NotchAngle;
    turn_ -= notches * NotchAngle;
    return notches;
  }

  // A notch chose a view at `time` ms: true when it goes on the spin of the
  // notch before it, false when it starts a spin.
  bool Notch(std::uint64_t time) {
    const bool sameSpin = spinning_ && !interrupted_ && WithinPause(notchTime_, time);
    spinning_ = true;
    interrupted_ = false;
    notchTime_ = time;
    return sameSpin;
  }

  // A key or a button other than a notch's, or the wheel turned elsewhere:
  // the next notch starts a spin of its own.
  void Interrupt() { interrupted_ = true; }

private:
  static bool WithinPause(std::uint64_t last, std::uint64_t time) {
    return time >= last && time - last <= PauseMilliseconds;
  }

  std::int64_t turn_ = 0;       // the turn towards the next notch
  std::uint64_t turnTime_ = 0;  // the time of its last part
  bool spinning_ = false;       // a notch was chosen before
  bool interrupted_ = false;    // other input came since
  std::uint64_t notchTime_ = 0; // the time of the last notch
};

} // namespace vortelia

// The wheel's spin in time alone: which turns make notches, and which notches
// make one spin, each case a sequence of events with what each one answers.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "main/wheel_spin.h"
#include "support/case_name.h"

namespace vortelia::testing {
namespace {

// Feeds a WheelSpin a scripted list of turns, notches and interruptions and checks what it
// answers. Small helpers build the events, a named case groups them, and one parameterized test
// plays each case in order. A case gets a fresh WheelSpin that lives through all its events, so an
// answer can depend on the events before it.
struct Event {
  enum Kind { Turn, Notch, Interrupt } What;
  std::int64_t Angle; // of a turn
  std::uint64_t Time;
  // A turn's notches; a notch's 1 when it goes on the spin, 0 when it starts one.
  std::int64_t Expected;
};

struct SpinCase {
  std::string Name;
  std::vector<Event> Events;
};

void PrintTo(const SpinCase &c, std::ostream *out) { PrintName(c, out) << c.Events.size() << " events"; }

Event TurnBy(std::int64_t angle, std::uint64_t time, std::int64_t notches) {
  return {Event::Turn, angle, time, notches};
}
Event NotchAt(std::uint64_t time, bool sameSpin) { return {Event::Notch, 0, time, sameSpin ? 1 : 0}; }
// There is no answer to check here: the effect of Interrupt shows only in the events that follow
// it.
Event Other() { return {Event::Interrupt, 0, 0, 0}; }

class Spin : public ::testing::TestWithParam<SpinCase> {};

TEST_P(Spin, AnswersEachEventAsItsCaseSays) {
  WheelSpin spin;
  int index = 0;
  for (const Event &event : GetParam().Events) {
    // A failed expectation does not end the loop, so the trace tells which event failed, counted
    // from 0.
    SCOPED_TRACE("event " + std::to_string(index++));
    switch (event.What) {
    case Event::Turn: EXPECT_EQ(spin.Turn(event.Angle, event.Time), event.Expected); break;
    case Event::Notch: EXPECT_EQ(spin.Notch(event.Time) ? 1 : 0, event.Expected); break;
    case Event::Interrupt: spin.Interrupt(); break;
    }
  }
}

// Angles add up to notches of 120 and the rest stays: 180 gives 1 and leaves 60, 60 more gives 1,
// then -250 gives -2. A gap of 500 still joins two halves, 501 does not.
INSTANTIATE_TEST_SUITE_P(
    Turns, Spin,
    ::testing::Values(
        SpinCase{"WholeNotch", {TurnBy(120, 1000, 1), TurnBy(-120, 1001, -1)}},
        SpinCase{"HalvesWithinThePause", {TurnBy(60, 1000, 0), TurnBy(60, 1500, 1)}},
        SpinCase{"HalvesApartStartAgain", {TurnBy(60, 1000, 0), TurnBy(60, 1501, 0), TurnBy(60, 1600, 1)}},
        SpinCase{"TheOtherWayStartsAgain",
                 {TurnBy(60, 1000, 0), TurnBy(-60, 1100, 0), TurnBy(-60, 1200, -1)}},
        SpinCase{"ATimeBeforeStartsAgain", {TurnBy(60, 1000, 0), TurnBy(60, 999, 0), TurnBy(60, 1000, 1)}},
        SpinCase{"TheRestCarries", {TurnBy(180, 1000, 1), TurnBy(60, 1200, 1), TurnBy(-250, 1300, -2)}},
        SpinCase{"ASidewaysTurnChangesNothing",
                 {TurnBy(60, 1000, 0), TurnBy(0, 9000, 0), TurnBy(60, 1100, 1)}},
        SpinCase{"OtherInputKeepsTheTurn", {TurnBy(60, 1000, 0), Other(), TurnBy(60, 1100, 1)}}),
    ByName());

// The pause is measured from the last notch, not the first: 1900 is 500 after 1400 and goes on,
// 2401 is 501 after 1900 and starts a new spin.
INSTANTIATE_TEST_SUITE_P(
    Notches, Spin,
    ::testing::Values(
        SpinCase{"TheFirstStartsASpin", {NotchAt(0, false), NotchAt(0, true)}},
        SpinCase{"WithinThePauseOfTheLast",
                 {NotchAt(1000, false), NotchAt(1400, true), NotchAt(1900, true), NotchAt(2401, false)}},
        SpinCase{"OtherInputBetween",
                 {NotchAt(1000, false), Other(), NotchAt(1100, false), NotchAt(1200, true)}},
        SpinCase{"ATimeBefore", {NotchAt(1000, false), NotchAt(900, false), NotchAt(950, true)}},
        SpinCase{"TurnsDoNotCount", {NotchAt(1000, false), TurnBy(60, 1400, 0), NotchAt(1500, true)}}),
    ByName());

} // namespace
} // namespace vortelia::testing

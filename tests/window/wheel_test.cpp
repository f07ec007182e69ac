// The wheel and the zoom keys on the real window: wheel events go through the
// platform's window to the control under the pointer, keys through the
// shortcuts. A notch draws exactly the picture of its band, the limits
// refuse, a spin during a render ends on its last view as one history step,
// and the render a notch starts shows its preview before its first row.

#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <vector>

#include "engine/pixel_mapping.h"
#include "keeper_fixture.h"
#include "numbers/number_formats.h"
#include "renderer_process.h"
#include "support/case_name.h"

Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString &text, bool autorep, ushort count);

namespace vortelia::testing {
namespace {

constexpr int Notch = 120;

// The view after a notch at pixel (px, py) of a W x H picture, as the band
// that does it: in, the band (px, py)-(px + W, py + H) on 2W x 2H; out, the
// band (-px, -py)-(2W - px, 2H - py) on W x H.
ViewBounds AfterNotch(const ViewBounds &bounds, bool in, int px, int py, int W, int H) {
  return in ? ZoomBounds(bounds, px, py, px + W, py + H, 2 * W, 2 * H)
            : ZoomBounds(bounds, -px, -py, 2 * W - px, 2 * H - py, W, H);
}

// The corners vortelia-render takes for the same notch, and its size.
QStringList RendererNotch(bool in, int px, int py, int W, int H) {
  if (in)
    return {"--size", QStringLiteral("%1x%2").arg(2 * W).arg(2 * H), "--zoom",
            QStringLiteral("%1,%2,%3,%4").arg(px).arg(py).arg(px + W).arg(py + H)};
  return {"--size", QStringLiteral("%1x%2").arg(W).arg(H), "--zoom",
          QStringLiteral("%1,%2,%3,%4").arg(-px).arg(-py).arg(2 * W - px).arg(2 * H - py)};
}

class Wheel : public KeeperTest {
protected:
  int W() const { return form->PaintBox1->PixelWidth(); }
  int H() const { return form->PaintBox1->PixelHeight(); }

  // The wheel turned over the picture at `at` (the picture's coordinates), by
  // `angle` eighths of a degree, at `time` ms, delivered at once.
  void Turn(QPointF at, QPoint angle, std::uint64_t time, Qt::KeyboardModifiers modifiers = {}) {
    const QPointF local = QPointF(form->PaintBox1->mapTo(form.get(), QPoint(0, 0))) + at;
    QWindowSystemInterface::handleWheelEvent(form->windowHandle(), static_cast<ulong>(time), local,
                                             form->mapToGlobal(local), QPoint(), angle, modifiers);
    QWindowSystemInterface::flushWindowSystemEvents();
  }
  void TurnIn(QPointF at, std::uint64_t time = 0) { Turn(at, {0, Notch}, time); }
  void TurnOut(QPointF at, std::uint64_t time = 0) { Turn(at, {0, -Notch}, time); }
  // A zoom key pressed at `time` ms, as the platform delivers it: a shortcut's candidate first.
  void ZoomKey(Qt::Key key, std::uint64_t time) {
    QWidget *target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : form.get();
    ASSERT_TRUE(qt_sendShortcutOverrideEvent(target, static_cast<ulong>(time), key, Qt::ControlModifier,
                                             QString(), false, 1));
  }

  QString Text(float bound) const { return QString::fromStdString(FormatBound(bound, form->Separator())); }
  QStringList FieldsOf(const ViewBounds &b) const {
    return {Text(b.Xmin), Text(b.Xmax), Text(b.Ymin), Text(b.Ymax)};
  }
  // How many steps back the history holds from the current view.
  int StepsBack() {
    int steps = 0;
    for (QStringList fields = Fields();; ++steps) {
      Back();
      if (Fields() == fields) return steps;
      fields = Fields();
    }
  }
};

// ---------------------------------------------------------------- one notch

enum class Action { WheelIn, WheelOut, CtrlPlus, CtrlEquals, KeypadPlus, CtrlMinus, KeypadMinus };

struct NotchCase {
  std::string Name;
  int Width, Height;
  Action Do;
  QPointF At; // the pointer over the picture, for the wheel
  int Px, Py; // the picture pixel the notch is about
};
void PrintTo(const NotchCase &c, std::ostream *out) {
  PrintName(c, out) << c.Width << "x" << c.Height << " at " << c.Px << "," << c.Py;
}

class OneNotch : public Wheel, public ::testing::WithParamInterface<NotchCase> {};

TEST_P(OneNotch, DrawsThePictureOfItsBandAndTheFieldsShowItsBounds) {
  const NotchCase &c = GetParam();
  SetPictureSize(c.Width, c.Height);
  Press();
  const bool in = c.Do == Action::WheelIn || c.Do == Action::CtrlPlus || c.Do == Action::CtrlEquals ||
                  c.Do == Action::KeypadPlus;
  const ViewBounds expected = AfterNotch(DefaultBounds, in, c.Px, c.Py, c.Width, c.Height);
  const auto pixels = form->PixelsComputed();
  switch (c.Do) {
  case Action::WheelIn: TurnIn(c.At); break;
  case Action::WheelOut: TurnOut(c.At); break;
  case Action::CtrlPlus: Key(Qt::Key_Plus, Qt::ControlModifier); break;
  case Action::CtrlEquals: Key(Qt::Key_Equal, Qt::ControlModifier); break;
  case Action::KeypadPlus: Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier); break;
  case Action::CtrlMinus: Key(Qt::Key_Minus, Qt::ControlModifier); break;
  case Action::KeypadMinus: Key(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier); break;
  }
  EXPECT_EQ(form->Bounds(), expected);
  EXPECT_EQ(Fields(), FieldsOf(expected));
  EXPECT_EQ(form->PixelsComputed() - pixels, static_cast<std::uint64_t>(c.Width * c.Height));
  EXPECT_EQ(Picture(), Reference(expected));
  EXPECT_TRUE(Status(1).startsWith("Uppritad")) << Status(1).toStdString();
  EXPECT_TRUE(form->IsZoomEnabled());
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

  // vortelia-render reaches the same bounds with the band's corners.
  const ProgramOutcome renderer =
      RunRenderer(RendererNotch(in, c.Px, c.Py, c.Width, c.Height) + QStringList{"--print-bounds"});
  ASSERT_FALSE(renderer.TimedOut);
  ASSERT_EQ(renderer.Status, 0) << renderer.Err;
  EXPECT_EQ(QString::fromStdString(renderer.Out).trimmed(), Fields().join(' ').replace(',', '.'));

  // One step back is the default view.
  Back();
  EXPECT_EQ(Fields(), FieldsOf(DefaultBounds));
}

// The pointer between pixels is at the pixel a press there would report.
INSTANTIATE_TEST_SUITE_P(
    Notches, OneNotch,
    ::testing::Values(NotchCase{"InAtTopLeft", 380, 239, Action::WheelIn, {0, 0}, 0, 0},
                      NotchCase{"OutAtTopLeft", 380, 239, Action::WheelOut, {0, 0}, 0, 0},
                      NotchCase{"InAtBottomRight", 380, 239, Action::WheelIn, {379.4, 238.4}, 379, 238},
                      NotchCase{"OutAtBottomRight", 380, 239, Action::WheelOut, {379.4, 238.4}, 379, 238},
                      NotchCase{"InInside", 380, 239, Action::WheelIn, {101, 57}, 101, 57},
                      NotchCase{"OutInside", 380, 239, Action::WheelOut, {101, 57}, 101, 57},
                      NotchCase{"OddInAtTopLeft", 211, 133, Action::WheelIn, {0, 0}, 0, 0},
                      NotchCase{"OddOutAtTopLeft", 211, 133, Action::WheelOut, {0, 0}, 0, 0},
                      NotchCase{"OddInAtBottomRight", 211, 133, Action::WheelIn, {210, 132}, 210, 132},
                      NotchCase{"OddOutAtBottomRight", 211, 133, Action::WheelOut, {210.45, 132.3}, 210, 132},
                      NotchCase{"OddInInside", 211, 133, Action::WheelIn, {150.2, 20.4}, 150, 20},
                      NotchCase{"OddOutInside", 211, 133, Action::WheelOut, {150, 20}, 150, 20},
                      NotchCase{"CtrlPlus", 380, 239, Action::CtrlPlus, {}, 190, 119},
                      NotchCase{"CtrlMinus", 380, 239, Action::CtrlMinus, {}, 190, 119},
                      NotchCase{"OddCtrlEquals", 211, 133, Action::CtrlEquals, {}, 105, 66},
                      NotchCase{"OddKeypadPlus", 211, 133, Action::KeypadPlus, {}, 105, 66},
                      NotchCase{"OddKeypadMinus", 211, 133, Action::KeypadMinus, {}, 105, 66}),
    ByName());

// ---------------------------------------------------------------- the limits

struct LimitCase {
  std::string Name;
  QStringList View; // Xmin, Xmax, Ymin, Ymax as typed
  bool In;
  bool CentreToo; // the zoom key, at the centre, is at the limit too
};
void PrintTo(const LimitCase &c, std::ostream *out) {
  PrintName(c, out) << c.View.join(' ').toStdString() << (c.In ? " in" : " out");
}

class AtTheLimit : public Wheel, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(AtTheLimit, ANotchDoesNothingAndSaysSo) {
  const LimitCase &c = GetParam();
  Press();
  for (int i = 0; i < 4; ++i)
    Type(QList<QLineEdit *>{form->txtXmin, form->txtXmax, form->txtYmin, form->txtYmax}[i], c.View[i]);
  Press();
  ASSERT_TRUE(Status(1).startsWith("Uppritad")) << "the view itself is drawn";
  const ViewBounds bounds = form->Bounds();
  const QStringList fields = Fields();
  const QImage picture = Picture();
  const auto pixels = form->PixelsComputed();

  const QString refusal = c.In ? QString::fromUtf8("Det g\u00e5r inte att zooma in l\u00e4ngre.")
                               : QString::fromUtf8("Det g\u00e5r inte att zooma ut l\u00e4ngre.");
  c.In ? TurnIn({0, 0}) : TurnOut({0, 0});
  EXPECT_EQ(Status(1), refusal);
  EXPECT_LE(form->StatusBar1->fontMetrics().horizontalAdvance(refusal),
            form->StatusBar1->PanelRect(1).width() - 2 * 3)
      << "the text fits its panel, inside its margins";
  EXPECT_EQ(form->PixelsComputed(), pixels) << "no render";
  EXPECT_EQ(form->Bounds(), bounds);
  EXPECT_EQ(Fields(), fields);
  EXPECT_EQ(Picture(), picture);
  if (c.CentreToo) {
    Key(c.In ? Qt::Key_Plus : Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(form->PixelsComputed(), pixels);
    EXPECT_EQ(Status(1), refusal);
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  Back();
  EXPECT_EQ(Fields(), FieldsOf(DefaultBounds)) << "no history step";
}

INSTANTIATE_TEST_SUITE_P(Limits, AtTheLimit,
                         ::testing::Values(
                             // A band without extent: the view is one point, in and out alike.
                             LimitCase{"OnePointIn", {"-0,5", "-0,5", "0,25", "0,25"}, true, true},
                             LimitCase{"OnePointOut", {"-0,5", "-0,5", "0,25", "0,25"}, false, true},
                             // One unit in the last place wide: halved about column 0, Xmax rounds
                             // (a tie, to even) to Xmin, and the axis would lose its extent.
                             // About the centre it keeps one unit: the key acts.
                             LimitCase{"LastPlaceIn", {"1", "1,00000011920929", "-1", "1"}, true, false},
                             // Doubled about column 0, Xmax would be 3E19, past 2^64.
                             LimitCase{"PastTwoToThe64Out", {"-1E19", "1E19", "-1", "1"}, false, true}),
                         ByName());

// On a picture of one pixel the bound past the last column is never computed,
// and may lie near the largest single: doubling it would overflow. Such a view
// is beyond 2^64 both ways.
TEST_F(Wheel, AViewBeyondTheLimitOnAOnePixelPictureIsRefusedWithoutAFault) {
  SetPictureSize(1, 1);
  Type(form->txtXmin, "0");
  Type(form->txtXmax, "3E38");
  Type(form->txtYmin, "0");
  Type(form->txtYmax, "-3E38");
  Press();
  ASSERT_TRUE(Status(1).startsWith("Uppritad"));
  const auto pixels = form->PixelsComputed();
  TurnOut({0, 0}, 1000);
  EXPECT_EQ(Status(1), QString::fromUtf8("Det g\u00e5r inte att zooma ut l\u00e4ngre."));
  TurnIn({0, 0}, 2000);
  EXPECT_EQ(Status(1), QString::fromUtf8("Det g\u00e5r inte att zooma in l\u00e4ngre."));
  EXPECT_EQ(form->PixelsComputed(), pixels);
  EXPECT_EQ(Fields(), (QStringList{"0", "3E38", "0", "-3E38"}));
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// ---------------------------------------------------------------- when it acts

TEST_F(Wheel, DoesNothingWhereNoBandCouldStart) {
  // The start screen.
  const QImage start = Picture();
  const QString credit = Status(1);
  TurnIn({100, 100});
  TurnOut({100, 100}, 1000);
  Key(Qt::Key_Plus, Qt::ControlModifier);
  Key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(form->Refreshes(), 0u);
  EXPECT_EQ(Picture(), start);
  EXPECT_EQ(Status(1), credit);
  EXPECT_EQ(Fields(), FieldsOf(DefaultBounds));

  // The left button held on the picture: the band is being dragged.
  Press();
  auto pixels = form->PixelsComputed();
  QTest::mousePress(form->PaintBox1, Qt::LeftButton, {}, QPoint(95, 60));
  TurnIn({120, 80}, 2000);
  Key(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(form->PixelsComputed(), pixels);
  EXPECT_EQ(Fields(), FieldsOf(DefaultBounds));
  QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, {}, QPoint(285, 180));
  const ViewBounds band = form->Bounds();
  EXPECT_EQ(band, ZoomBounds(DefaultBounds, 95, 60, 285, 180, 380, 239)) << "the band is as it was";

  // After a right click during a render, and after a stop request in the same dispatch.
  pixels = form->PixelsComputed();
  DuringRender([&] {
    QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(5, 5));
    TurnIn({50, 50}, 3000);
  });
  Press();
  EXPECT_EQ(Fields(), FieldsOf(DefaultBounds));
  EXPECT_EQ(form->PixelsComputed() - pixels, 380u * 239u) << "the render went on, nothing more";
  Press();
  pixels = form->PixelsComputed();
  DuringRender([&] {
    Key(Qt::Key_Escape, Qt::NoModifier);
    TurnIn({50, 50}, 4000);
    Key(Qt::Key_Minus, Qt::ControlModifier);
  });
  Press();
  EXPECT_EQ(Status(1), "Avbruten.");
  EXPECT_EQ(form->PixelsComputed() - pixels, 381u);
  EXPECT_EQ(Fields(), FieldsOf(DefaultBounds));
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Turns add up to notches of 120; the rest waits for more the same way, for
// half a second. Horizontal turns do nothing and modifiers change nothing.
struct TurnCase {
  std::string Name;
  struct Step {
    QPoint Angle;
    std::uint64_t Time;
    Qt::KeyboardModifiers Modifiers = {};
  };
  std::vector<Step> Turns;
  std::vector<bool> Notches; // in (true) or out, in order
  unsigned Renders;          // the notches of one turn are drawn once
};
void PrintTo(const TurnCase &c, std::ostream *out) { PrintName(c, out) << c.Turns.size() << " turns"; }

class Turns : public Wheel, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(Turns, AddUpToNotches) {
  Press();
  ViewBounds expected = DefaultBounds;
  for (const bool in : GetParam().Notches)
    expected = AfterNotch(expected, in, 60, 40, 380, 239);
  const auto pixels = form->PixelsComputed();
  for (const TurnCase::Step &step : GetParam().Turns)
    Turn({60, 40}, step.Angle, step.Time, step.Modifiers);
  EXPECT_EQ(form->PixelsComputed() - pixels, GetParam().Renders * 380u * 239u);
  EXPECT_EQ(form->Bounds(), expected);
  EXPECT_EQ(Picture(), Reference(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Wheel, Turns,
    ::testing::Values(
        TurnCase{"TwoHalves", {{{0, 60}, 100}, {{0, 60}, 200}}, {true}, 1},
        TurnCase{"HalvesTooFarApart", {{{0, 60}, 100}, {{0, 60}, 601}}, {}, 0},
        TurnCase{"HalvesJustInTime", {{{0, -60}, 100}, {{0, -60}, 600}}, {false}, 1},
        TurnCase{"TurnedBackClearsTheRest", {{{0, 90}, 100}, {{0, -60}, 150}, {{0, -60}, 200}}, {false}, 1},
        TurnCase{"TwoNotchesAtOnce", {{{0, 240}, 100}}, {true, true}, 1},
        TurnCase{"RestKept", {{{0, 200}, 100}, {{0, 40}, 200}}, {true, true}, 2},
        TurnCase{"Horizontal", {{{120, 0}, 100}, {{-240, 0}, 200}}, {}, 0},
        TurnCase{"DiagonalCountsItsVerticalPart", {{{120, -120}, 100}}, {false}, 1},
        TurnCase{"WithModifiers",
                 {{{0, 120}, 100, Qt::ControlModifier}, {{0, -120}, 700, Qt::ShiftModifier}},
                 {true, false},
                 2}),
    ByName());

// ---------------------------------------------------------------- spins

TEST_F(Wheel, ASpinOfFiveNotchesDuringARenderEndsOnTheFifthViewAsOneStep) {
  // However fast the renders are, each notch comes in the dispatch after the
  // first row of the render the notch before it started.
  Press();
  const std::vector<std::pair<QPointF, bool>> notches{
      {{60, 40}, true}, {{300, 200}, true}, {{0, 0}, false}, {{379, 238}, true}, {{190, 10}, true}};
  ViewBounds expected = DefaultBounds;
  for (const auto &[at, in] : notches)
    expected = AfterNotch(expected, in, static_cast<int>(at.x()), static_cast<int>(at.y()), 380, 239);

  std::size_t next = 0;
  QStringList statuses;
  std::function<void()> notch = [&] {
    statuses << Status(1);
    const auto &[at, in] = notches[next];
    Turn(at, {0, in ? Notch : -Notch}, 1000 + 400 * next);
    if (++next < notches.size()) QTimer::singleShot(0, notch);
  };
  const auto pixels = form->PixelsComputed();
  DuringRender(notch);
  Press();
  EXPECT_EQ(next, notches.size());
  EXPECT_EQ(statuses, QStringList(5, "Arbetar... ")) << "no render took the cancel path";
  // Each render stopped after its first row, without another pixel.
  EXPECT_EQ(form->PixelsComputed() - pixels, 5u * 380u + 380u * 239u);
  EXPECT_EQ(form->Bounds(), expected);
  EXPECT_EQ(Fields(), FieldsOf(expected));
  EXPECT_EQ(Picture(), Reference(expected));
  EXPECT_TRUE(Status(1).startsWith("Uppritad"));
  EXPECT_TRUE(form->IsZoomEnabled());
  EXPECT_EQ(StepsBack(), 1);
  EXPECT_EQ(Fields(), FieldsOf(DefaultBounds));
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Which notches are one history step.
struct SpinCase {
  std::string Name;
  std::vector<std::uint64_t> Times; // in notches at (60, 40), then the zoom key at these times
  std::size_t KeyFrom;              // the index of the first zoom key press
  int OtherInputAfter;              // Escape pressed after this notch; -1: never
  int Steps;
};
void PrintTo(const SpinCase &c, std::ostream *out) { PrintName(c, out) << c.Steps << " steps"; }

class Spins : public Wheel, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(Spins, AreOneHistoryStepEach) {
  const SpinCase &c = GetParam();
  Press();
  for (std::size_t i = 0; i < c.Times.size(); ++i) {
    if (i < c.KeyFrom)
      TurnIn({60, 40}, c.Times[i]);
    else
      ZoomKey(Qt::Key_Plus, c.Times[i]);
    if (static_cast<int>(i) == c.OtherInputAfter) Key(Qt::Key_Escape, Qt::NoModifier);
  }
  EXPECT_EQ(StepsBack(), c.Steps);
  EXPECT_EQ(Fields(), FieldsOf(DefaultBounds));
}

INSTANTIATE_TEST_SUITE_P(Spins, Spins,
                         ::testing::Values(SpinCase{"EachWithinHalfASecond", {1000, 1500, 2000}, 3, -1, 1},
                                           SpinCase{"APause", {1000, 1500, 2001}, 3, -1, 2},
                                           SpinCase{"AKeyBetween", {1000, 1100}, 2, 0, 2},
                                           SpinCase{"WheelThenZoomKeys", {1000, 1200, 1400}, 1, -1, 1},
                                           SpinCase{"ZoomKeysAlone", {1000, 1200, 1800}, 0, -1, 2}),
                         ByName());

TEST_F(Wheel, ASpinBackToWhereItStartedLeavesNoStep) {
  Press();
  Drag({95, 60}, {285, 180});
  const ViewBounds zoomed = form->Bounds();
  TurnIn({0, 0}, 1000);
  TurnOut({0, 0}, 1100);
  ASSERT_EQ(form->Bounds(), zoomed) << "halved and doubled about the corner";
  TurnOut({0, 0}, 1200); // the spin goes on past it
  TurnIn({0, 0}, 1300);
  ASSERT_EQ(form->Bounds(), zoomed);
  EXPECT_EQ(StepsBack(), 1);
  EXPECT_EQ(Fields(), FieldsOf(DefaultBounds));
}

// A held key repeats: each repeat is a notch, and the whole is one spin.
TEST_F(Wheel, AHeldZoomKeyRepeats) {
  Press();
  QWidget *target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : form.get();
  QTest::simulateEvent(target, true, Qt::Key_Minus, Qt::ControlModifier, QString(), false);
  for (int repeat = 0; repeat < 2; ++repeat)
    QTest::simulateEvent(target, true, Qt::Key_Minus, Qt::ControlModifier, QString(), true);
  QTest::simulateEvent(target, false, Qt::Key_Minus, Qt::ControlModifier, QString(), false);
  ViewBounds expected = DefaultBounds;
  for (int i = 0; i < 3; ++i)
    expected = AfterNotch(expected, false, 190, 119, 380, 239);
  EXPECT_EQ(form->Bounds(), expected);
  EXPECT_EQ(Picture(), Reference(expected));
  EXPECT_EQ(StepsBack(), 1);
}

// ---------------------------------------------------------------- preview

class Preview : public Wheel, public ::testing::WithParamInterface<bool> {};

TEST_P(Preview, ShowsTheShownPixelsWhereTheNewViewHasThemBeforeTheFirstRow) {
  const bool in = GetParam();
  SetPictureSize(211, 133);
  Press();
  const QImage shown = Picture();
  const int px = 37, py = 101, w = 211, h = 133;
  // Pixel (c, r) of the new view shows pixel (floor((X1 W + c (X2 - X1)) / Wz), ...) of the shown one.
  QImage expected(w, h, QImage::Format_RGB32);
  expected.fill(Qt::black);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const int x = in ? (px + c) / 2 : 2 * c - px;
      const int y = in ? (py + r) / 2 : 2 * r - py;
      if (x >= 0 && x < w && y >= 0 && y < h) expected.setPixel(c, r, shown.pixel(x, y));
    }
  QImage preview;
  QString refusal;
  DuringRender([&] {
    preview = Picture();
    Key(Qt::Key_C, Qt::ControlModifier);
    refusal = Status(1);
  });
  in ? TurnIn({static_cast<qreal>(px), static_cast<qreal>(py)}, 1000)
     : TurnOut({static_cast<qreal>(px), static_cast<qreal>(py)}, 1000);
  EXPECT_EQ(preview, expected);
  EXPECT_EQ(refusal, QString::fromUtf8("V\u00e4nta tills bilden \u00e4r f\u00e4rdig.")) << "not copied";
  const ViewBounds view = AfterNotch(DefaultBounds, in, px, py, w, h);
  EXPECT_EQ(Picture(), Reference(view)) << "the render covers the whole preview";

  // Other renders start from black.
  DuringRender([&] { preview = Picture(); });
  Press();
  QImage black(w, h, QImage::Format_RGB32);
  black.fill(Qt::black);
  EXPECT_EQ(preview, black);
}

INSTANTIATE_TEST_SUITE_P(InAndOut, Preview, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &in) { return in.param ? "In" : "Out"; });

} // namespace
} // namespace vortelia::testing

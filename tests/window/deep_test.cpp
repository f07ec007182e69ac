// The deep model in the real window: Ctrl+D both ways, the single model's
// wheel stopping where its pixels would share a point, the deep model's
// notches drawing exactly what vortelia-render --deep draws of the fields'
// texts, the right button, the history and saved pictures across the models,
// the limit's range, the fields' grammar and the render's fixed view and its
// stops.

#include <QAccessible>
#include <QFile>
#include <QRegularExpression>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <fstream>
#include <sstream>

#include "engine/pixel_mapping.h"
#include "keeper_fixture.h"
#include "main/window_commands.h"
#include "numbers/number_formats.h"
#include "picture/view_png.h"
#include "renderer_process.h"
#include "support/case_name.h"
#include "support/png_texts.h"

namespace vortelia::testing {
namespace {

// Drives the window with keys, wheel turns, drags and typed fields, then compares what it drew
// with a picture made apart from it. In the deep model that picture comes from a separate renderer
// process fed with the fields' own texts, so a digit lost between field and engine would show. In
// the single model it comes from Reference at given bounds. The fixture holds the input helpers
// and the checks of which model the window shows; the status text tells a finished drawing from a
// stopped or refused one.
const QString TooShallow = QString::fromUtf8("Enkel precision r\u00e4cker inte; Ctrl+D: djup zoom.");

// A test starts in the single model with the default view and a limit of 512. CtrlD switches the
// model and also redraws, so no Press is needed after it.
class Deep : public KeeperTest {
protected:
  void CtrlD() { Key(Qt::Key_D, Qt::ControlModifier); }
  void ZoomIn() { Key(Qt::Key_Plus, Qt::ControlModifier); }

  // The wheel turned one notch in over picture pixel `at`, at `time` ms.
  void TurnIn(QPoint at, std::uint64_t time) {
    // The event takes window coordinates, so the picture's pixel is first mapped from PaintBox1 to
    // the form, and then to the screen for the global position.
    const QPointF local = QPointF(form->PaintBox1->mapTo(form.get(), QPoint(0, 0))) + QPointF(at);
    // An angle delta of 120 is one notch in Qt's units of an eighth of a degree; the pixel delta
    // stays empty.
    QWindowSystemInterface::handleWheelEvent(form->windowHandle(), static_cast<ulong>(time), local,
                                             form->mapToGlobal(local), QPoint(), QPoint(0, 120));
    // The event is only queued until now. Flushing delivers it before TurnIn returns, so a caller
    // can check the outcome at once.
    QWindowSystemInterface::flushWindowSystemEvents();
  }

  // The order is Xmin, Xmax, Ymin, Ymax, the same as in Fields and Dotted. `view` must hold at
  // least four texts, written with the decimal comma.
  void TypeView(const QStringList &view) {
    const QList<QLineEdit *> fields{form->txtXmin, form->txtXmax, form->txtYmin, form->txtYmax};
    for (int i = 0; i < 4; ++i)
      Type(fields[i], view[i]);
  }

  // The fields' texts as the renderer takes them.
  QStringList Dotted() const {
    // The texts are copied digit for digit, never parsed: "-0,7485" becomes "-0.7485". Going
    // through a number here would round away what the deep tests are about.
    QStringList texts = Fields();
    for (QString &text : texts)
      text.replace(',', '.');
    return texts;
  }
  // vortelia-render --deep's picture of the fields' texts at the picture's size.
  QImage RendererOfFields(int limit = 512) const {
    const QStringList bounds = Dotted();
    // The limit is not read from the form, so a test that draws at another limit than 512 must
    // pass it.
    return RendererPicture(
        {"--deep", "--xmin", bounds[0], "--xmax", bounds[1], "--ymin", bounds[2], "--ymax", bounds[3],
         "--limit", QString::number(limit), "--size",
         QStringLiteral("%1x%2").arg(form->PaintBox1->width()).arg(form->PaintBox1->height())});
  }

  // Whether the text fits its panel of the status bar, inside its margins.
  bool Fits(const QString &text, int panel) const {
    return form->StatusBar1->fontMetrics().horizontalAdvance(text) <=
           form->StatusBar1->PanelRect(panel).width() - 2 * 3;
  }
  QString PictureDescription() const {
    QAccessibleInterface *picture = QAccessible::queryAccessibleInterface(form->PaintBox1);
    return picture->text(QAccessible::Description);
  }
  // Checks the model where it shows: the form's own answer, the status bar, the title and the top
  // of the limit's arrows. The size is written out, so this holds at the default window size
  // alone.
  void ExpectModel(bool deep) {
    EXPECT_EQ(form->IsDeep(), deep);
    EXPECT_EQ(Status(0), deep ? QStringLiteral("Djup 380 x 239") : QStringLiteral("Mandelbrot 380 x 239"));
    EXPECT_EQ(form->windowTitle(), deep ? QStringLiteral("Vortelia (djup)") : QStringLiteral("Vortelia"));
    EXPECT_EQ(form->UpDown1->Max(), deep ? 16777215 : 32767);
  }
  void ExpectNoErrors() { EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString(); }

  // A boundary view of the seahorse valley.
  const QStringList valley{"-0,7485", "-0,7445", "0,1", "0,104"};
};

// ---------------------------------------------------------------- Ctrl+D

TEST_F(Deep, CtrlDOnTheDefaultViewKeepsTheFieldsAndDrawsThemInEachModel) {
  Press();
  const QStringList fields = Fields();
  // Nothing is pressed after the switch: the new status, and the picture compared below, must come
  // from CtrlD itself.
  CtrlD();
  ExpectModel(true);
  EXPECT_EQ(Fields(), fields);
  EXPECT_TRUE(Status(1).startsWith("Uppritad")) << Status(1).toStdString();
  EXPECT_EQ(Picture(), RendererOfFields());
  EXPECT_TRUE(Fits(Status(0), 0));
  EXPECT_TRUE(PictureDescription().startsWith("Djup zoom: Re c fr\u00e5n -2 till 1,25"))
      << PictureDescription().toStdString();

  // From a field too, which would otherwise take Ctrl+D as a key of its own.
  form->txtXmax->setFocus();
  CtrlD();
  ExpectModel(false);
  // The bounds -2, 1.25 and -1.25 are sums of powers of two, which a float holds exactly, so the
  // round trip leaves the texts as they were.
  EXPECT_EQ(Fields(), fields);
  EXPECT_TRUE(Status(1).startsWith("Uppritad")) << "the default view needs no rounding";
  EXPECT_EQ(Picture(), Reference(DefaultBounds));
  EXPECT_FALSE(PictureDescription().contains("Djup"));
  // The help lists it, as F1 and the accessible help show it.
  EXPECT_TRUE(
      HelpText().contains(QString::fromUtf8("Ctrl+D: V\u00e4xla mellan enkel precision och djup zoom")))
      << HelpText().toStdString();
  ExpectNoErrors();
}

TEST_F(Deep, CtrlDBackFromADeepViewRoundsTheBoundsAndTheLimitAndSaysSo) {
  // The view is 2E-21 wide, far below the gap of about 6E-8 between floats just above 0.5. Both x
  // bounds therefore round to the same single value, and so do both y bounds.
  CtrlD();
  // Outside the set, where every pixel escapes at once: the single model draws it quickly at any limit.
  const QStringList view{"0,500000000000000000001", "0,500000000000000000003", "0,7",
                         "0,70000000000000000002"};
  // The limit first: its change writes the model's view into the bound fields.
  form->txtMaxIterations->setText("100000");
  TypeView(view);
  Press();
  EXPECT_EQ(Fields(), view);
  EXPECT_EQ(Picture(), RendererOfFields(100000));
  EXPECT_EQ(form->txtMaxIterations->toolTip(), "100000");

  CtrlD();
  ExpectModel(false);
  const DecimalSeparator comma = form->Separator();
  QStringList rounded;
  // The expected texts take the path parse, round to single, format, with the form's own
  // separator, instead of being written out by hand.
  for (const QString &text : view)
    rounded << QString::fromStdString(FormatBound(StoreSingle(ParseBound(text.toStdString(), comma)), comma));
  EXPECT_EQ(Fields(), rounded);
  EXPECT_EQ(form->txtMaxIterations->text(), "32767");
  EXPECT_EQ(form->Limit(), 32767.0f);
  // One note reports both changes. The shorter text, for a lowered limit without rounding, does
  // not appear in this test; it is merely measured against the panel below.
  const QString note = QString::fromUtf8("Vyn avrundad, iterationerna s\u00e4nkta till 32767.");
  EXPECT_EQ(Status(1), note);
  EXPECT_TRUE(Fits(note, 1));
  EXPECT_TRUE(Fits(QString::fromUtf8("Iterationerna s\u00e4nkta till 32767 (enkel precision)."), 1));
  EXPECT_EQ(Picture(), Reference(form->Bounds(), 32767));
  ExpectNoErrors();
}

// ---------------------------------------------------------------- the wheel

TEST_F(Deep, TheSingleWheelStopsWhereNeighboursWouldShareAPointAndTheDeepOneGoesOn) {
  TypeView(valley);
  Press();
  const QPoint at(101, 57);
  // Tells whether two neighbouring pixels of a 380 x 239 picture get the same coordinate, looking
  // along row 0 for Re and along column 0 for Im. That happens once the step is too small to
  // change the stored number.
  const auto shares = [](const ViewBounds &b) {
    const Steps steps = PixelSteps(b, 380, 239);
    for (int c = 1; c < 380; ++c)
      if (PixelPoint(c - 1, 0, steps.StepX, steps.StepY, b.Xmin, b.Ymin).Re ==
          PixelPoint(c, 0, steps.StepX, steps.StepY, b.Xmin, b.Ymin).Re)
        return true;
    for (int r = 1; r < 239; ++r)
      if (PixelPoint(0, r - 1, steps.StepX, steps.StepY, b.Xmin, b.Ymin).Im ==
          PixelPoint(0, r, steps.StepX, steps.StepY, b.Xmin, b.Ymin).Im)
        return true;
    return false;
  };
  std::uint64_t time = 1000;
  int notches = 0;
  // The cap of 40 turns a wheel that never refuses into a failure instead of an endless loop.
  for (; notches < 40; ++notches) {
    const ViewBounds before = form->Bounds();
    // The view expected from one notch: a 380 x 239 window out of the picture doubled to 760 x
    // 478. Pixel 101 lies at 202 when doubled, and 202 - 101 = 101, so the point under the pointer
    // stays where it is.
    const ViewBounds next = ZoomBounds(before, at.x(), at.y(), at.x() + 380, at.y() + 239, 760, 478);
    // Taken before the turn, so that a refused notch can be shown to have computed no pixels.
    const auto pixels = form->PixelsComputed();
    TurnIn(at, time += 1000);
    // Both directions are checked: a refused notch must be one whose next view shares a point, and
    // a drawn notch one whose view does not.
    if (Status(1) == TooShallow) {
      EXPECT_TRUE(shares(next)) << "refused at notch " << notches;
      EXPECT_EQ(form->Bounds(), before);
      EXPECT_EQ(form->PixelsComputed(), pixels) << "no render";
      break;
    }
    ASSERT_FALSE(shares(next)) << "drawn at notch " << notches;
    ASSERT_EQ(form->Bounds(), next);
  }
  // The break skips the increment, so `notches` is now the number of notches drawn, and 40 means
  // that no refusal came.
  ASSERT_LT(notches, 40) << "the wheel never stopped";
  EXPECT_GT(notches, 5);
  EXPECT_TRUE(Fits(TooShallow, 1)) << "the text fits its panel at the default size";
  const QStringList fields = Fields();
  const ViewBounds single = form->Bounds();

  // Ten notches in the deep model, from the fields' texts as they stand.
  CtrlD();
  EXPECT_EQ(Fields(), fields);
  for (int i = 0; i < 10; ++i) {
    // Even turns use the wheel and odd ones Ctrl+Plus, five of each, so both ways of zooming work
    // on the same growing texts.
    if (i % 2 == 0)
      TurnIn(at, time += 1000);
    else
      ZoomIn();
    ASSERT_TRUE(Status(1).startsWith("Uppritad")) << "notch " << i << ": " << Status(1).toStdString();
    ASSERT_EQ(Picture(), RendererOfFields()) << "notch " << i;
  }
  EXPECT_EQ(form->Bounds(), single) << "the single model's view stays where it was";
  ExpectNoErrors();

  // Back in the single model the rubber band does what it always did.
  CtrlD();
  EXPECT_EQ(Status(1), QString::fromUtf8("Vyn avrundad till enkel precision."));
  Drag({95, 60}, {285, 180});
  EXPECT_TRUE(Status(1).startsWith("Uppritad"));
  EXPECT_FALSE(form->IsDeep());
}

TEST_F(Deep, TheBandDrawsTheRenderersZoomOfTheFields) {
  TypeView(valley);
  CtrlD();
  // Read before the drag, which replaces the fields' texts; the renderer needs the old ones to
  // work out the same zoom.
  const QStringList before = Dotted();
  Drag({95, 60}, {285, 180});
  // The same corners as the drag. From 95 to 285 is the middle half of the 380 columns. The bounds
  // are compared as text, so a single differing digit fails.
  const QByteArray bounds =
      RendererOutput({"--deep", "--xmin", before[0], "--xmax", before[1], "--ymin", before[2], "--ymax",
                      before[3], "--zoom", "95,60,285,180", "--print-bounds"});
  EXPECT_EQ(QString::fromUtf8(bounds).trimmed(), Dotted().join(' '));
  EXPECT_EQ(Picture(), RendererOfFields());
  ExpectNoErrors();
}

// ---------------------------------------------------------------- the right button, the history, pictures

TEST_F(Deep, TheRightButtonGoesBackToTheSingleModel) {
  TypeView(valley);
  CtrlD();
  // 40000 fits the deep model but not the single one, so going back must lower it. The bounds are
  // replaced by the default view, so the status speaks of the limit and not of rounding.
  form->txtMaxIterations->setText("40000");
  QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(5, 5));
  ExpectModel(false);
  EXPECT_EQ(Fields(), (QStringList{"-2", "1,25", "-1,25", "1,25"}));
  EXPECT_EQ(form->txtMaxIterations->text(), "32767");
  EXPECT_EQ(Status(1), QString::fromUtf8("Iterationerna s\u00e4nkta till 32767 (enkel precision)."));
  EXPECT_FALSE(form->IsZoomEnabled());
  ExpectNoErrors();
}

TEST_F(Deep, TheHistoryKeepsEachViewsModel) {
  Press();
  Drag({95, 60}, {285, 180});
  const ViewBounds zoomed = form->Bounds();
  CtrlD();
  const QStringList switched = Fields();
  ZoomIn();
  const QStringList notched = Fields();
  const QImage deepPicture = Picture();

  // The history now holds four views: the default and the band in the single model, the switch and
  // the notch in the deep one. The switch counts as a view of its own, so two steps back reach the
  // band.
  Back();
  EXPECT_TRUE(form->IsDeep());
  EXPECT_EQ(Fields(), switched);
  EXPECT_EQ(Picture(), RendererOfFields());
  Back();
  ExpectModel(false);
  EXPECT_EQ(form->Bounds(), zoomed);
  EXPECT_EQ(Picture(), Reference(zoomed));
  Forward();
  Forward();
  ExpectModel(true);
  EXPECT_EQ(Fields(), notched);
  EXPECT_EQ(Picture(), deepPicture);
  ExpectNoErrors();
}

TEST_F(Deep, ASavedDeepPictureCarriesItsTextsAndOpensInTheDeepModel) {
  TypeView(valley);
  CtrlD();
  ZoomIn();
  const QStringList fields = Fields();
  const QImage picture = Picture();
  savePath = File("deep.png");
  Key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

  std::ifstream in(savePath.toStdString(), std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const QStringList dotted = Dotted();
  const std::string chunks = TextChunks(png);
  EXPECT_NE(chunks.find("Vortelia Model=deep-1\n"), std::string::npos) << chunks;
  EXPECT_NE(chunks.find("Vortelia Deep Xmin=" + dotted[0].toStdString() + "\n"), std::string::npos) << chunks;
  EXPECT_NE(chunks.find("Vortelia Deep Ymax=" + dotted[3].toStdString() + "\n"), std::string::npos) << chunks;
  // The single model's key must be absent. The search cannot hit a deep key by mistake, since
  // "Vortelia Deep Xmin=" has a word in between.
  EXPECT_EQ(chunks.find("Vortelia Xmin="), std::string::npos) << chunks;
  // QImage's comparison also looks at the pixel format, so the loaded file is converted before it
  // is compared.
  EXPECT_EQ(QImage(savePath).convertToFormat(QImage::Format_RGB32), picture);
  const QString again = File("again.png");
  const ProgramOutcome renderer = RunRenderer({"--view", savePath, "-o", again});
  ASSERT_EQ(renderer.Status, 0) << renderer.Err;
  EXPECT_EQ(QImage(again).convertToFormat(QImage::Format_RGB32), picture);

  // Leaves the deep model first, so that opening the file has to switch the window back by itself.
  QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(5, 5));
  ASSERT_FALSE(form->IsDeep());
  openPath = savePath;
  Key(Qt::Key_O, Qt::ControlModifier);
  ExpectModel(true);
  EXPECT_EQ(Fields(), fields);
  EXPECT_EQ(Picture(), picture);
  Back();
  EXPECT_FALSE(form->IsDeep()) << "the view before it, the right button's";
  ExpectNoErrors();
}

// ---------------------------------------------------------------- the limit and the fields

TEST_F(Deep, TheLimitsRangeIsTheModels) {
  form->txtMaxIterations->setText("32768");
  EXPECT_EQ(form->Limit(), 512.0f) << "beyond the single model's range";
  EXPECT_TRUE(form->txtMaxIterations->toolTip().isEmpty());
  form->txtMaxIterations->setText("32767");
  EXPECT_EQ(form->Limit(), 32767.0f);
  form->txtMaxIterations->setText("1");
  CtrlD();
  form->txtMaxIterations->setText("16777215");
  EXPECT_EQ(form->Limit(), 16777215.0f);
  EXPECT_EQ(form->txtMaxIterations->toolTip(), "16777215");
  // One above the top, 2^24. A float tells it from 16777215, so the comparison would notice if it
  // were taken.
  form->txtMaxIterations->setText("16777216");
  EXPECT_EQ(form->Limit(), 16777215.0f);
  EXPECT_EQ(form->txtMaxIterations->text(), "16777215");
  form->UpDown1->Step(1);
  EXPECT_EQ(form->Limit(), 16777215.0f) << "the arrows stop at the top";
  ExpectNoErrors();
}

// One text typed into Xmin. Error chooses the branch of the test: when it is empty the view must
// be drawn and DeepText is compared, otherwise DeepText is not looked at.
struct FieldCase {
  std::string Name;
  QString Text;
  QString Error; // empty: drawn, the deep text being Deep
  QString DeepText = {};
};
// Cut to 80 characters because some cases hold about 20000 digits, which would flood the test's
// output.
void PrintTo(const FieldCase &c, std::ostream *out) { PrintName(c, out) << c.Text.left(80).toStdString(); }

class DeepField : public Deep, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(DeepField, TakesTheFieldsGrammarWithAnyNumberOfDigits) {
  const FieldCase &c = GetParam();
  CtrlD();
  ASSERT_TRUE(errors.isEmpty());
  Type(form->txtXmin, c.Text);
  Press();
  if (c.Error.isEmpty()) {
    ExpectNoErrors();
    // Compares texts, not values: spaces around the number are gone and the comma is a point, but
    // sign, exponent and digits stay as typed.
    EXPECT_EQ(form->DeepViewBounds().Xmin, c.DeepText.toStdString());
    EXPECT_TRUE(Status(1).startsWith("Uppritad"));
  } else {
    EXPECT_EQ(errors, QStringList{c.Error});
    EXPECT_EQ(Status(1), "Avbruten.");
  }
}

// A text as messages show it: its first 40 characters, its last 16 and its length.
QString Shortened(const QString &text) {
  // For 70 ones and an "x" this gives 40 ones, the ellipsis, 15 ones with the "x", and "(71
  // characters)".
  return text.left(40) + QString::fromUtf8(" \u2026 ") + text.right(16) +
         QStringLiteral(" (%1 characters)").arg(text.size());
}
// 3 + 19990 + 1 = 19994 characters, just within the cap of 20000. OverCap has 20003 and falls just
// outside.
const QString LongDigits = "-2," + QString(19990, '0') + "1";
const QString LongWrong = QString(70, '1') + "x";
const QString OverCap = "-2," + QString(20000, '1');

// "-2.5" is refused because the fields use a comma here. 3E19 is well formed but exceeds 2^64,
// about 1.8E19, so its message comes from the range check and names the bound.
INSTANTIATE_TEST_SUITE_P(
    Texts, DeepField,
    ::testing::Values(FieldCase{"SpacesSignExponent", "  +2,5E-1 ", "", "+2.5E-1"},
                      FieldCase{"SeparatorAlone", ",", "", "0."},
                      FieldCase{"ManyDigits", "-2,000000000000000000000000000000000000000001", "",
                                "-2.000000000000000000000000000000000000000001"},
                      FieldCase{"TwentyThousand", LongDigits, "", QString(LongDigits).replace(',', '.')},
                      FieldCase{"Point", "-2.5", "'-2.5' is not a valid floating point value"},
                      FieldCase{"Hexadecimal", "0x1", "'0x1' is not a valid floating point value"},
                      FieldCase{"Infinity", "inf", "'inf' is not a valid floating point value"},
                      FieldCase{"LongAndWrong", LongWrong,
                                "'" + Shortened(LongWrong) + "' is not a valid floating point value"},
                      // The deep model's own caps quote the text it reads, with ".".
                      FieldCase{"OverTheCap", OverCap,
                                "Xmin '" + Shortened(QString(OverCap).replace(',', '.')) +
                                    "' is longer than 20000 characters"},
                      FieldCase{"Beyond2To64", "3E19", "Xmin '3E19' lies beyond +/-2^64"}),
    ByName());

TEST_F(Deep, ALongFieldsTooltipIsShortened) {
  const QString text = "-1," + QString(100, '5');
  CtrlD();
  Type(form->txtXmin, text);
  EXPECT_EQ(form->txtXmin->toolTip(), Shortened(text));
  // The switch rounds the bound to single precision, so the field now holds another text than the
  // one typed.
  CtrlD();
  EXPECT_EQ(form->txtXmin->toolTip(), form->txtXmin->text()) << "the single model's tooltip: the whole text";
}

// ---------------------------------------------------------------- during a render

TEST_F(Deep, ALimitTypedDuringADeepRenderAppliesToTheNext) {
  TypeView(valley);
  form->txtMaxIterations->setText("300");
  CtrlD();
  // The action is set up before Press and runs inside that render, once 5 rows are drawn.
  AfterRows(5, [this] { form->txtMaxIterations->setText("200"); });
  Press();
  EXPECT_TRUE(Status(1).startsWith("Uppritad"));
  EXPECT_EQ(form->Limit(), 200.0f);
  EXPECT_EQ(Picture(), RendererOfFields(300)) << "the whole picture at the limit it started with";
  savePath = File("limit.png");
  Key(Qt::Key_S, Qt::ControlModifier);
  // The file must record the limit the picture was drawn with, 300, and not the 200 now in the
  // field.
  EXPECT_EQ(ReadViewPng(savePath.toStdString()).View.Limit, 300);
  Press();
  EXPECT_EQ(Picture(), RendererOfFields(200));
  ExpectNoErrors();
}

TEST_F(Deep, CtrlDDuringARenderStopsItAndDrawsInTheOtherModel) {
  TypeView(valley);
  AfterRows(5, [this] { CtrlD(); });
  Press();
  EXPECT_TRUE(form->IsDeep());
  EXPECT_TRUE(Status(1).startsWith("Uppritad"));
  EXPECT_EQ(Picture(), RendererOfFields());

  AfterRows(5, [this] { CtrlD(); });
  Press();
  ExpectModel(false);
  // Unlike the default view, bounds such as -0,7485 have no exact float, so this switch has to
  // report rounding.
  EXPECT_EQ(Status(1), QString::fromUtf8("Vyn avrundad till enkel precision."));
  EXPECT_EQ(Picture(), Reference(form->Bounds()));
  ExpectNoErrors();
}

TEST_F(Deep, TheOrbitShowsItsProgressAndAvbrytOrTheRightButtonStopsIt) {
  CtrlD();
  // Inside the main cardioid: the reference orbit runs to the limit.
  TypeView({"-0,10000000000000000000001", "-0,1", "0,1", "0,10000000000000000000001"});
  // A long orbit gives the timer time to see a percentage above 0 before the rows begin.
  form->txtMaxIterations->setText("5000000");
  const QRegularExpression orbit(QString::fromUtf8("^Referensbana \u2026 ([0-9]+) %$"));
  // Escape comes first because it keeps the deep model and the typed view. The right button leaves
  // both, so it has to be the last round.
  for (const bool rightButton : {false, true}) {
    QStringList seen;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      seen << Status(1);
      // Acts at the first percentage above 0. The other conditions, a render that has ended or has
      // begun its rows, keep the watch from waiting for a percentage that will not come.
      const QRegularExpressionMatch match = orbit.match(Status(1));
      if ((match.hasMatch() && match.captured(1).toInt() > 0) || !form->IsBusy() ||
          Status(1).startsWith("Arbetar")) {
        // Stopped before the input is sent, so that a later tick cannot send it twice.
        watch.stop();
        if (rightButton)
          QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(5, 5));
        else
          Key(Qt::Key_Escape);
      }
    });
    watch.start();
    Press();
    watch.stop();
    EXPECT_TRUE(seen.filter(orbit).size() > 0) << seen.join('|').toStdString();
    EXPECT_EQ(Status(1), "Avbruten.");
    EXPECT_FALSE(form->IsBusy());
    EXPECT_FALSE(form->IsZoomEnabled()) << "the start screen";
    ExpectModel(!rightButton);
  }
  ExpectNoErrors();
}

} // namespace
} // namespace vortelia::testing

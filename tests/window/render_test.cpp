// The render command: the picture it draws, its refreshes, the stop button,
// failures, and what the window's other handlers do while it runs.

#include <QCursor>

#include "engine/color_schemes.h"
#include "engine/escape_count.h"
#include "engine/noise_source.h"
#include "engine/pixel_mapping.h"
#include "platform/app_cursor.h"
#include "platform/application.h"
#include "platform/ticks.h"
#include "renderer_process.h"
#include "window_fixture.h"

namespace vortelia::testing {
namespace {

// Each test runs in a process of its own, so its first render that draws
// noise starts from the same state as the renderer's.
class SchemePicture : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(SchemePicture, EqualsTheRenderersPictureByteForByte) {
  const int scheme = GetParam();
  // The noise state is shared by the whole process, so an earlier render that drew noise would
  // shift the colours of this one.
  if (NoiseSource::Instance().State() != NoiseSource::StartState)
    GTEST_SKIP() << "needs a process of its own (ctest runs each case alone)";
  // Scheme 0 is already selected, and setting the same index again emits no change signal, so this
  // case needs the button.
  if (scheme == 0)
    Press();
  else
    form->cmbColorScheme->setCurrentIndex(scheme); // a new choice starts the render
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_TRUE(Status(1).startsWith("Uppritad"));
  EXPECT_EQ(Picture(), RendererPicture({"--engine", "reference", "--scheme", QString::number(scheme)}));
}

// Range leaves out its end, so the last scheme tested is SchemeCount - 1.
INSTANTIATE_TEST_SUITE_P(Schemes, SchemePicture, ::testing::Range(0, SchemeCount));

TEST_F(WindowTest, CompletedRenderReportsItsTimeAndLeavesZoomOn) {
  std::uint32_t now = 5000;
  // The clock stands still at 5000, so the elapsed time is exactly zero and the status text can be
  // compared whole.
  platform::SetTickSource([&] { return now; });
  Press();
  // The source holds a reference to the local `now` and has to be removed before the test returns.
  platform::SetTickSource({});
  EXPECT_EQ(Status(1), "Uppritad på 0,00 s   ");
  EXPECT_EQ(form->cmdStart->text(), "Starta");
  EXPECT_FALSE(form->IsBusy());
  EXPECT_TRUE(form->IsZoomEnabled());
  EXPECT_TRUE(form->cmdAbout->isEnabled());
  EXPECT_TRUE(form->cmdExit->isEnabled());
  EXPECT_FALSE(platform::AppCursor::IsHourGlass());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WindowTest, StateWhileRenderingIsTheBusyState) {
  bool checked = false;
  // The callback runs while Press is still inside the render. `checked` proves that it ran at all,
  // since its expectations would otherwise be skipped silently.
  DuringRender([&] {
    EXPECT_EQ(form->cmdStart->text(), "Avbryt");
    // The start button stays enabled while the other two are not, because during a render it is
    // the stop button.
    EXPECT_TRUE(form->cmdStart->isEnabled());
    EXPECT_FALSE(form->cmdAbout->isEnabled());
    EXPECT_FALSE(form->cmdExit->isEnabled());
    EXPECT_TRUE(form->IsBusy());
    EXPECT_TRUE(form->IsZoomEnabled());
    EXPECT_TRUE(platform::AppCursor::IsHourGlass());
    EXPECT_EQ(Status(1), "Arbetar... ");
    checked = true;
  });
  Press();
  EXPECT_TRUE(checked);
}

struct RefreshCase {
  int rows, refreshes;
};
// GoogleTest finds this by argument type and uses it to print the parameter in readable form.
void PrintTo(const RefreshCase &c, std::ostream *os) { *os << c.rows << " rows"; }

class Refreshes : public WindowTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(Refreshes, AfterEveryTenthRowAndAtTheEnd) {
  SetPictureSize(30, GetParam().rows);
  // Both counters keep running over the life of the window, so only their growth during this
  // render is compared.
  const auto before = form->Refreshes();
  const auto wholeBefore = form->PaintBox1->WholeCopies();
  Press();
  EXPECT_EQ(form->Refreshes() - before, static_cast<std::uint64_t>(GetParam().refreshes));
  // Only the first refresh, which replaces the black fill, copies the whole
  // bitmap; the later ones copy just the rows drawn since.
  EXPECT_EQ(form->PaintBox1->WholeCopies() - wholeBefore, 1u);
  // Copying only the new rows could leave some out, and the comparison with the renderer's picture
  // of the same size would show it.
  EXPECT_EQ(Picture(), RendererPicture({"--size", QStringLiteral("30x%1").arg(GetParam().rows)}));
}

TEST_F(WindowTest, DrawingOnThePictureDuringARenderMakesTheNextRefreshWhole) {
  // Forty rows give five refreshes, after rows 10, 20, 30 and 40 and at the end. Undisturbed, only
  // the first is whole; the click adds one more.
  SetPictureSize(30, 40);
  const auto wholeBefore = form->PaintBox1->WholeCopies();
  AfterRows(15, [&] { QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(3, 3)); });
  Press();
  // The start screen drawn by the right button is covered by a whole copy.
  EXPECT_EQ(form->PaintBox1->WholeCopies() - wholeBefore, 2u);
}

// 25 rows refresh after rows 10 and 20 and at the end, which makes 3. With 9 rows or 1 only the
// final refresh is left. With 10 rows the tenth row and the end each give one, although no row is
// drawn between them.
INSTANTIATE_TEST_SUITE_P(Rows, Refreshes,
                         ::testing::Values(RefreshCase{25, 3}, RefreshCase{9, 1}, RefreshCase{10, 2},
                                           RefreshCase{1, 1}));

TEST_F(WindowTest, AvbrytComputesExactlyOneMorePixelThenShowsTheStartScreen) {
  // A changed scheme starts a render by itself, which would advance the noise and the pixel count
  // before they are read below.
  form->cmbColorScheme->blockSignals(true);
  form->cmbColorScheme->setCurrentIndex(3); // "Blå-röd" draws once for every pixel outside the set
  form->cmbColorScheme->blockSignals(false);
  Type(form->txtXmin, "-1,5");
  const std::uint64_t pixelsBefore = form->PixelsComputed();
  const std::uint64_t stateBefore = NoiseSource::Instance().State();
  DuringRender([&] { QTest::mouseClick(form->cmdStart, Qt::LeftButton); });
  Press();

  const int width = 380;
  // The click is handled after the first row, so the count is that row's 380 pixels plus one of
  // the next.
  EXPECT_EQ(form->PixelsComputed() - pixelsBefore, static_cast<std::uint64_t>(width + 1));
  // The noise advanced once for each of those pixels whose count is within the limit.
  const ViewBounds read{1.25f, -1.5f, 1.25f, -1.25f};
  // The initializer lists Xmin second and Ymin last, so only Xmin differs from the default view.
  const Steps steps = PixelSteps(read, width, 239);
  std::uint64_t state = stateBefore;
  // The loop includes `width` itself: i = 380 gives column 0 of row 1, the one pixel computed
  // after the stop.
  for (int i = 0; i <= width; ++i) {
    const Point c = PixelPoint(i % width, i / width, steps.StepX, steps.StepY, read.Xmin, read.Ymin);
    if (EscapeCount(c.Re, c.Im, 512) <= 512) state = state * NoiseSource::Multiplier + 1;
  }
  EXPECT_EQ(NoiseSource::Instance().State(), state);

  EXPECT_EQ(Status(1), "Avbruten.");
  EXPECT_EQ(form->cmdStart->text(), "Starta");
  EXPECT_TRUE(form->cmdAbout->isEnabled());
  EXPECT_TRUE(form->cmdExit->isEnabled());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(form->IsZoomEnabled());
  EXPECT_FALSE(form->IsBusy());
  // The stop resets the stored bounds but not the fields, so the two disagree until a render reads
  // the fields again.
  EXPECT_EQ(form->Bounds(), DefaultBounds);
  EXPECT_EQ(form->txtXmin->text(), "-1,5") << "the fields keep what the render read";
  EXPECT_TRUE(errors.isEmpty());
  // The start screen: black corners, white text in the middle.
  EXPECT_EQ(Picture().pixel(0, 0), qRgb(0, 0, 0));
}

TEST_F(WindowTest, BoundThatDoesNotConvertKeepsWhatWasReadAndReturnsToIdle) {
  Type(form->txtXmin, "-1");
  Type(form->txtXmax, "0,5");
  Type(form->txtYmin, "abc");
  Press();
  ASSERT_EQ(errors, QStringList{"'abc' is not a valid floating point value"});
  EXPECT_EQ(platform::DisplayedMessage(errors[0]), "'abc' is not a valid floating point value.");
  // Each bound is stored as soon as it converts. Xmin and Xmax have already changed when "abc"
  // fails, and Ymin keeps its default.
  EXPECT_EQ(form->Bounds().Xmin, -1.0f);
  EXPECT_EQ(form->Bounds().Xmax, 0.5f);
  EXPECT_EQ(form->Bounds().Ymin, -1.25f);
  EXPECT_EQ(form->Bounds().Ymax, 1.25f);
  EXPECT_EQ(form->cmdStart->text(), "Starta");
  EXPECT_FALSE(form->IsBusy());
  EXPECT_FALSE(form->IsZoomEnabled());
  EXPECT_TRUE(form->cmdAbout->isEnabled());
  EXPECT_TRUE(form->cmdExit->isEnabled());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Status(1), "Avbruten.");

  // The next press starts a render that completes.
  Type(form->txtYmin, "-1");
  const auto pixels = form->PixelsComputed();
  Press();
  // A complete render computes each pixel once, 380 * 239 = 90820, so nothing of the failed
  // attempt lingers.
  EXPECT_EQ(form->PixelsComputed() - pixels, 380u * 239u);
  EXPECT_EQ(errors.size(), 1);
}

// The texts typed into the two X fields, and the one message expected from the render they cause.
struct FaultCase {
  const char *xmin, *xmax;
  const char *message;
};
void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.xmin << " to " << c.xmax; }

class RenderFault : public WindowTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RenderFault, ReachesTheErrorBoxOnceAndTheWindowStaysUsable) {
  Type(form->txtXmin, GetParam().xmin);
  Type(form->txtXmax, GetParam().xmax);
  Press();
  EXPECT_EQ(errors, QStringList{GetParam().message});
  EXPECT_EQ(form->cmdStart->text(), "Starta");
  EXPECT_FALSE(form->IsBusy());
  // These are the default X bounds again, so the second render must equal the renderer's picture
  // without arguments.
  Type(form->txtXmin, "-2");
  Type(form->txtXmax, "1,25");
  Press();
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(Picture(), RendererPicture({}));
}

// Single precision ends near 3.4E38. 1E39 is beyond it as typed. -3E38 and 3E38 both fit, but
// their distance of 6E38 does not. 1E20 and 2E20 fit, and so does their distance, but 1E20 squared
// is 1E40.
INSTANTIATE_TEST_SUITE_P(
    Faults, RenderFault,
    ::testing::Values(FaultCase{"1E39", "0", "Floating point overflow"},
                      FaultCase{"-3E38", "3E38", "Floating point overflow"}, // the step leaves single range
                      FaultCase{"1E20", "2E20", "Floating point overflow"}));

TEST_F(WindowTest, LateStopRequestIsDroppedWhenTheRenderCompletes) {
  // DuringRender acts after the first row, which is also the last here, so the stop arrives with
  // no pixel left to compute.
  SetPictureSize(20, 1);
  DuringRender([&] { QTest::mouseClick(form->cmdStart, Qt::LeftButton); }); // after the last row
  Press();
  EXPECT_EQ(form->cmdStart->text(), "Starta");
  EXPECT_TRUE(form->IsZoomEnabled()) << "the render completed";
  const auto pixels = form->PixelsComputed();
  Press();
  // A request left standing would cut this render short; all 20 pixels of the single row must be
  // computed.
  EXPECT_EQ(form->PixelsComputed() - pixels, 20u) << "the next render is not cancelled";
}

TEST_F(WindowTest, StartAfterAStopInTheSameDispatchIsRefused) {
  const auto pixels = form->PixelsComputed();
  DuringRender([&] {
    QTest::mouseClick(form->cmdStart, Qt::LeftButton); // stop
    QTest::mouseClick(form->cmdStart, Qt::LeftButton); // start while the render still runs
  });
  Press();
  // 381 is one row and one pixel, the same as for a single stop. A nested render would have added
  // up to 90820 more.
  EXPECT_EQ(form->PixelsComputed() - pixels, 381u) << "no render ran inside the first";
  EXPECT_EQ(form->cmdStart->text(), "Starta");
  EXPECT_FALSE(form->IsBusy());
  EXPECT_EQ(Status(1), "Avbruten.");
}

TEST_F(WindowTest, SchemeChoiceStartsWhenIdleAndStopsWhenBusy) {
  const auto pixels = form->PixelsComputed();
  form->cmbColorScheme->setCurrentIndex(2);
  EXPECT_EQ(form->PixelsComputed() - pixels, 380u * 239u);
  EXPECT_TRUE(Status(1).startsWith("Uppritad"));

  // The key moves the list from 2 to 3. While busy the change only stops the running render, yet
  // the new choice stays selected for the next one.
  DuringRender([&] { QTest::keyClick(form->cmbColorScheme, Qt::Key_Down); });
  Press();
  EXPECT_EQ(Status(1), "Avbruten.");
  EXPECT_EQ(form->cmbColorScheme->currentIndex(), 3);
}

TEST_F(WindowTest, ResizeDuringARenderChangesNothing) {
  DuringRender([&] {
    form->resize(500, 450);
    // Delivers the resize events inside the render, which is the case under test, rather than
    // after it.
    QApplication::processEvents();
  });
  Press();
  EXPECT_EQ(form->PaintBox1->size(), QSize(380, 239));
  EXPECT_EQ(Status(0), "Mandelbrot 380 x 239");
  EXPECT_TRUE(form->IsZoomEnabled()) << "the view was not reset";
  EXPECT_EQ(Picture(), RendererPicture({}));
}

TEST_F(WindowTest, ClosingDuringARenderEndsTheProgramAfterIt) {
  bool visibleDuring = false;
  DuringRender([&] {
    form->close();
    // Noted here and checked after Press: the window must outlast the render that is still using
    // it.
    visibleDuring = form->isVisible();
  });
  Press();
  EXPECT_TRUE(visibleDuring);
  EXPECT_TRUE(Status(1).startsWith("Uppritad")) << "the render ran to its end";
  // The delayed close is carried out from the event loop, so it needs a turn of the loop after the
  // render has returned.
  QApplication::processEvents();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(platform::Application::TerminateRequested());
}

TEST_F(WindowTest, LimitTypedDuringARenderAppliesFromTheNextRow) {
  Type(form->txtXmin, "-1");
  // Late enough that the workers have computed rows ahead with the old limit.
  AfterRows(50, [&] { Type(form->txtMaxIterations, "20"); });
  Press();
  EXPECT_EQ(form->txtXmin->text(), "-1") << "the fields show the bounds the render read";
  // The view was read from the fields: Xmin -1 with the default steps of that view.
  const Steps steps = PixelSteps({1.25f, -1.0f, 1.25f, -1.25f}, 380, 239);
  QImage manual(380, 239, QImage::Format_RGB32);
  for (int row = 0; row < 239; ++row)
    for (int column = 0; column < 380; ++column) {
      // The limit changes once 50 rows, 0 to 49, are drawn. A row computed ahead with 512 and
      // shown unchanged from row 50 on would make the pictures differ.
      const float limit = row < 50 ? 512.0f : 20.0f;
      const Point c = PixelPoint(column, row, steps.StepX, steps.StepY, -1.0f, -1.25f);
      const ColorValue v =
          ResolveColor(SchemeColor(0, EscapeCount(c.Re, c.Im, limit), static_cast<int>(limit)));
      // A ColorValue keeps red in its lowest byte, then green, then blue, so 0x0000FF becomes
      // qRgb(255, 0, 0).
      manual.setPixel(column, row, qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF));
    }
  EXPECT_EQ(Picture(), manual);
}

TEST_F(WindowTest, RightClickDuringARenderResetsWithoutStoppingIt) {
  Type(form->txtXmin, "-1");
  Type(form->txtYmin, "-1");
  AfterRows(50, [&] { QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(50, 50)); });
  Press();
  EXPECT_TRUE(Status(1).startsWith("Uppritad")) << "the render was not stopped";
  // A render that completes normally leaves zoom on; the reset during this one keeps it off even
  // though the render ran to its end.
  EXPECT_FALSE(form->IsZoomEnabled());
  EXPECT_EQ(form->txtXmin->text(), "-2");
  EXPECT_EQ(form->Bounds(), DefaultBounds);
  // Rows before the click from the view read; later rows from the default origin with the old steps.
  const Steps steps = PixelSteps({1.25f, -1.0f, 1.25f, -1.0f}, 380, 239);
  QImage manual(380, 239, QImage::Format_RGB32);
  for (int row = 0; row < 239; ++row)
    for (int column = 0; column < 380; ++column) {
      // Only the origin jumps at row 50, from (-1, -1) to (-2, -1.25). The steps still belong to a
      // view 2.25 wide, so the later rows run from -2 to about 0.25 instead of 1.25.
      const float xmin = row < 50 ? -1.0f : -2.0f;
      const float ymin = row < 50 ? -1.0f : -1.25f;
      const Point c = PixelPoint(column, row, steps.StepX, steps.StepY, xmin, ymin);
      const ColorValue v = ResolveColor(SchemeColor(0, EscapeCount(c.Re, c.Im, 512), 512));
      manual.setPixel(column, row, qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF));
    }
  EXPECT_EQ(Picture(), manual);
}

} // namespace
} // namespace vortelia::testing

// The view history driven by real keys and mouse buttons: each step back or
// forward draws exactly the picture of the view it returns to.

#include "keeper_fixture.h"

namespace vortelia::testing {
namespace {

class History : public KeeperTest {};

const QStringList DefaultFields{"-2", "1,25", "-1,25", "1,25"};
const QStringList ZoomedFields{"-1,1875", "0,4375", "-0,622384965419769", "0,632845163345337"};

TEST_F(History, BackForwardAndUndoOfTheResetDrawTheViewsTheyReturnTo) {
  Press();
  Drag({95, 60}, {285, 180});
  const ViewBounds zoomed = form->Bounds();
  QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(10, 20)); // a stray click
  ASSERT_EQ(form->Bounds().Xmin, form->Bounds().Xmax);

  Back();
  EXPECT_EQ(Fields(), ZoomedFields);
  EXPECT_EQ(form->Bounds(), zoomed);
  EXPECT_EQ(Picture(), Reference(zoomed));
  EXPECT_TRUE(Status(1).startsWith("Uppritad"));

  Back();
  EXPECT_EQ(Fields(), DefaultFields);
  EXPECT_EQ(Picture(), Reference(DefaultBounds));

  Forward();
  EXPECT_EQ(Fields(), ZoomedFields);
  EXPECT_EQ(Picture(), Reference(zoomed));

  // The reset is a step of its own: undone, the zoomed view comes back.
  QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_FALSE(form->IsZoomEnabled());
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Fields(), ZoomedFields);
  EXPECT_EQ(Picture(), Reference(zoomed));
  EXPECT_TRUE(form->IsZoomEnabled());

  // Redone, the default view is drawn.
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Fields(), DefaultFields);
  EXPECT_EQ(Picture(), Reference(DefaultBounds));
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(History, ANewViewAfterGoingBackDropsTheViewsAhead) {
  Press();
  Drag({95, 60}, {285, 180});
  Back();
  Drag({10, 10}, {100, 80});
  const QStringList second = Fields();
  const auto pixels = form->PixelsComputed();
  Forward(); // the first zoom is gone
  EXPECT_EQ(form->PixelsComputed(), pixels);
  EXPECT_EQ(Fields(), second);
  Back();
  EXPECT_EQ(Fields(), DefaultFields);
  EXPECT_EQ(form->PixelsComputed() - pixels, 380u * 239u);
  Back(); // nothing before the first view
  EXPECT_EQ(form->PixelsComputed() - pixels, 380u * 239u);
  // Drawing the current view again adds nothing: one step forward is the second zoom.
  Press();
  Forward();
  EXPECT_EQ(Fields(), second);
}

TEST_F(History, LimitAndSchemeComeBackWithTheirViewWithoutTheirHandlers) {
  form->txtMaxIterations->setText("100");
  form->cmbColorScheme->setCurrentIndex(2); // a choice starts a render
  form->cmbColorScheme->setCurrentIndex(1);
  form->txtMaxIterations->setText("50");
  Press();

  const auto pixels = form->PixelsComputed();
  Back();
  EXPECT_EQ(form->PixelsComputed() - pixels, 380u * 239u) << "one render, no second one from a handler";
  EXPECT_EQ(form->txtMaxIterations->text(), "100");
  EXPECT_EQ(form->UpDown1->Position(), 100);
  EXPECT_EQ(form->Limit(), 100.0f);
  EXPECT_EQ(form->cmbColorScheme->currentIndex(), 1);
  EXPECT_EQ(Picture(), Reference(DefaultBounds, 100, 1));
  Back();
  EXPECT_EQ(form->cmbColorScheme->currentIndex(), 2);
  EXPECT_EQ(Picture(), Reference(DefaultBounds, 100, 2));
}

TEST_F(History, MouseBackAndForwardButtonsOverAnyControl) {
  Press();
  Drag({95, 60}, {285, 180});
  QTest::mouseClick(form->PaintBox1, Qt::BackButton, {}, QPoint(50, 50));
  EXPECT_EQ(Fields(), DefaultFields);
  EXPECT_TRUE(form->IsZoomEnabled()) << "the back button is not the right button";
  QTest::mouseClick(form->cmdExit, Qt::ForwardButton);
  EXPECT_EQ(Fields(), ZoomedFields);
  EXPECT_EQ(Picture(), Reference(form->Bounds()));
}

TEST_F(History, DuringARenderAStepStopsItAndLeavesTheViewInTheFields) {
  Press();
  Drag({95, 60}, {285, 180});
  QString refusal;
  DuringRender([&] {
    Key(Qt::Key_S, Qt::ControlModifier);
    refusal = Status(1);
    Back();
  });
  Press(); // draws the zoomed view again, and goes back during it
  EXPECT_EQ(refusal, QString::fromUtf8("V\u00e4nta tills bilden \u00e4r f\u00e4rdig."));
  EXPECT_EQ(chooserCalls, 0);
  EXPECT_EQ(Status(1), "Avbruten.");
  EXPECT_EQ(Fields(), DefaultFields);
  EXPECT_FALSE(form->IsZoomEnabled());
  // As after a band released during a render, "Starta" draws what the fields show.
  Press();
  EXPECT_EQ(Picture(), Reference(DefaultBounds));
  Forward();
  EXPECT_EQ(Fields(), ZoomedFields);
}

// A held key steps once: its repeats are dropped, so that holding Alt+Left
// neither skips views nor stops the render it started.
TEST_F(History, AHeldKeyStepsOnce) {
  Press();
  Drag({95, 60}, {285, 180});
  Drag({10, 10}, {100, 80});
  QWidget *target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : form.get();
  QTest::simulateEvent(target, true, Qt::Key_Left, Qt::AltModifier, QString(), false);
  for (int repeat = 0; repeat < 3; ++repeat)
    QTest::simulateEvent(target, true, Qt::Key_Left, Qt::AltModifier, QString(), true);
  QTest::simulateEvent(target, false, Qt::Key_Left, Qt::AltModifier, QString(), false);
  EXPECT_EQ(Fields(), ZoomedFields);
  EXPECT_TRUE(Status(1).startsWith("Uppritad"));
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST(ViewHistoryCapacity, KeepsTheLatestViewsAndCountsThemOnce) {
  ViewHistory history;
  for (int i = 0; i < 1200; ++i) {
    history.Record({{1.0f, static_cast<float>(i), 1.0f, 0.0f}, 512, 0});
    history.Record({{1.0f, static_cast<float>(i), 1.0f, 0.0f}, 512, 0});
  }
  EXPECT_EQ(history.Size(), ViewHistory::Capacity);
  int steps = 0;
  std::optional<View> oldest;
  while (const auto view = history.Back()) {
    oldest = view;
    ++steps;
  }
  EXPECT_EQ(steps, 999);
  EXPECT_EQ(oldest->Bounds.Xmin, 200.0f);
}

} // namespace
} // namespace vortelia::testing

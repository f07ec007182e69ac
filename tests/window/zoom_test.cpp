// The rubber band driven by real mouse events on the picture.

#include "window_fixture.h"

namespace vortelia::testing {
namespace {

class Band : public WindowTest {
protected:
  // Sends press, a move to the midpoint, a move to the end and the release, so that the handlers
  // see a band growing in two steps. Points are pixels of the picture, and may lie outside it.
  void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(form->PaintBox1, button, {}, from);
    QTest::mouseMove(form->PaintBox1, (from + to) / 2);
    QTest::mouseMove(form->PaintBox1, to);
    QTest::mouseRelease(form->PaintBox1, button, {}, to);
  }
  // The fields' texts, not the model's bounds: the tests compare the two separately because they
  // can differ.
  QStringList Fields() const {
    return {form->txtXmin->text(), form->txtXmax->text(), form->txtYmin->text(), form->txtYmax->text()};
  }
};

TEST_F(Band, ZoomsTheDrawnPictureToTheBandAndDrawsIt) {
  Press();
  const auto pixels = form->PixelsComputed();
  Drag({95, 60}, {285, 180});
  // The picture is 380 x 239 over -2..1.25 and -1.25..1.25, so column 95 gives -2 + 3.25 * 95 /
  // 380 = -1.1875 and row 60 gives -1.25 + 2.5 * 60 / 239 = -0.62238.
  EXPECT_EQ(Fields(), (QStringList{"-1,1875", "0,4375", "-0,622384965419769", "0,632845163345337"}));
  EXPECT_EQ(form->PixelsComputed() - pixels, 380u * 239u) << "the release draws the new view";
  EXPECT_EQ(form->Bounds().Xmin, -1.1875f);
  EXPECT_TRUE(form->IsZoomEnabled());
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Band, DraggedUpAndLeftMirrorsAndAClickGivesOnePoint) {
  Press();
  Drag({285, 180}, {95, 60});
  // The corner of the press goes to the minimum fields and that of the release to the maximum
  // ones, without sorting.
  EXPECT_EQ(Fields(), (QStringList{"0,4375", "-1,1875", "0,632845163345337", "-0,622384965419769"}));
  EXPECT_GT(form->Bounds().Xmin, form->Bounds().Xmax);

  QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(10, 20));
  const ViewBounds b = form->Bounds();
  EXPECT_EQ(b.Xmin, b.Xmax);
  EXPECT_EQ(b.Ymin, b.Ymax);
  EXPECT_EQ(form->txtXmin->text(), form->txtXmax->text());
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Band, CornersPastThePicturesEdgesAreNotClamped) {
  Press();
  // Column -38 is a tenth of the width before the left edge: -2 - 0.325 = -2.325.
  Drag({-38, -24}, {418, 263}); // past every edge
  EXPECT_LT(form->Bounds().Xmin, DefaultBounds.Xmin);
  EXPECT_GT(form->Bounds().Ymax, DefaultBounds.Ymax);
}

TEST_F(Band, OutlineFollowsThePointerAndIsUndrawnAtEachMove) {
  Press();
  const QImage drawn = Picture();
  QTest::mousePress(form->PaintBox1, Qt::LeftButton, {}, QPoint(50, 40));
  QTest::mouseMove(form->PaintBox1, QPoint(120, 90));
  QImage banded = Picture();
  // (80, 40) lies on the top edge of the band (50, 40)-(120, 90). The mask flips the colours and
  // leaves alpha alone.
  EXPECT_EQ(banded.pixel(80, 40), drawn.pixel(80, 40) ^ 0x00FFFFFFu) << "the outline inverts";
  EXPECT_EQ(banded.pixel(80, 60), drawn.pixel(80, 60)) << "the inside is untouched";
  QTest::mouseMove(form->PaintBox1, QPoint(70, 60));
  banded = Picture();
  EXPECT_EQ(banded.pixel(100, 40), drawn.pixel(100, 40)) << "the previous band is undrawn";
  // This point is on the top edge of both bands, so it must have been inverted, restored and
  // inverted again.
  EXPECT_EQ(banded.pixel(60, 40), drawn.pixel(60, 40) ^ 0x00FFFFFFu);
  // A right press ends the band: start screen, and the release does nothing.
  QTest::mousePress(form->PaintBox1, Qt::RightButton, {}, QPoint(70, 60));
  // Counted after the right press, so that the comparison covers the left release alone.
  const auto pixels = form->PixelsComputed();
  QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, {}, QPoint(70, 60));
  EXPECT_EQ(form->PixelsComputed(), pixels);
  EXPECT_FALSE(form->IsZoomEnabled());
  EXPECT_EQ(form->Bounds(), DefaultBounds);
}

TEST_F(Band, DoesNothingOnTheStartScreenOrWithTheMiddleButton) {
  const QImage start = Picture();
  const auto pixels = form->PixelsComputed();
  Drag({20, 20}, {200, 150});
  EXPECT_EQ(form->PixelsComputed(), pixels);
  EXPECT_EQ(Picture(), start);

  Press();
  const QImage drawn = Picture();
  Drag({20, 20}, {200, 150}, Qt::MiddleButton);
  EXPECT_EQ(Picture(), drawn);
  EXPECT_EQ(form->Bounds().Xmin, -2.0f);
}

TEST_F(Band, RightButtonRestoresDefaultsInModelAndFields) {
  Press();
  Drag({95, 60}, {285, 180});
  // Typed but not drawn, so field and model differ before the right click.
  form->txtYmax->setText("9");
  QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_EQ(Fields(), (QStringList{"-2", "1,25", "-1,25", "1,25"}));
  EXPECT_EQ(form->Bounds(), DefaultBounds);
  EXPECT_FALSE(form->IsZoomEnabled());
}

TEST_F(Band, ReleasedDuringARenderStopsItAndKeepsTheZoomedFields) {
  Press();
  // Must be queued before Press(), which returns only when the render is over.
  DuringRender([&] { Drag({95, 60}, {285, 180}); });
  Press();
  EXPECT_EQ(Status(1), "Avbruten.");
  EXPECT_EQ(Fields(), (QStringList{"-1,1875", "0,4375", "-0,622384965419769", "0,632845163345337"}));
  EXPECT_EQ(form->Bounds(), DefaultBounds);
  EXPECT_FALSE(form->IsZoomEnabled());
  // The next press draws the zoomed rectangle.
  Press();
  EXPECT_EQ(form->Bounds().Xmin, -1.1875f);
  EXPECT_TRUE(Status(1).startsWith("Uppritad"));
}

} // namespace
} // namespace vortelia::testing

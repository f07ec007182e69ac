// On a screen with a device pixel ratio above 1 (run with QT_SCALE_FACTOR=2):
// the picture has the screen's pixels and equals the renderer's picture at
// that size, the mouse, the band and the wheel work in those pixels, and the start
// screen is drawn at that resolution. At a ratio of 1 these tests skip.

#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include "renderer_process.h"
#include "window_fixture.h"

namespace vortelia::testing {
namespace {

class Scaled : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (form->PaintBox1->PixelRatio() != 2.0) GTEST_SKIP() << "needs QT_SCALE_FACTOR=2";
  }
  QImage ScreenPixels() const {
    return form->PaintBox1->Picture().copy(0, 0, form->PaintBox1->PixelWidth(),
                                           form->PaintBox1->PixelHeight());
  }
  // What the control shows on the screen, pixel for pixel.
  QImage Shown() const { return form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(Scaled, PictureHasTheScreensPixelsAndEqualsTheRenderersAtThatSize) {
  EXPECT_EQ(form->PaintBox1->size(), QSize(380, 239)) << "the layout is unchanged";
  EXPECT_EQ(Status(0), "Mandelbrot 760 x 478");
  Press();
  EXPECT_TRUE(errors.isEmpty());
  const QImage expected = RendererPicture({"--size", "760x478"});
  EXPECT_EQ(ScreenPixels(), expected);
  EXPECT_EQ(Shown(), expected) << "one picture pixel to one screen pixel";
}

TEST_F(Scaled, DragInLogicalCoordinatesZoomsToTheBandOfTheDoubledPicture) {
  Press();
  const QImage drawn = ScreenPixels();
  QTest::mousePress(form->PaintBox1, Qt::LeftButton, {}, QPoint(95, 60));
  QTest::mouseMove(form->PaintBox1, QPoint(190, 120));
  // The outline is one screen pixel wide, at the doubled corners.
  const QImage banded = ScreenPixels();
  EXPECT_EQ(banded.pixel(300, 120), drawn.pixel(300, 120) ^ 0x00FFFFFFu);
  EXPECT_EQ(banded.pixel(300, 121), drawn.pixel(300, 121)) << "one pixel wide";
  EXPECT_EQ(banded.pixel(190, 200), drawn.pixel(190, 200) ^ 0x00FFFFFFu);
  EXPECT_EQ(banded.pixel(191, 200), drawn.pixel(191, 200));
  QTest::mouseMove(form->PaintBox1, QPoint(285, 180));
  QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, {}, QPoint(285, 180));

  const QString bounds =
      QString::fromUtf8(RendererOutput({"--size", "760x478", "--print-bounds", "--zoom", "190,120,570,360"}))
          .trimmed();
  const QStringList fields{form->txtXmin->text(), form->txtXmax->text(), form->txtYmin->text(),
                           form->txtYmax->text()};
  EXPECT_EQ(fields.join(' ').replace(',', '.'), bounds);
  const QStringList view = bounds.split(' ');
  ASSERT_EQ(view.size(), 4);
  EXPECT_EQ(ScreenPixels(), RendererPicture({"--size", "760x478", "--xmin", view[0], "--xmax", view[1],
                                             "--ymin", view[2], "--ymax", view[3]}));
}

// A notch of the wheel is about the screen pixel under the pointer: the
// pointer's position at twice its coordinates, as a press reports it.
TEST_F(Scaled, ANotchZoomsAboutTheScreenPixelUnderThePointer) {
  Press();
  const QPointF at(50.5, 30);
  QWheelEvent wheel(at, form->PaintBox1->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(form->PaintBox1, &wheel);
  const QString bounds =
      QString::fromUtf8(RendererOutput({"--size", "1520x956", "--print-bounds", "--zoom", "101,60,861,538"}))
          .trimmed();
  const QStringList fields{form->txtXmin->text(), form->txtXmax->text(), form->txtYmin->text(),
                           form->txtYmax->text()};
  EXPECT_EQ(fields.join(' ').replace(',', '.'), bounds);
  const QStringList view = bounds.split(' ');
  ASSERT_EQ(view.size(), 4);
  EXPECT_EQ(ScreenPixels(), RendererPicture({"--size", "760x478", "--xmin", view[0], "--xmax", view[1],
                                             "--ymin", view[2], "--ymax", view[3]}));
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Scaled, StartScreenTextIsDrawnAtTheScreensResolution) {
  const QImage picture = ScreenPixels();
  ASSERT_EQ(picture.size(), QSize(760, 478));
  // A text drawn at half the resolution and scaled up is made of 2 x 2 blocks.
  int rows = 0;
  bool finerThanBlocks = false;
  for (int y = 0; y < picture.height(); ++y) {
    bool white = false;
    for (int x = 0; x < picture.width(); ++x) {
      white = white || qGray(picture.pixel(x, y)) > 128;
      finerThanBlocks = finerThanBlocks || picture.pixel(x, y) != picture.pixel(x & ~1, y & ~1);
    }
    rows += white ? 1 : 0;
  }
  EXPECT_TRUE(finerThanBlocks);
  EXPECT_GT(rows, 25) << "the 21-pixel font at twice the size";
  EXPECT_EQ(Shown(), picture);
}

// Run with two screens side by side, of ratios 1 and 2 (window_two_screens).
class TwoScreens : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (QGuiApplication::screens().size() != 2) GTEST_SKIP() << "needs two screens";
  }
};

TEST_F(TwoScreens, MovingToAScreenOfAnotherRatioIsAChangeOfSize) {
  QScreen *left = QGuiApplication::screens()[0];
  QScreen *right = QGuiApplication::screens()[1];
  ASSERT_EQ(right->devicePixelRatio(), 2.0);
  form->move(left->geometry().topLeft() + QPoint(20, 20));
  QApplication::processEvents();
  ASSERT_EQ(form->PaintBox1->PixelRatio(), 1.0);
  Press();
  ASSERT_TRUE(form->IsZoomEnabled());

  form->move(right->geometry().topLeft() + QPoint(20, 20));
  QApplication::processEvents();
  ASSERT_EQ(form->PaintBox1->PixelRatio(), 2.0);
  EXPECT_EQ(Status(0), "Mandelbrot 760 x 478");
  EXPECT_FALSE(form->IsZoomEnabled()) << "the start screen, as after any change of size";
  EXPECT_EQ(form->PaintBox1->Picture().size(), QSize(760, 478));
  Press();
  EXPECT_EQ(form->PaintBox1->Picture(), RendererPicture({"--size", "760x478"}));
}

} // namespace
} // namespace vortelia::testing

// The thin platform layer: the exception display, the picture's canvas,
// the About box, ending the program and a failing start-up.

#include <QLabel>

#include "core/errors.h"
#include "main/program.h"
#include "platform/about_box.h"
#include "platform/application.h"
#include "window_fixture.h"

namespace vortelia::testing {
namespace {

TEST(ExceptionDisplay, AppendsAFullStopOnlyAfterCharactersThatSortAfterIt) {
  // The comparison is strict and looks at the last character only. Letters and digits lie above
  // '.' (0x2E) and get the stop, as in "Svar: 0", while a final '.' does not sort after itself and
  // is not doubled. An empty message has no last character and stays empty.
  const std::pair<const char *, const char *> cases[] = {
      {"'abc' is not a valid floating point value", "'abc' is not a valid floating point value."},
      {"Floating point overflow", "Floating point overflow."},
      {"", ""},
      {"Done.", "Done."},
      {"Huh!", "Huh!"}, // '!' sorts before '.'
      {"a-", "a-"},     // '-' sorts before '.'
      {"x/", "x/."},    // '/' sorts after '.'
      {"'12'", "'12'"}, // an apostrophe sorts before '.'
      {"Svar: 0", "Svar: 0."},
  };
  for (const auto &[message, shown] : cases)
    EXPECT_EQ(platform::DisplayedMessage(QString::fromUtf8(message)), QString::fromUtf8(shown)) << message;
}

TEST(ExceptionDisplay, GuardShowsEachFailureOnce) {
  QStringList shown;
  // Replace hands back the display that was installed, and it is put back before `shown` goes out
  // of scope because the recorder writes through a pointer to that local.
  auto previous = platform::ExceptionDisplay::Replace(std::make_unique<RecordingDisplay>(&shown));
  platform::Guarded([] { throw ZeroDivideError(); });
  platform::Guarded([] { throw ConvertError("'x' is not a valid integer value"); });
  platform::Guarded([] {});
  platform::ExceptionDisplay::Replace(std::move(previous));
  // The recorder gets the raw messages in the order thrown, without a full stop, and the call that
  // throws nothing adds no entry.
  EXPECT_EQ(shown, (QStringList{"Floating point division by zero", "'x' is not a valid integer value"}));
}

TEST(ExceptionDisplay, MessageBoxHasTheTitleAnErrorIconAndOneButton) {
  platform::MessageBoxDisplay display;
  bool checked = false;
  // Show does not return until the box is closed, so the checks are queued first and run inside
  // the box's own event loop. A failed ASSERT leaves only the lambda, and `checked` then stays
  // false.
  QTimer::singleShot(0, [&] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "Vortelia");
    EXPECT_EQ(box->text(), "Floating point overflow.");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->buttons().size(), 1);
    checked = true;
    // Closing the box here is what lets Show return.
    box->accept();
  });
  display.Show("Floating point overflow");
  EXPECT_TRUE(checked);
}

TEST(PictureBox, ExclusiveOrOutlineDrawnTwiceRestoresThePicture) {
  platform::PictureBox box;
  box.resize(40, 30);
  QImage bitmap(40, 30, QImage::Format_BGR888);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      bitmap.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) % 256));
  box.ShowBitmap(bitmap);
  const QImage before = box.Picture();
  // Exclusive or with white flips every colour bit, so a second pass over the same pixels flips
  // them back. The clear brush keeps the inside out of it.
  box.Canvas().Mode = platform::PenMode::Xor;
  box.Canvas().PenColor = Qt::white;
  box.Canvas().Brush = platform::BrushStyle::Clear;
  // An ordinary band, the same with its corners swapped, a single point, one of which only the
  // right edge lies inside the 40 x 30 picture, and one a single unit wide and high.
  const int bands[][4] = {{5, 5, 20, 15}, {20, 15, 5, 5}, {7, 7, 7, 7}, {-10, -5, 20, 50}, {3, 9, 4, 10}};
  for (const auto &b : bands) {
    box.Rectangle(b[0], b[1], b[2], b[3]);
    // Without this check an outline that draws nothing would also pass the comparison after the
    // second call.
    EXPECT_NE(box.Picture(), before);
    box.Rectangle(b[0], b[1], b[2], b[3]);
    EXPECT_EQ(box.Picture(), before) << b[0] << "," << b[1] << "," << b[2] << "," << b[3];
  }
  // The outline inverts the pixel under it.
  box.Rectangle(5, 5, 20, 15);
  // The bitmap holds 5 * 6 = 30, 5 * 8 = 40 and 5 * 5 = 25 here, so the inverted pixel is 225,
  // 215, 230.
  EXPECT_EQ(box.Picture().pixel(5, 5), qRgb(255 - 30, 255 - 40, 255 - 25));
  EXPECT_EQ(box.Picture().pixel(6, 6), before.pixel(6, 6)) << "the inside is not filled";
}

// Every byte of every pixel lands in its own channel, also in the last column
// (read apart from the others) and with rows padded to four bytes (odd widths).
TEST(PictureBox, ShownBitmapsAndRowsHaveTheBitmapsPixels) {
  // At three bytes a pixel, widths 1, 2, 5 and 7 need 1, 2, 1 and 3 bytes of padding, and 64 needs
  // none (192 bytes).
  for (const int width : {1, 2, 5, 7, 64}) {
    QImage bitmap(width, 6, QImage::Format_BGR888);
    for (int y = 0; y < bitmap.height(); ++y)
      for (int x = 0; x < width; ++x)
        bitmap.setPixel(x, y, qRgb((x * 37 + y) % 256, (x * 11 + y * 53 + 1) % 256, 255 - (x + y) % 256));
    // QImage's comparison also takes the format into account, so the expected picture is converted
    // before it is compared.
    const QImage expected = bitmap.convertToFormat(QImage::Format_RGB32);
    platform::PictureBox box;
    box.resize(width, bitmap.height());
    box.ShowBitmap(bitmap);
    EXPECT_EQ(box.Picture(), expected) << "whole, width " << width;
    QImage next = bitmap.mirrored(true, true);
    // The end row is exclusive: rows 2, 3 and 4 come from the mirrored image, while 0, 1 and 5
    // must still show the first bitmap.
    ASSERT_TRUE(box.ShowRows(next, 2, 5));
    for (int y = 0; y < bitmap.height(); ++y)
      for (int x = 0; x < width; ++x)
        EXPECT_EQ(box.Picture().pixel(x, y), (y >= 2 && y < 5 ? next : bitmap).pixel(x, y))
            << "rows, width " << width << " at " << x << "," << y;
  }
}

TEST(PictureBox, ShowingABitmapCopiesIt) {
  platform::PictureBox box;
  box.resize(4, 4);
  QImage bitmap(4, 4, QImage::Format_BGR888);
  bitmap.fill(QColor(10, 20, 30));
  box.ShowBitmap(bitmap);
  // Painting over the caller's image afterwards must not reach the pixels already shown.
  bitmap.fill(Qt::black);
  EXPECT_EQ(box.Picture().pixel(1, 1), qRgb(10, 20, 30));
}

TEST_F(WindowTest, AboutBoxIsOwnedByTheWindowAndShowsNameTextAndIcon) {
  bool checked = false;
  // The click on the About button returns only after the modal box closes, so the checks are
  // queued before it.
  QTimer::singleShot(0, [&] {
    QWidget *box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parentWidget(), form.get());
    EXPECT_EQ(box->findChild<QLabel *>("AboutName")->text(), "Vortelia");
    const QString text = box->findChild<QLabel *>("AboutText")->text();
    EXPECT_EQ(text.count('\n'), 1);
    EXPECT_TRUE(text.endsWith("\nFördjupningsuppgift i Matematik E"));
    EXPECT_FALSE(box->findChild<QLabel *>("AboutIcon")->pixmap().isNull());
    checked = true;
    static_cast<QDialog *>(box)->accept();
  });
  QTest::mouseClick(form->cmdAbout, Qt::LeftButton);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WindowTest, AvslutaClosesTheWindowAndEndsTheProgram) {
  QTest::mouseClick(form->cmdExit, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(platform::Application::TerminateRequested());
}

TEST(Program, FailingStartUpShowsOneErrorBoxAndEndsWithZero) {
  QStringList shown;
  auto previous = platform::ExceptionDisplay::Replace(std::make_unique<RecordingDisplay>(&shown));
  // The lambda names its return type because a body that only throws would deduce void. The
  // exception must not leave RunProgram: it goes to the installed display, and the exit code is 0
  // all the same.
  const int code = RunProgram([]() -> QWidget * { throw ConvertError("'?' is not a valid integer value"); });
  platform::ExceptionDisplay::Replace(std::move(previous));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(shown, QStringList{"'?' is not a valid integer value"});
}

} // namespace
} // namespace vortelia::testing

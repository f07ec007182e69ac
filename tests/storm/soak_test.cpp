// The soak: a thousand renders in one process on a small picture, through every
// scheme, with zooms, resets and cancels between them. Resident memory after
// the thousandth render stays within 1 MB of that after the hundredth. Under
// AddressSanitizer, whose quarantine holds freed memory on purpose, the figures
// are printed but not bounded; LeakSanitizer checks for leaks at the end.

#include <QComboBox>

#include <iostream>

#include "storm_harness.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORTELIA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORTELIA_ADDRESS_SANITIZER 1
#endif
#endif

namespace vortelia::testing {
namespace {

class Soak : public WindowTest {};

TEST_F(Soak, ThousandRendersKeepResidentMemoryFlat) {
  SetPictureSize(60, 40);
  Type(form->txtMaxIterations, "200");
  ASSERT_EQ(form->Limit(), 200.0f);

  int renders = 0;
  int completed = 0;
  int cancelled = 0;
  long long residentAt100 = 0;
  std::uint64_t pixelsAtTurn = 0;
  const auto rendered = [&] {
    ASSERT_GT(form->PixelsComputed(), pixelsAtTurn) << "turn " << renders << " drew nothing";
    ++renders;
    if (Status(1).startsWith(QStringLiteral("Uppritad")))
      ++completed;
    else if (Status(1) == QStringLiteral("Avbruten."))
      ++cancelled;
    if (renders == 100) residentAt100 = ResidentBytes();
  };
  const auto pixelsBefore = form->PixelsComputed();

  while (renders < 1000 && !HasFailure()) {
    pixelsAtTurn = form->PixelsComputed();
    switch (renders % 8) {
    case 0: // the next scheme: a new choice starts a render
    case 4:
      if (form->cmbColorScheme->currentIndex() == SchemeCount - 1)
        QTest::keyClick(form->cmbColorScheme, Qt::Key_Home);
      else
        QTest::keyClick(form->cmbColorScheme, Qt::Key_Down);
      break;
    case 1: // a band on the finished picture, dragged either way
    case 5: {
      const int x1 = 5 + renders % 20, y1 = 4 + renders % 13;
      const int x2 = renders % 16 < 8 ? x1 + 30 : x1 - 5, y2 = renders % 3 == 0 ? y1 + 20 : y1 - 4;
      QTest::mousePress(form->PaintBox1, Qt::LeftButton, {}, QPoint(x1, y1));
      QTest::mouseMove(form->PaintBox1, QPoint(x2, y2));
      QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, {}, QPoint(x2, y2));
      break;
    }
    case 2: // "Avbryt" after the first row
      DuringRender([&] { QTest::mouseClick(form->cmdStart, Qt::LeftButton); });
      Press();
      break;
    case 6: // a band released during the render stops it
      DuringRender([&] {
        QTest::mousePress(form->PaintBox1, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(form->PaintBox1, QPoint(40, 30));
        QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, {}, QPoint(40, 30));
      });
      Press();
      break;
    case 7: // back to the default view, then draw it
      QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(3, 3));
      Press();
      break;
    default: Press(); break;
    }
    rendered();
    QApplication::processEvents();
  }
  const long long residentAt1000 = ResidentBytes();

  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(completed + cancelled, 1000);
  EXPECT_GE(cancelled, 200);
  EXPECT_GT(form->PixelsComputed() - pixelsBefore, 500u * 60u * 40u);
  std::cout << "soak: " << renders << " renders (" << completed << " completed, " << cancelled
            << " cancelled); resident memory after the 100th " << residentAt100 / 1024
            << " KiB, after the 1000th " << residentAt1000 / 1024 << " KiB, growth "
            << (residentAt1000 - residentAt100) / 1024 << " KiB\n";
  RecordProperty("resident_kib_at_100", static_cast<int>(residentAt100 / 1024));
  RecordProperty("resident_kib_at_1000", static_cast<int>(residentAt1000 / 1024));
#ifndef VORTELIA_ADDRESS_SANITIZER
  EXPECT_LE(residentAt1000 - residentAt100, 1024LL * 1024LL);
#endif
}

} // namespace
} // namespace vortelia::testing

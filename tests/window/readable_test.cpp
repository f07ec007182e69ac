// Where the controls differ from Qt's defaults: texts written into fields
// show from their start, the scheme list's items are 13 pixels high, and the
// wheel changes the scheme only while the list has the keyboard focus; every
// text the program puts into status panel 1 fits it at the window's first size.

#include <QAbstractItemView>
#include <QToolButton>
#include <QWheelEvent>

#include "main/keeper_texts.h"
#include "main/window_texts.h"
#include "numbers/number_formats.h"
#include "window_fixture.h"

namespace vortelia::testing {
namespace {

class Readable : public WindowTest {
protected:
  void Focus(QWidget *widget) {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    widget->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(widget->hasFocus());
  }
  // Where the field's caret is drawn once the field has been painted: the
  // field scrolls so that the caret shows.
  static int CaretLeft(QLineEdit *field) {
    field->grab();
    return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
  }
  void Wheel(int delta) {
    QComboBox *list = form->cmbColorScheme;
    const QPointF at(list->width() / 2.0, list->height() / 2.0);
    QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &wheel);
  }
};

TEST_F(Readable, TextsWrittenByTheProgramShowFromTheirFirstCharacter) {
  Focus(form->cmdStart);
  Press();
  QTest::mousePress(form->PaintBox1, Qt::LeftButton, {}, QPoint(95, 60));
  QTest::mouseMove(form->PaintBox1, QPoint(285, 180));
  QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, {}, QPoint(285, 180));
  ASSERT_EQ(form->txtYmin->text(), "-0,622384965419769");
  for (QLineEdit *field : {form->txtXmin, form->txtXmax, form->txtYmin, form->txtYmax}) {
    SCOPED_TRACE(field->objectName().toStdString());
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_LT(CaretLeft(field), 5) << "the field shows the start of " << field->text().toStdString();
    EXPECT_EQ(field->toolTip(), field->text()) << "the tooltip holds the whole text";
  }
  // The spin arrows write the limit into the field the same way.
  form->txtMaxIterations->setText("32767");
  QTest::mouseClick(form->UpDown1->DownButton(), Qt::LeftButton);
  ASSERT_EQ(form->txtMaxIterations->text(), "32766");
  EXPECT_EQ(form->txtMaxIterations->cursorPosition(), 0);
  EXPECT_LT(CaretLeft(form->txtMaxIterations), 5);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Readable, TypingKeepsTheCaretAfterWhatWasTypedAndTheTooltipFollows) {
  Focus(form->txtXmin);
  form->txtXmin->selectAll();
  QTest::keyClicks(form->txtXmin, "-1,234567");
  EXPECT_EQ(form->txtXmin->text(), "-1,234567");
  EXPECT_EQ(form->txtXmin->cursorPosition(), 9);
  EXPECT_EQ(form->txtXmin->toolTip(), "-1,234567");
}

TEST_F(Readable, SchemeListItemsAreThirteenPixelsHigh) {
  QComboBox *list = form->cmbColorScheme;
  for (int row = 0; row < list->count(); ++row)
    EXPECT_EQ(list->view()->sizeHintForRow(row), 13) << list->itemText(row).toStdString();
  list->showPopup();
  ASSERT_TRUE(list->view()->isVisible());
  for (int row = 0; row < list->count(); ++row)
    EXPECT_EQ(list->view()->visualRect(list->model()->index(row, 0)).height(), 13);
  list->hidePopup();
  EXPECT_EQ(list->geometry(), QRect(255, 30, 102, 21)) << "the closed list keeps its place and size";
}

TEST_F(Readable, WheelChangesTheSchemeOnlyWhenTheListHasTheFocus) {
  Focus(form->cmdStart);
  Wheel(-120);
  EXPECT_EQ(form->cmbColorScheme->currentIndex(), 0);
  EXPECT_EQ(form->Refreshes(), 0u) << "no render started";
  EXPECT_TRUE(form->cmdStart->hasFocus()) << "the wheel does not take the focus";

  Focus(form->cmbColorScheme);
  Wheel(-120);
  EXPECT_EQ(form->cmbColorScheme->currentIndex(), 1);
  EXPECT_TRUE(Status(1).startsWith("Uppritad")) << "a chosen scheme draws the picture";
}

// Measured with the bar's own font in the panel's text area at the stored
// client size, where panel 1 is 243 pixels wide.
TEST_F(Readable, EveryStatusTextFitsPanelOneAtTheFirstSize) {
  platform::StatusBar *bar = form->StatusBar1;
  ASSERT_EQ(bar->Panel(1).Width, 243);
  const DecimalSeparator comma = DecimalSeparator::Comma();
  QStringList texts = {texts::CreditLine, texts::StatusWorking, texts::StatusCancelled,
                       texts::NoPictureToSave, texts::NoPictureToCopy, texts::WaitForPicture,
                       texts::MixedPicture, texts::PictureCopied, texts::PictureSaved(texts::SuggestedName),
                       texts::PictureSaved("mandelbrot-detalj-2.png"),
                       // The wheel's limits.
                       QString::fromUtf8("Det går inte att zooma in längre."),
                       QString::fromUtf8("Det går inte att zooma ut längre.")};
  // The longest times: up to the tick counter's whole range.
  for (const Extended seconds : {0.0L, 99999.99L, 999999.5L, 4294967.295L})
    texts << texts::StatusDone(QString::fromStdString(FormatSeconds(seconds, comma)));
  const QFontMetrics metrics(bar->font());
  for (const QString &text : texts) {
    SCOPED_TRACE(text.toStdString());
    bar->SetPanelText(1, text);
    EXPECT_LE(metrics.horizontalAdvance(text), bar->PanelTextRect(1).width());
    EXPECT_EQ(bar->ShownText(1), text) << "shown whole";
  }
  EXPECT_EQ(texts::MixedPicture, QString::fromUtf8("Gränsen ändrades under ritningen; rita om."));

  // A saved file's name too long for the panel keeps its start and its end;
  // the program's other texts are clipped as they always were.
  const QString longName = QString(60, 'w') + ".png";
  bar->SetPanelText(1, texts::PictureSaved(longName), Qt::ElideMiddle);
  const QString shown = bar->ShownText(1);
  EXPECT_TRUE(shown.startsWith("Sparad: www")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("w.png")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026)));
  EXPECT_LE(metrics.horizontalAdvance(shown), bar->PanelTextRect(1).width());
  EXPECT_EQ(bar->Panel(1).Text, texts::PictureSaved(longName)) << "the panel keeps the whole text";
  bar->SetPanelText(1, texts::PictureSaved(longName));
  EXPECT_EQ(bar->ShownText(1), texts::PictureSaved(longName)) << "clipped, not shortened";
}

} // namespace
} // namespace vortelia::testing

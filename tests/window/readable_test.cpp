// Where the controls differ from Qt's defaults: texts written into fields
// show from their start, the scheme list's items are 13 pixels high, and the
// wheel changes the scheme only while the list has the keyboard focus.

#include <QAbstractItemView>
#include <QToolButton>
#include <QWheelEvent>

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

} // namespace
} // namespace vortelia::testing

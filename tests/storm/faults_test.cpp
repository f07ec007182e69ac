// Every failure of the system, end to end through the window: one error box
// with the exact text, the window idle and usable afterwards, and the next
// render right. A picture of zero size cannot be had from the window (its
// minimum size leaves one pixel each way), so "Floating point division by
// zero" and "Invalid floating point operation" cannot reach it; the engine's
// own tests raise them.

#include <QCursor>

#include "storm_harness.h"
#include "support/case_name.h"

namespace vortelia::testing {
namespace {

class Faults : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetPictureSize(60, 40);
  }
  QLineEdit *Field(int index) const {
    QLineEdit *fields[] = {form->txtXmin, form->txtXmax, form->txtYmin, form->txtYmax};
    return fields[index];
  }
  void ExpectIdle() const {
    EXPECT_EQ(form->cmdStart->text(), "Starta");
    EXPECT_FALSE(form->IsBusy());
    EXPECT_FALSE(CancelRequested);
    EXPECT_TRUE(form->cmdAbout->isEnabled());
    EXPECT_TRUE(form->cmdExit->isEnabled());
    EXPECT_TRUE(OverrideCursors().empty());
  }
  // The next render of a good view completes, draws what the engine draws and shows no box.
  void ExpectNextRenderRight(const QStringList &goodTexts) {
    const qsizetype boxes = errors.size();
    for (int i = 0; i < 4; ++i)
      Type(Field(i), goodTexts[i]);
    const ExpectedRender expected = RenderFields(*form, form->cmbColorScheme->currentIndex());
    ASSERT_TRUE(expected.Failure.isEmpty());
    Press();
    EXPECT_EQ(errors.size(), boxes);
    EXPECT_TRUE(Status(1).startsWith("Uppritad")) << Status(1).toStdString();
    EXPECT_EQ(Picture(), expected.Picture);
    EXPECT_TRUE(form->IsZoomEnabled());
  }
};

const QStringList GoodTexts{"-1", "0,5", "-0,75", "0,75"};
const ViewBounds GoodBounds{0.5f, -1.0f, 0.75f, -0.75f};

struct FieldFault {
  const char *Name;
  int Field; // 0 Xmin, 1 Xmax, 2 Ymin, 3 Ymax: the fields before it are read into the model
  const char *Text;
  const char *Message;
};
void PrintTo(const FieldFault &c, std::ostream *os) { *os << c.Name; }

class BoundFieldFault : public Faults, public ::testing::WithParamInterface<FieldFault> {};

TEST_P(BoundFieldFault, OneBoxWithTheExactTextThenTheNextRenderIsRight) {
  const FieldFault &c = GetParam();
  for (int i = 0; i < 4; ++i)
    Type(Field(i), GoodTexts[i]);
  Type(Field(c.Field), QString::fromUtf8(c.Text));
  const auto pixels = form->PixelsComputed();
  Press();
  EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.Message)});
  EXPECT_EQ(form->PixelsComputed(), pixels);
  ExpectIdle();
  EXPECT_EQ(Status(1), "Avbruten.");
  // The fields before the failing one are in the model; it and those after keep their values.
  const float read[] = {GoodBounds.Xmin, GoodBounds.Xmax, GoodBounds.Ymin, GoodBounds.Ymax};
  const float kept[] = {DefaultBounds.Xmin, DefaultBounds.Xmax, DefaultBounds.Ymin, DefaultBounds.Ymax};
  const ViewBounds model = form->Bounds();
  const float actual[] = {model.Xmin, model.Xmax, model.Ymin, model.Ymax};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(actual[i], i < c.Field ? read[i] : kept[i]) << "bound " << i;
  ExpectNextRenderRight(GoodTexts);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BoundFieldFault,
    ::testing::Values(
        FieldFault{"XminLetters", 0, "abc", "'abc' is not a valid floating point value"},
        FieldFault{"XmaxEmpty", 1, "", "'' is not a valid floating point value"},
        FieldFault{"YminExponentWithoutDigits", 2, "1,5e", "'1,5e' is not a valid floating point value"},
        FieldFault{"YmaxOtherSeparator", 3, "0.75", "'0.75' is not a valid floating point value"},
        FieldFault{"YminBeyondExtendedRange", 2, "1E5000", "'1E5000' is not a valid floating point value"},
        FieldFault{"XmaxBeyondSingleRange", 1, "1E39", "Floating point overflow"},
        FieldFault{"YmaxBeyondSingleRangeNegative", 3, "-1E39", "Floating point overflow"}),
    ByName());

TEST_F(Faults, OverflowAfterTheFirstRowEndsTheRenderWithOneBox) {
  // Row 0 has Im c = -1; row 1 has Im c = -1 + 1E21 / 40, beyond 2^64: its first square overflows.
  Type(form->txtYmin, "-1");
  Type(form->txtYmax, "1E21");
  bool dispatched = false;
  DuringRender([&] { dispatched = true; });
  const auto pixels = form->PixelsComputed();
  Press();
  EXPECT_TRUE(dispatched) << "events were dispatched after the first row";
  EXPECT_EQ(errors, QStringList{"Floating point overflow"});
  EXPECT_EQ(form->PixelsComputed() - pixels, 60u);
  ExpectIdle();
  EXPECT_FALSE(form->IsZoomEnabled());
  ExpectNextRenderRight(GoodTexts);
}

TEST_F(Faults, BandReleasedBeyondTheRangeDuringARenderShowsItsOwnBox) {
  // The band's corner 1000 pixels down maps to 1000 x 1E38 / 40: the zoom
  // overflows. The render goes on and fails in its second row.
  Type(form->txtYmin, "0");
  Type(form->txtYmax, "1E38");
  DuringRender([&] {
    QTest::mousePress(form->PaintBox1, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(form->PaintBox1, QPoint(20, 1000));
    QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, {}, QPoint(20, 1000));
  });
  Press();
  EXPECT_EQ(errors, (QStringList{"Floating point overflow", "Floating point overflow"}));
  EXPECT_EQ(form->txtYmax->text(), "1E38") << "the failed zoom wrote nothing";
  ExpectIdle();
  ExpectNextRenderRight(GoodTexts);
}

TEST_F(Faults, LimitThatDoesNotConvertDuringARenderLeavesTheRenderAlone) {
  DuringRender([&] { Type(form->txtMaxIterations, "12x"); });
  const ExpectedRender expected = RenderFields(*form, 0);
  Press();
  EXPECT_EQ(errors, QStringList{"'12x' is not a valid integer value"});
  EXPECT_EQ(form->Limit(), 512.0f);
  EXPECT_TRUE(Status(1).startsWith("Uppritad"));
  EXPECT_EQ(Picture(), expected.Picture);
  ExpectIdle();
  Type(form->txtMaxIterations, "300");
  EXPECT_EQ(errors.size(), 1);
  ExpectNextRenderRight(GoodTexts);
}

TEST_F(Faults, SmallestWindowDrawsItsOnePixelAndZoomsIntoIt) {
  form->resize(1, 1);
  QApplication::processEvents();
  ASSERT_EQ(form->PaintBox1->size(), QSize(1, 1));
  Type(form->txtXmin, "-0,5");
  const ExpectedRender expected = RenderFields(*form, 0);
  Press();
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(Picture(), expected.Picture);
  // A click on the one pixel zooms to its corner point, which draws without a fault.
  QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(0, 0));
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(form->Bounds().Xmin, form->Bounds().Xmax);
  ExpectIdle();
}

} // namespace
} // namespace vortelia::testing

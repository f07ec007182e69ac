// The layout of the window at every size, the start screen, and start-up.

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

#include "main/window_layout.h"
#include "window_fixture.h"

namespace vortelia::testing {
namespace {

// Checks the window's geometry, texts, fonts, tab order and start screen against literal values.
// One table of client sizes feeds two tests: the parameterised one resizes the real window and
// reads its controls, while the plain one hands the same sizes to ComputeLayout. A failure in the
// first alone therefore points at how the layout is applied, not at the arithmetic. The other
// tests start from the window the fixture provides and process pending events where a resize or a
// focus change has to take effect before they read controls or pixels.
struct LayoutCase {
  int clientWidth, clientHeight;
  QRect bevel, picture;
  int buttonTop, buttonWidth, aboutLeft, exitLeft, panelTop;
  const char *sizeText;
  int panel1Width;
};
// GoogleTest finds this by argument type and prints the size, such as 384x344, in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.clientWidth << "x" << c.clientHeight; }

class Layout : public WindowTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layout, PlacesEveryControlForTheClientSize) {
  // Across the table the picture is the client size less 4 by 105. A button is a third of the
  // width, rounded down, less 3, so 384, 385 and 386 all give 125 and only 387 gives 126. The next
  // button starts 3 pixels after the last: 2 + 125 + 3 = 130, then 130 + 125 + 3 = 258.
  const LayoutCase &c = GetParam();
  form->resize(c.clientWidth, c.clientHeight);
  QApplication::processEvents();
  EXPECT_EQ(form->Bevel1->geometry(), c.bevel);
  EXPECT_EQ(form->PaintBox1->geometry(), c.picture);
  for (QPushButton *button : {form->cmdStart, form->cmdAbout, form->cmdExit}) {
    EXPECT_EQ(button->y(), c.buttonTop);
    EXPECT_EQ(button->width(), c.buttonWidth);
    EXPECT_EQ(button->height(), 25);
  }
  EXPECT_EQ(form->cmdStart->x(), 2);
  EXPECT_EQ(form->cmdAbout->x(), c.aboutLeft);
  EXPECT_EQ(form->cmdExit->x(), c.exitLeft);
  EXPECT_EQ(form->Panel1->geometry(), QRect(0, c.panelTop, 381, 51));
  EXPECT_EQ(form->StatusBar1->geometry(), QRect(0, c.clientHeight - 19, c.clientWidth, 19));
  EXPECT_EQ(Status(0), QString::fromUtf8(c.sizeText));
  EXPECT_EQ(form->StatusBar1->Panel(0).Width, 121);
  // The middle panel takes what the two fixed ones leave: 384 - 121 - 20 = 243.
  EXPECT_EQ(form->StatusBar1->Panel(1).Width, c.panel1Width);
  EXPECT_EQ(form->StatusBar1->Panel(2).Width, 20);
  // The last panel reaches the right end of the bar.
  EXPECT_EQ(form->StatusBar1->PanelRect(2).right(), c.clientWidth - 1);
}

// clang-format off
const LayoutCase LayoutCases[] = {
    // client w, h  bevel              picture            button top, width  about, exit left  panel top  status size text  panel 1 width
    {384, 344, {1, 2, 382, 241}, {2, 3, 380, 239}, 247, 125, 130, 258, 272, "Mandelbrot 380 x 239", 243},
    {385, 344, {1, 2, 383, 241}, {2, 3, 381, 239}, 247, 125, 130, 258, 272, "Mandelbrot 381 x 239", 244},
    {386, 344, {1, 2, 384, 241}, {2, 3, 382, 239}, 247, 125, 130, 258, 272, "Mandelbrot 382 x 239", 245},
    {387, 344, {1, 2, 385, 241}, {2, 3, 383, 239}, 247, 126, 131, 260, 272, "Mandelbrot 383 x 239", 246},
    {384, 345, {1, 2, 382, 242}, {2, 3, 380, 240}, 248, 125, 130, 258, 273, "Mandelbrot 380 x 240", 243},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(ClientSizes, Layout, ::testing::ValuesIn(LayoutCases));

// The arithmetic alone, with the form's fixed positions and heights: the same
// table, and the smallest client size, where the picture is one pixel each way.
TEST(ComputeLayout, PlacesEveryControlForTheClientSize) {
  // The values are positional, so they must follow the order of the struct's fields. The two
  // points are the corners the table expects for the bevel and the picture, and 25 is the height
  // of the buttons.
  const LayoutFixed fixed{19, 21, 25, {1, 2}, {2, 3}, 2, 0};
  for (const LayoutCase &c : LayoutCases) {
    SCOPED_TRACE(::testing::Message() << c.clientWidth << "x" << c.clientHeight);
    const WindowLayout layout = ComputeLayout({c.clientWidth, c.clientHeight}, fixed);
    EXPECT_EQ(layout.Bevel, c.bevel);
    EXPECT_EQ(layout.Picture, c.picture);
    EXPECT_EQ(layout.Start, QRect(2, c.buttonTop, c.buttonWidth, 25));
    EXPECT_EQ(layout.About, QRect(c.aboutLeft, c.buttonTop, c.buttonWidth, 25));
    EXPECT_EQ(layout.Exit, QRect(c.exitLeft, c.buttonTop, c.buttonWidth, 25));
    EXPECT_EQ(layout.Panel, QPoint(0, c.panelTop));
  }
  // The same differences as in the table: 5 - 4 = 1 wide and 106 - 105 = 1 high. One pixel less
  // either way would leave no picture.
  const WindowLayout smallest = ComputeLayout({5, 106}, fixed);
  EXPECT_EQ(smallest.Picture, QRect(2, 3, 1, 1));
  EXPECT_EQ(smallest.Start.width(), -2) << "a third of 5 less 3: the buttons vanish";
}

TEST_F(WindowTest, MinimumSizeKeepsThePictureAtLeastOnePixel) {
  // A request far below what the controls need: QWidget::resize raises it to the window's minimum
  // size. The checks are lower bounds, so they hold for a larger minimum too.
  form->resize(1, 1);
  QApplication::processEvents();
  EXPECT_GE(form->PaintBox1->width(), 1);
  EXPECT_GE(form->PaintBox1->height(), 1);
}

TEST_F(WindowTest, StartsWithDefaultsAndTheStartScreen) {
  EXPECT_EQ(form->txtXmin->text(), "-2");
  EXPECT_EQ(form->txtXmax->text(), "1,25");
  EXPECT_EQ(form->txtYmin->text(), "-1,25");
  EXPECT_EQ(form->txtYmax->text(), "1,25");
  EXPECT_EQ(form->txtMaxIterations->text(), "512");
  // The limit lives in three places, the field's text, the up-down position and the number the
  // form computes with, and they have to agree from the start.
  EXPECT_EQ(form->UpDown1->Position(), 512);
  EXPECT_EQ(form->Limit(), 512.0f);
  EXPECT_EQ(form->cmbColorScheme->currentIndex(), 0);
  EXPECT_EQ(form->cmbColorScheme->currentText(), "Pastell");
  EXPECT_EQ(form->Bounds(), DefaultBounds);
  EXPECT_FALSE(form->IsZoomEnabled());
  EXPECT_FALSE(form->IsBusy());
  EXPECT_EQ(form->cmdStart->text(), "Starta");
  EXPECT_EQ(form->Refreshes(), 0u) << "no render at start-up";
  EXPECT_EQ(Status(0), "Mandelbrot 380 x 239");
  EXPECT_FALSE(Status(1).isEmpty()) << "a credit line";
  EXPECT_EQ(form->windowTitle(), "Vortelia");
  EXPECT_FALSE(form->windowIcon().isNull());
  // The form's own focusWidget names the child that has or would get the focus, so this holds even
  // when the window is not active, unlike QApplication::focusWidget.
  EXPECT_EQ(form->focusWidget(), form->cmdStart);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(WindowTest, ControlsCarryTheirTextsAndTheListItsFiveSchemes) {
  EXPECT_EQ(form->cmdStart->text(), "Starta");
  EXPECT_EQ(form->cmdAbout->text(), "Om...");
  EXPECT_EQ(form->cmdExit->text(), "Avsluta");
  const QStringList expected{"Pastell", "Röd-svart", "Blå-grön", "Blå-röd", "Weirdo"};
  QStringList items;
  for (int i = 0; i < form->cmbColorScheme->count(); ++i)
    items << form->cmbColorScheme->itemText(i);
  EXPECT_EQ(items, expected);
  EXPECT_FALSE(form->cmbColorScheme->isEditable());
  // Labels are looked up by object name, so renaming one in the form means renaming it here.
  auto label = [this](const char *name) { return form->findChild<QLabel *>(name)->text(); };
  for (const char *name : {"Label3", "Label4", "Label7", "Label8"})
    EXPECT_EQ(label(name), QString(QChar(0x2264)));
  EXPECT_EQ(label("Label1"), "Re");
  EXPECT_EQ(label("Label5"), "Im");
  EXPECT_EQ(label("Label9"), "Maximalt antal iterationer:");
  EXPECT_EQ(label("Label10"), "Färgschema:");
}

TEST_F(WindowTest, EnterActivatesOnlyTheFocusedButton) {
  form->activateWindow();
  form->cmdStart->setFocus();
  QApplication::processEvents();
  // A default button would take Enter while the focus is elsewhere in a dialog, so neither of
  // these may be one.
  EXPECT_FALSE(form->cmdAbout->isDefault());
  EXPECT_FALSE(form->cmdExit->isDefault());
  QTest::keyClick(form->cmdStart, Qt::Key_Return);
  // No events are processed between the key and this check: the whole render runs inside the key
  // click. The count was 0 at start-up, so 24 belongs to this one render.
  EXPECT_EQ(form->Refreshes(), 24u) << "Enter pressed Starta";
}

// A missing font package makes Qt draw boxes silently: the faces must resolve.
TEST_F(WindowTest, FontsResolveAndHaveTheLessOrEqualSign) {
  // Arial is only the name asked for. QFontInfo reports the face really used, so this fails on a
  // machine where the name resolves to some other font.
  QFont arial(QStringLiteral("Arial"));
  arial.setPixelSize(21);
  EXPECT_EQ(QFontInfo(arial).family(), "Liberation Sans");
  const QLabel *sign = form->findChild<QLabel *>("Label3");
  // A glyph can be missing even when the family resolves, so the sign is looked up in the label's
  // own font.
  EXPECT_TRUE(QFontMetrics(sign->font()).inFontUcs4(0x2264));
  EXPECT_EQ(sign->font().pixelSize(), 13);
  EXPECT_TRUE(sign->font().bold());
  EXPECT_EQ(form->txtXmin->font().pixelSize(), 11);
  EXPECT_FALSE(QFontInfo(form->font()).family().isEmpty());
}

TEST_F(WindowTest, TabOrderRunsThroughButtonsThenFields) {
  // Exit comes before About here although About stands to its left on the window. The first button
  // is repeated at the end to show that the order closes into a ring.
  QWidget *expected[] = {form->cmdStart,       form->cmdExit, form->cmdAbout, form->txtXmin,
                         form->txtXmax,        form->txtYmin, form->txtYmax,  form->txtMaxIterations,
                         form->cmbColorScheme, form->cmdStart};
  // QApplication::focusWidget is null unless a window of the program is active, so the window is
  // activated before the tabs are sent.
  form->activateWindow();
  form->cmdStart->setFocus();
  QApplication::processEvents();
  // Entry 0 is where the focus already is, so the first Tab has to reach entry 1.
  for (std::size_t i = 1; i < std::size(expected); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), expected[i]) << "after " << i << " tabs";
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), form->cmbColorScheme);
}

// Searches every row of the columns from fromColumn up to but not including toColumn, which must
// not exceed the picture's width. Only pure white counts, so the grey edges of smoothed letters
// are not enough.
bool HasWhiteNear(const QImage &picture, int fromColumn, int toColumn) {
  for (int y = 0; y < picture.height(); ++y)
    for (int x = fromColumn; x < toColumn; ++x)
      if (picture.pixel(x, y) == qRgb(255, 255, 255)) return true;
  return false;
}

TEST_F(WindowTest, StartScreenIsBlackWithCentredWhiteText) {
  const QImage picture = Picture();
  ASSERT_EQ(picture.size(), QSize(380, 239));
  EXPECT_EQ(picture.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(picture.pixel(379, 238), qRgb(0, 0, 0));
  // The text sits in the middle band of rows, with equal black margins left and right.
  int first = picture.width(), last = -1, top = picture.height(), bottom = -1;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qGray(picture.pixel(x, y)) > 128) {
        // Grows a box around the bright pixels. It starts inside out, with first at the width and
        // last at -1, so the first bright pixel sets all four sides.
        first = std::min(first, x);
        last = std::max(last, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // Still -1 when no bright pixel was found. The margins below would then mean nothing, so the
  // test stops here.
  ASSERT_GE(last, 0);
  // The left margin is first columns and the right one width - 1 - last. With first at 100 and
  // last at 279 in a picture 380 wide, both are 100.
  EXPECT_NEAR(first, picture.width() - 1 - last, 6);
  EXPECT_NEAR(top, picture.height() - 1 - bottom, 10);
}

TEST_F(WindowTest, StartScreenCoversAnEnlargedPictureAndClipsOnASmallOne) {
  form->resize(700, 600);
  QApplication::processEvents();
  QImage picture = Picture();
  // 700 - 4 = 696 and 600 - 105 = 495, the same differences as in the layout table.
  ASSERT_EQ(picture.size(), QSize(696, 495));
  EXPECT_EQ(picture.pixel(695, 494), qRgb(0, 0, 0));
  // The centre column is now 348, so a text still placed for the old width of 380 would mostly lie
  // left of this band's middle.
  EXPECT_TRUE(HasWhiteNear(picture, 200, 500));

  form->resize(104, 150); // a picture of 100 x 45, narrower than the text
  QApplication::processEvents();
  picture = Picture();
  ASSERT_EQ(picture.size(), QSize(100, 45));
  // Centred text wider than the picture runs over both edges, so white has to show in the outer 16
  // columns on each side. Text aligned to the left would fail on one of the two.
  EXPECT_TRUE(HasWhiteNear(picture, 0, 16)) << "clipped on the left";
  EXPECT_TRUE(HasWhiteNear(picture, 84, 100)) << "clipped on the right";
}

TEST_F(WindowTest, ResizeOutsideARenderShowsTheStartScreenAndDefaultView) {
  Press();
  ASSERT_TRUE(form->IsZoomEnabled());
  // Typed after the render and never applied, so the field and the view differ when the resize
  // comes. That tells a reset of the view from a reset of the texts.
  form->txtXmin->setText("-1");
  form->resize(400, 360);
  QApplication::processEvents();
  EXPECT_FALSE(form->IsZoomEnabled());
  EXPECT_EQ(form->Bounds(), DefaultBounds);
  EXPECT_EQ(form->txtXmin->text(), "-1") << "the fields keep their texts";
  EXPECT_EQ(Picture().pixel(0, 0), qRgb(0, 0, 0));
}

} // namespace
} // namespace vortelia::testing

// What a screen reader learns of the window, read through Qt's accessibility
// interfaces: names and descriptions, the labels tied to their fields, the
// picture's view and progress, and the announced changes of the status bar.

#include <QAccessible>
#include <QLabel>
#include <QSizeGrip>
#include <QToolButton>

#include "window_fixture.h"

// Qt sends accessibility events only while an assistive technology has turned
// its platform accessibility on; the test turns it on the way Qt's own tests do.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace vortelia::testing {
namespace {

QString Text(QObject *object, QAccessible::Text which) {
  QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
  return iface != nullptr ? iface->text(which) : QStringLiteral("<no interface>");
}

TEST_F(WindowTest, EveryControlHasASwedishNameAndDescription) {
  const std::pair<QWidget *, const char *> named[] = {
      {form->txtXmin, "Re c, vänster kant"},
      {form->txtXmax, "Re c, höger kant"},
      {form->txtYmin, "Im c, övre kant"},
      {form->txtYmax, "Im c, nedre kant"},
      {form->txtMaxIterations, "Maximalt antal iterationer"},
      {form->UpDown1->UpButton(), "Öka"},
      {form->UpDown1->DownButton(), "Minska"},
      {form->PaintBox1, "Bild av Mandelbrotmängden"},
      {form->cmdStart, "Starta"},
      {form->cmdAbout, "Om..."},
      {form->cmdExit, "Avsluta"},
  };
  for (const auto &[control, name] : named) {
    SCOPED_TRACE(control->objectName().toStdString());
    EXPECT_EQ(Text(control, QAccessible::Name), QString::fromUtf8(name));
    EXPECT_FALSE(Text(control, QAccessible::Description).isEmpty());
  }
  // The limit's range, as the renderer's --limit takes it.
  EXPECT_TRUE(Text(form->txtMaxIterations, QAccessible::Description).contains("1 till 32767"));
  EXPECT_FALSE(Text(form->UpDown1, QAccessible::Name).isEmpty());
  // On Linux Qt names a drop-down list by its choice and leaves its name to its label.
  EXPECT_EQ(form->cmbColorScheme->accessibleName(), "Färgschema");
  EXPECT_EQ(Text(form->cmbColorScheme, QAccessible::Name), "Pastell");
  EXPECT_FALSE(Text(form->cmbColorScheme, QAccessible::Description).isEmpty());
  EXPECT_FALSE(Text(form->StatusBar1, QAccessible::Description).isEmpty());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(form->PaintBox1)->role(), QAccessible::Graphic);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(form->StatusBar1)->role(), QAccessible::StatusBar);
}

TEST_F(WindowTest, LabelsAreTheBuddiesOfTheirFields) {
  const std::pair<const char *, QWidget *> buddies[] = {
      {"Label3", form->txtXmin},         {"Label1", form->txtXmin}, {"Label2", form->txtXmax},
      {"Label4", form->txtXmax},         {"Label7", form->txtYmin}, {"Label5", form->txtYmin},
      {"Label6", form->txtYmax},         {"Label8", form->txtYmax}, {"Label9", form->txtMaxIterations},
      {"Label10", form->cmbColorScheme},
  };
  for (const auto &[label, field] : buddies) {
    SCOPED_TRACE(label);
    auto *widget = form->findChild<QLabel *>(label);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->buddy(), field);
    // A screen reader finds the label among the field's labels.
    bool found = false;
    const auto relations = QAccessible::queryAccessibleInterface(field)->relations(QAccessible::Label);
    for (const auto &[other, relation] : relations)
      found = found || other->object() == widget;
    EXPECT_TRUE(found);
  }
}

TEST_F(WindowTest, PictureIsDescribedByTheViewItShows) {
  EXPECT_TRUE(Text(form->PaintBox1, QAccessible::Description).contains("Tryck på starta"));
  EXPECT_TRUE(Text(form->PaintBox1, QAccessible::Value).isEmpty()) << "no render runs";
  QString during;
  AfterRows(20, [&] { during = Text(form->PaintBox1, QAccessible::Value); });
  Press();
  EXPECT_EQ(during, "20 av 239 rader ritade");
  EXPECT_EQ(Text(form->PaintBox1, QAccessible::Description),
            "Re c från -2 till 1,25, Im c från -1,25 överst till 1,25 nederst");
  EXPECT_EQ(Text(form->cmdStart, QAccessible::Name), "Starta");
  QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(3, 3));
  EXPECT_TRUE(Text(form->PaintBox1, QAccessible::Description).contains("Tryck på starta"));
}

TEST_F(WindowTest, TheWindowIsAFrameAndItsFrameAndGripAreNamed) {
  QAccessibleInterface *window = QAccessible::queryAccessibleInterface(form.get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), "Vortelia");
  EXPECT_EQ(Text(form->Bevel1, QAccessible::Name), "Ram runt bilden");
  auto *grip = form->StatusBar1->findChild<QSizeGrip *>();
  ASSERT_NE(grip, nullptr);
  EXPECT_EQ(Text(grip, QAccessible::Name), "Storleksgrepp");
}

// After a cancel or a reset no rows are drawn any more; a reset during a
// render leaves the rest of that render to draw, and the picture says so.
TEST_F(WindowTest, ProgressIsZeroAfterACancelOrAReset) {
  QAccessibleValueInterface *progress =
      QAccessible::queryAccessibleInterface(form->PaintBox1)->valueInterface();
  ASSERT_NE(progress, nullptr);
  const auto rightClick = [&] { QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(5, 5)); };

  AfterRows(20, [&] { QTest::mouseClick(form->cmdStart, Qt::LeftButton); });
  Press();
  ASSERT_EQ(Status(1), "Avbruten.");
  EXPECT_EQ(progress->currentValue().toInt(), 0) << "cancelled";

  Press();
  ASSERT_EQ(progress->currentValue().toInt(), 239);
  rightClick();
  EXPECT_EQ(progress->currentValue().toInt(), 0) << "reset after a finished render";

  int valueAfterReset = -1;
  QString described;
  AfterRows(20, [&] {
    rightClick();
    valueAfterReset = progress->currentValue().toInt();
    described = Text(form->PaintBox1, QAccessible::Description);
  });
  Press();
  EXPECT_EQ(valueAfterReset, 0) << "reset during a render";
  EXPECT_EQ(described, "Resten av den pågående ritningen; startvyn är vald");
  // The render drew its remaining rows over the start screen.
  EXPECT_EQ(progress->currentValue().toInt(), 239);
  EXPECT_EQ(Text(form->PaintBox1, QAccessible::Description),
            "Resten av den senaste ritningen; startvyn är vald");
  rightClick();
  EXPECT_TRUE(Text(form->PaintBox1, QAccessible::Description).contains("Tryck på starta"));
  EXPECT_EQ(progress->currentValue().toInt(), 0);
}

// Records the accessibility events that the window sends while it is alive.
class Announcements : public WindowTest {
protected:
  struct Event {
    QObject *object;
    QAccessible::Event type;
    QString text; // the object's name, or the new value
  };
  void SetUp() override {
    WindowTest::SetUp();
    // The offscreen platform keeps Qt's own platform accessibility, the one reached here.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) GTEST_SKIP() << "offscreen only";
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platform_integration->accessibility();
    ASSERT_NE(platform, nullptr);
    platform->setActive(true);
    ASSERT_TRUE(QAccessible::isActive());
    recorded_ = &events;
    previous_ = QAccessible::installUpdateHandler(&Record);
  }
  void TearDown() override {
    QAccessible::installUpdateHandler(previous_);
    recorded_ = nullptr;
    if (QAccessible::isActive())
      QGuiApplicationPrivate::platform_integration->accessibility()->setActive(false);
    WindowTest::TearDown();
  }
  static void Record(QAccessibleEvent *event) {
    if (recorded_ == nullptr) return;
    QString text;
    if (event->type() == QAccessible::ValueChanged)
      text = static_cast<QAccessibleValueChangeEvent *>(event)->value().toString();
    else if (QAccessibleInterface *iface = event->accessibleInterface())
      text = iface->text(QAccessible::Name);
    recorded_->push_back({event->object(), event->type(), text});
  }
  QStringList Said(QObject *object, QAccessible::Event type) const {
    QStringList said;
    for (const Event &event : events)
      if (event.object == object && event.type == type) said << event.text;
    return said;
  }

  std::vector<Event> events;

private:
  static inline std::vector<Event> *recorded_ = nullptr;
  QAccessible::UpdateHandler previous_ = nullptr;
};

TEST_F(Announcements, StatusChangesAndRenderProgressAreAnnounced) {
  SetPictureSize(30, 25);
  events.clear();
  Press();
  const QStringList status = Said(form->StatusBar1, QAccessible::NameChanged);
  ASSERT_EQ(status.size(), 2) << status.join(" | ").toStdString();
  EXPECT_EQ(status[0], "Mandelbrot 30 x 25, Arbetar...");
  EXPECT_TRUE(status[1].startsWith("Mandelbrot 30 x 25, Uppritad på ")) << status[1].toStdString();
  // The progress: rows drawn at each refresh, out of the picture's 25 rows.
  EXPECT_EQ(Said(form->PaintBox1, QAccessible::ValueChanged), (QStringList{"0", "10", "20", "25"}));
  QAccessibleValueInterface *progress =
      QAccessible::queryAccessibleInterface(form->PaintBox1)->valueInterface();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->currentValue().toInt(), 25);
  EXPECT_EQ(progress->maximumValue().toInt(), 25);

  events.clear();
  DuringRender([&] { QTest::mouseClick(form->cmdStart, Qt::LeftButton); });
  Press();
  EXPECT_EQ(Said(form->StatusBar1, QAccessible::NameChanged).value(1), "Mandelbrot 30 x 25, Avbruten.");
}

} // namespace
} // namespace vortelia::testing

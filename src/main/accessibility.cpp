#include "main/accessibility.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QToolButton>

#include "engine/view_bounds.h"
#include "main/frm_main.h"
#include "main/window_commands.h"
#include "main/window_texts.h"
#include "numbers/number_formats.h"
#include "platform/picture_box.h"
#include "platform/status_bar.h"
#include "platform/up_down.h"

namespace vortelia {

namespace {

void Describe(QWidget *control, const QString &name, const QString &description) {
  if (!name.isEmpty()) control->setAccessibleName(name);
  control->setAccessibleDescription(description);
}

void Buddy(TfrmMain &form, const char *label, QWidget *field) {
  if (auto *found = form.findChild<QLabel *>(QString::fromLatin1(label))) found->setBuddy(field);
}

QString Bound(float value, const DecimalSeparator &separator) {
  return QString::fromStdString(FormatBound(value, separator));
}

// The view the picture shows or is drawing, or the start screen. After the
// right button during a render, the render goes on below the rows it drew
// from the default view's origin, and its next refresh covers the start
// screen: the picture is then the rest of that render, not the view chosen.
QString PictureDescription(const TfrmMain &form) {
  if (!form.IsZoomEnabled()) {
    if (form.IsBusy())
      return QStringLiteral("Resten av den p\u00e5g\u00e5ende ritningen; startvyn \u00e4r vald");
    if (form.PaintBox1->DrawnSinceShow())
      return QStringLiteral("Startsk\u00e4rmen: Tryck p\u00e5 starta f\u00f6r att b\u00f6rja!");
    if (form.Bounds() == DefaultBounds)
      return QStringLiteral("Resten av den senaste ritningen; startvyn \u00e4r vald");
    // Otherwise a render that failed part of the way: the rows it drew of its view.
  }
  const ViewBounds view = form.Bounds();
  const DecimalSeparator &separator = form.Separator();
  return QStringLiteral("Re c fr\u00e5n %1 till %2, Im c fr\u00e5n %3 \u00f6verst till %4 nederst")
      .arg(Bound(view.Xmin, separator), Bound(view.Xmax, separator), Bound(view.Ymin, separator),
           Bound(view.Ymax, separator));
}

// How far the running render has come; nothing while no render runs.
QString PictureProgress(const TfrmMain &form) {
  const platform::PictureBox *picture = form.PaintBox1;
  if (!form.IsBusy() || picture->Rows() <= 0) return {};
  return QStringLiteral("%1 av %2 rader ritade").arg(picture->RowsDone()).arg(picture->Rows());
}

// The main window is a window (a frame to assistive technology), as a main window of Qt's own is.
QAccessibleInterface *MainWindowAccessible(const QString &, QObject *object) {
  if (auto *form = qobject_cast<TfrmMain *>(object)) return new QAccessibleWidget(form, QAccessible::Window);
  return nullptr;
}

} // namespace

void DescribeControls(TfrmMain &form) {
  static const bool installed = [] {
    QAccessible::installFactory(&MainWindowAccessible);
    return true;
  }();
  (void)installed;

  Describe(form.txtXmin, QStringLiteral("Re c, v\u00e4nster kant"),
           QStringLiteral("Realdelen av c vid bildens v\u00e4nstra kant"));
  Describe(form.txtXmax, QStringLiteral("Re c, h\u00f6ger kant"),
           QStringLiteral("Realdelen av c vid bildens h\u00f6gra kant"));
  Describe(form.txtYmin, QStringLiteral("Im c, \u00f6vre kant"),
           QStringLiteral("Imagin\u00e4rdelen av c vid bildens \u00f6versta rad"));
  Describe(form.txtYmax, QStringLiteral("Im c, nedre kant"),
           QStringLiteral("Imagin\u00e4rdelen av c vid bildens nedersta rad"));
  Describe(form.txtMaxIterations, QStringLiteral("Maximalt antal iterationer"),
           QStringLiteral("H\u00f6gsta antalet steg f\u00f6r varje punkt, %1 till %2; pil upp och pil ned "
                          "stegar")
               .arg(MinLimit)
               .arg(MaxLimit));
  Describe(form.UpDown1, QStringLiteral("Antal iterationer upp och ned"),
           QStringLiteral("Pilar som \u00f6kar eller minskar det maximala antalet iterationer med ett"));
  Describe(form.UpDown1->UpButton(), QStringLiteral("\u00d6ka"),
           QStringLiteral("\u00d6kar det maximala antalet iterationer med ett"));
  Describe(form.UpDown1->DownButton(), QStringLiteral("Minska"),
           QStringLiteral("Minskar det maximala antalet iterationer med ett"));
  Describe(form.cmbColorScheme, QStringLiteral("F\u00e4rgschema"),
           QStringLiteral("F\u00e4rgerna i bilden; ett nytt val ritar bilden p\u00e5 nytt"));
  // The buttons are named by their captions, so that "Starta" reads "Avbryt" during a render.
  Describe(
      form.cmdStart, QString(),
      QStringLiteral("Ritar bilden, eller avbryter ritningen medan den p\u00e5g\u00e5r (%1; %2 avbryter)")
          .arg(KeyText(CommandId::Start), KeyText(CommandId::Cancel)));
  Describe(form.cmdAbout, QString(), QStringLiteral("Visar programmets namn och upphov"));
  Describe(form.cmdExit, QString(), QStringLiteral("Avslutar programmet (%1)").arg(KeyText(CommandId::Exit)));
  // The picture's description is the view it shows, its value the progress of the render.
  form.PaintBox1->setAccessibleName(QStringLiteral("Bild av Mandelbrotm\u00e4ngden"));
  form.PaintBox1->SetAccessibleSources([&form] { return PictureDescription(form); },
                                       [&form] { return PictureProgress(form); });
  Describe(form.StatusBar1, QString(), QStringLiteral("Statusrad: bildens storlek och ritningens l\u00e4ge"));
  form.StatusBar1->SizeGrip()->setAccessibleName(QStringLiteral("Storleksgrepp"));
  form.Bevel1->setAccessibleName(QStringLiteral("Ram runt bilden"));
  // Every key and mouse action, as the help window lists them: the help text
  // of the picture and the buttons (Qt gives a widget's "What's This" as its
  // accessible help).
  for (QWidget *control :
       std::initializer_list<QWidget *>{form.PaintBox1, form.cmdStart, form.cmdAbout, form.cmdExit})
    control->setWhatsThis(HelpText());
  // The band and the right button, named where they act.
  form.PaintBox1->SetToolTipSource(
      [&form] { return form.IsZoomEnabled() ? texts::PictureToolTip : QString(); });
  Describe(form.Panel1, QStringLiteral("Vy och inst\u00e4llningar"),
           QStringLiteral("Gr\u00e4nserna f\u00f6r c, antalet iterationer och f\u00e4rgschemat"));

  // Read across, the rows say: [Xmin] ≤ Re c ≤ [Xmax] and [Ymin] ≤ Im c ≤ [Ymax].
  Buddy(form, "Label3", form.txtXmin);
  Buddy(form, "Label1", form.txtXmin);
  Buddy(form, "Label2", form.txtXmax);
  Buddy(form, "Label4", form.txtXmax);
  Buddy(form, "Label7", form.txtYmin);
  Buddy(form, "Label5", form.txtYmin);
  Buddy(form, "Label6", form.txtYmax);
  Buddy(form, "Label8", form.txtYmax);
  Buddy(form, "Label9", form.txtMaxIterations);
  Buddy(form, "Label10", form.cmbColorScheme);
}

} // namespace vortelia

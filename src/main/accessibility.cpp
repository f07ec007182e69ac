#include "main/accessibility.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QToolButton>

#include "deep/deep_limits.h"
#include "deep/short_text.h"
#include "engine/view_bounds.h"
#include "main/deep_fields.h"
#include "main/frm_main.h"
#include "main/window_commands.h"
#include "main/window_texts.h"
#include "numbers/number_formats.h"
#include "platform/picture_box.h"
#include "platform/status_bar.h"
#include "platform/up_down.h"
#include "ui_frm_main.h"

namespace vortelia {

namespace {

void Describe(QWidget *control, const QString &name, const QString &description) {
  if (!name.isEmpty()) control->setAccessibleName(name);
  control->setAccessibleDescription(description);
}

QString Bound(float value, const DecimalSeparator &separator) {
  return QString::fromStdString(FormatBound(value, separator));
}

// The view the picture shows or is drawing, or the start screen. After the
// right button during a render, the render goes on below the rows it drew
// from the default view's origin, and its next refresh covers the start
// screen: the picture is then the rest of that render, not the view chosen.
QString PictureDescription(const TfrmMain &form, const platform::PictureBox &picture) {
  if (!form.IsZoomEnabled()) {
    if (form.IsBusy())
      return QStringLiteral("Resten av den p\u00e5g\u00e5ende ritningen; startvyn \u00e4r vald");
    if (picture.DrawnSinceShow())
      return QStringLiteral("Startsk\u00e4rmen: Tryck p\u00e5 starta f\u00f6r att b\u00f6rja!");
    if (form.Bounds() == DefaultBounds)
      return QStringLiteral("Resten av den senaste ritningen; startvyn \u00e4r vald");
    // Otherwise a render that failed part of the way: the rows it drew of its view.
  }
  const DecimalSeparator &separator = form.Separator();
  if (form.IsDeep()) {
    // Texts of up to 20,000 characters, shortened as messages show them.
    const auto text = [&separator](const std::string &bound) {
      return QString::fromStdString(deep::ShortText(FieldTextOfDeep(bound, separator)));
    };
    const DeepBounds &view = form.DeepViewBounds();
    return QStringLiteral(
               "Djup zoom: Re c fr\u00e5n %1 till %2, Im c fr\u00e5n %3 \u00f6verst till %4 nederst")
        .arg(text(view.Xmin), text(view.Xmax), text(view.Ymin), text(view.Ymax));
  }
  const ViewBounds view = form.Bounds();
  return QStringLiteral("Re c fr\u00e5n %1 till %2, Im c fr\u00e5n %3 \u00f6verst till %4 nederst")
      .arg(Bound(view.Xmin, separator), Bound(view.Xmax, separator), Bound(view.Ymin, separator),
           Bound(view.Ymax, separator));
}

// How far the running render has come; nothing while no render runs.
QString PictureProgress(const TfrmMain &form, const platform::PictureBox &picture) {
  if (!form.IsBusy() || picture.Rows() <= 0) return {};
  return QStringLiteral("%1 av %2 rader ritade").arg(picture.RowsDone()).arg(picture.Rows());
}

// The main window is a window (a frame to assistive technology), as a main window of Qt's own is.
QAccessibleInterface *MainWindowAccessible(const QString &, QObject *object) {
  if (auto *form = qobject_cast<TfrmMain *>(object)) return new QAccessibleWidget(form, QAccessible::Window);
  return nullptr;
}

} // namespace

void DescribeControls(const Ui::TfrmMain &ui, const TfrmMain &form) {
  static const bool installed = [] {
    QAccessible::installFactory(&MainWindowAccessible);
    return true;
  }();
  (void)installed;

  Describe(ui.txtXmin, QStringLiteral("Re c, v\u00e4nster kant"),
           QStringLiteral("Realdelen av c vid bildens v\u00e4nstra kant"));
  Describe(ui.txtXmax, QStringLiteral("Re c, h\u00f6ger kant"),
           QStringLiteral("Realdelen av c vid bildens h\u00f6gra kant"));
  Describe(ui.txtYmin, QStringLiteral("Im c, \u00f6vre kant"),
           QStringLiteral("Imagin\u00e4rdelen av c vid bildens \u00f6versta rad"));
  Describe(ui.txtYmax, QStringLiteral("Im c, nedre kant"),
           QStringLiteral("Imagin\u00e4rdelen av c vid bildens nedersta rad"));
  DescribeModel(ui, form);
  Describe(ui.UpDown1, QStringLiteral("Antal iterationer upp och ned"),
           QStringLiteral("Pilar som \u00f6kar eller minskar det maximala antalet iterationer med ett"));
  Describe(ui.UpDown1->UpButton(), QStringLiteral("\u00d6ka"),
           QStringLiteral("\u00d6kar det maximala antalet iterationer med ett"));
  Describe(ui.UpDown1->DownButton(), QStringLiteral("Minska"),
           QStringLiteral("Minskar det maximala antalet iterationer med ett"));
  Describe(ui.cmbColorScheme, QStringLiteral("F\u00e4rgschema"),
           QStringLiteral("F\u00e4rgerna i bilden; ett nytt val ritar bilden p\u00e5 nytt"));
  // The buttons are named by their captions, so that "Starta" reads "Avbryt" during a render.
  Describe(
      ui.cmdStart, QString(),
      QStringLiteral("Ritar bilden, eller avbryter ritningen medan den p\u00e5g\u00e5r (%1; %2 avbryter)")
          .arg(KeyText(CommandId::Start), KeyText(CommandId::Cancel)));
  Describe(ui.cmdAbout, QString(), QStringLiteral("Visar programmets namn och upphov"));
  Describe(ui.cmdExit, QString(), QStringLiteral("Avslutar programmet (%1)").arg(KeyText(CommandId::Exit)));
  // The picture's description is the view it shows, its value the progress of the render.
  ui.PaintBox1->setAccessibleName(QStringLiteral("Bild av Mandelbrotm\u00e4ngden"));
  const platform::PictureBox &picture = *ui.PaintBox1;
  ui.PaintBox1->SetAccessibleSources([&form, &picture] { return PictureDescription(form, picture); },
                                     [&form, &picture] { return PictureProgress(form, picture); });
  Describe(ui.StatusBar1, QString(), QStringLiteral("Statusrad: bildens storlek och ritningens l\u00e4ge"));
  ui.StatusBar1->SizeGrip()->setAccessibleName(QStringLiteral("Storleksgrepp"));
  ui.Bevel1->setAccessibleName(QStringLiteral("Ram runt bilden"));
  // Every key and mouse action, as the help window lists them: the help text
  // of the picture and the buttons (Qt gives a widget's "What's This" as its
  // accessible help).
  for (QWidget *control :
       std::initializer_list<QWidget *>{ui.PaintBox1, ui.cmdStart, ui.cmdAbout, ui.cmdExit})
    control->setWhatsThis(HelpText());
  // The band and the right button, named where they act.
  ui.PaintBox1->SetToolTipSource([&form] { return form.IsZoomEnabled() ? PictureToolTip() : QString(); });
  Describe(ui.Panel1, QStringLiteral("Vy och inst\u00e4llningar"),
           QStringLiteral("Gr\u00e4nserna f\u00f6r c, antalet iterationer och f\u00e4rgschemat"));

  // Read across, the rows say: [Xmin] ≤ Re c ≤ [Xmax] and [Ymin] ≤ Im c ≤ [Ymax].
  ui.Label3->setBuddy(ui.txtXmin);
  ui.Label1->setBuddy(ui.txtXmin);
  ui.Label2->setBuddy(ui.txtXmax);
  ui.Label4->setBuddy(ui.txtXmax);
  ui.Label7->setBuddy(ui.txtYmin);
  ui.Label5->setBuddy(ui.txtYmin);
  ui.Label6->setBuddy(ui.txtYmax);
  ui.Label8->setBuddy(ui.txtYmax);
  ui.Label9->setBuddy(ui.txtMaxIterations);
  ui.Label10->setBuddy(ui.cmbColorScheme);
}

void DescribeModel(const Ui::TfrmMain &ui, const TfrmMain &form) {
  Describe(ui.txtMaxIterations, QStringLiteral("Maximalt antal iterationer"),
           QStringLiteral("H\u00f6gsta antalet steg f\u00f6r varje punkt, %1 till %2; pil upp och pil ned "
                          "stegar")
               .arg(MinLimit)
               .arg(form.IsDeep() ? deep::MaxDeepLimit : MaxLimit));
}

} // namespace vortelia

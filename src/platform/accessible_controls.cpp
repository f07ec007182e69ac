#include "platform/accessible_controls.h"

#include <QAccessibleWidget>

#include "platform/picture_box.h"
#include "platform/status_bar.h"

namespace vortelia::platform {

namespace {

class PictureAccessible : public QAccessibleWidget {
public:
  explicit PictureAccessible(PictureBox *box) : QAccessibleWidget(box, QAccessible::Graphic) {}

  QString text(QAccessible::Text t) const override {
    const auto *box = static_cast<const PictureBox *>(widget());
    if (t == QAccessible::Description) return box->AccessibleDescriptionText();
    if (t == QAccessible::Value) return box->AccessibleValueText();
    return QAccessibleWidget::text(t);
  }
};

class StatusBarAccessible : public QAccessibleWidget {
public:
  explicit StatusBarAccessible(StatusBar *bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}

  // The name is what the bar says: its panels' texts, as a status bar of Qt's own.
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    const auto *bar = static_cast<const StatusBar *>(widget());
    QStringList texts;
    for (int i = 0; i < bar->PanelCount(); ++i) {
      const QString text = bar->Panel(i).Text.trimmed();
      if (!text.isEmpty()) texts << text;
    }
    return texts.join(QStringLiteral(", "));
  }
};

QAccessibleInterface *OurControls(const QString &, QObject *object) {
  if (auto *box = qobject_cast<PictureBox *>(object)) return new PictureAccessible(box);
  if (auto *bar = qobject_cast<StatusBar *>(object)) return new StatusBarAccessible(bar);
  return nullptr;
}

} // namespace

void InstallAccessibleControls() {
  static const bool installed = [] {
    QAccessible::installFactory(&OurControls);
    return true;
  }();
  (void)installed;
}

} // namespace vortelia::platform

#include "platform/accessible_controls.h"

#include <QAccessibleWidget>

#include "platform/picture_box.h"
#include "platform/status_bar.h"

namespace vortelia::platform {

namespace {

// The picture's value is the progress of the render: rows drawn out of its
// rows as numbers, and in words as its value text.
class PictureAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
  explicit PictureAccessible(PictureBox *box) : QAccessibleWidget(box, QAccessible::Graphic) {}

  void *interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Description) return Box()->AccessibleDescriptionText();
    if (t == QAccessible::Value) return Box()->AccessibleValueText();
    return QAccessibleWidget::text(t);
  }

  QVariant currentValue() const override { return Box()->RowsDone(); }
  void setCurrentValue(const QVariant &) override {} // read-only
  QVariant maximumValue() const override { return Box()->Rows(); }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

private:
  const PictureBox *Box() const { return static_cast<const PictureBox *>(widget()); }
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

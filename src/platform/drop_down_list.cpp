#include "platform/drop_down_list.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>

namespace vortelia::platform {

namespace {

// The style's own item delegate of the open list, with every item `height`
// pixels high; it paints and handles events exactly as the style's.
class FixedHeightItems : public QAbstractItemDelegate {
public:
  FixedHeightItems(QAbstractItemDelegate *styleDelegate, int height, QObject *parent)
      : QAbstractItemDelegate(parent), inner_(styleDelegate), height_(height) {}

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    inner_->paint(painter, option, index);
  }
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    return {inner_->sizeHint(option, index).width(), height_};
  }
  bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override {
    return inner_->editorEvent(event, model, option, index);
  }
  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override {
    return inner_->helpEvent(event, view, option, index);
  }

private:
  QAbstractItemDelegate *inner_;
  int height_;
};

// Swallows the wheel over a list that does not have the keyboard focus.
class WheelOnlyWithFocus : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Wheel && !static_cast<QWidget *>(watched)->hasFocus()) return true;
    return QObject::eventFilter(watched, event);
  }
};

} // namespace

void MakeDropDownList(QComboBox *list, int itemHeight) {
  // The style's delegate stays owned by the list's view; ours forwards to it.
  list->setItemDelegate(new FixedHeightItems(list->itemDelegate(), itemHeight, list));
  // A wheel turned over the list neither focuses it nor reaches it unfocused.
  list->setFocusPolicy(Qt::StrongFocus);
  list->installEventFilter(new WheelOnlyWithFocus(list));
}

} // namespace vortelia::platform

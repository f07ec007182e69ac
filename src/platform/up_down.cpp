/*
 * Arrow clicks and the field's Up and Down keys both end in Step, which checks the range and
 * passes the new position to SetPosition. Text flows one way, from the position to the field:
 * nothing here reads the field back.
 */
#include "platform/up_down.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "platform/field_text.h"

namespace vortelia::platform {

UpDown::UpDown(QWidget *parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  // Without focus of their own, the arrows leave the keyboard in the field when clicked.
  setFocusPolicy(Qt::NoFocus);
  for (QToolButton *button : {up_, down_}) {
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(60);
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void UpDown::SetAssociate(QLineEdit *field) {
  // The old field gives up the filter first, so that its keys no longer step; null just detaches.
  if (field_ != nullptr) field_->removeEventFilter(this);
  field_ = field;
  if (field_ != nullptr) field_->installEventFilter(this);
}

// The current position stays as it is; the range applies to steps.
void UpDown::SetRange(int minimum, int maximum) {
  min_ = minimum;
  max_ = maximum;
}

void UpDown::SetPosition(int position) {
  if (position == position_) return;
  position_ = position;
  // Plain digits, no grouping; writing a text the field already holds raises nothing.
  if (field_ != nullptr) WriteFieldText(field_, QString::number(position_));
}

void UpDown::Step(int direction) {
  // Computed in 64 bits, since one step beyond the largest int would overflow.
  const long long next = static_cast<long long>(position_) + direction;
  if (next < min_ || next > max_) return;
  SetPosition(static_cast<int>(next));
}

bool UpDown::eventFilter(QObject *watched, QEvent *event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Up) {
      Step(+1);
      // The key is consumed even when the range stopped the step.
      return true;
    }
    if (key->key() == Qt::Key_Down) {
      Step(-1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void UpDown::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

} // namespace vortelia::platform

#pragma once
// Spin arrows attached to an edit field: a position within a range, stepped by
// the arrows or by the Up and Down keys in the field, without wrapping. Every
// new position is written into the field as plain digits.

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace vortelia::platform {

class UpDown : public QWidget {
  Q_OBJECT
public:
  explicit UpDown(QWidget *parent = nullptr);

  void SetAssociate(QLineEdit *field);
  void SetRange(int minimum, int maximum);
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  // Setting the position it already holds does nothing.
  void SetPosition(int position);
  // One step up (+1) or down (-1); nothing at either end of the range.
  void Step(int direction);

  QToolButton *UpButton() const { return up_; }
  QToolButton *DownButton() const { return down_; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  QLineEdit *field_ = nullptr;
  QToolButton *up_;
  QToolButton *down_;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
};

} // namespace vortelia::platform

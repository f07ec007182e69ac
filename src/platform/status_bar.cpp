/*
 * Lays out and paints a row of text panels from a list of panel records, with a size grip in the
 * bottom-right corner. No geometry is stored: PanelRect adds up the widths on each call, and
 * painting, eliding and partial repaints go through it. A changed width therefore needs no more
 * than a repaint of the whole bar.
 */
#include "platform/status_bar.h"

#include <QAccessible>
#include <QPainter>
#include <QSizeGrip>
#include <qdrawutil.h>

#include <algorithm>

#include "platform/accessible_controls.h"

namespace vortelia::platform {

namespace {
constexpr int PanelGap = 2;
constexpr int TextMargin = 3;
} // namespace

StatusBar::StatusBar(QWidget *parent) : QWidget(parent), grip_(new QSizeGrip(this)) {
  InstallAccessibleControls();
}

void StatusBar::SetPanels(std::vector<StatusPanel> panels) {
  panels_ = std::move(panels);
  update();
}

void StatusBar::SetPanelText(int index, const QString &text, Qt::TextElideMode elide) {
  StatusPanel &panel = panels_.at(static_cast<std::size_t>(index));
  // A caller may set the same text again and again: without a difference there is neither a
  // repaint nor an announcement.
  if (panel.Text == text && panel.Elide == elide) return;
  panel.Text = text;
  panel.Elide = elide;
  update(PanelRect(index));
  // The bar's accessible name is its panels' texts: a screen reader hears the change.
  QAccessibleEvent changed(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

void StatusBar::SetPanelWidth(int index, int width) {
  panels_.at(static_cast<std::size_t>(index)).Width = width;
  update();
}

// With widths 50 and 80 in a bar 200 wide, panel 0 covers x 0 to 47 and panel 1, being the last,
// 50 to 199. The index must be in range, as it is not checked here.
QRect StatusBar::PanelRect(int index) const {
  int left = 0;
  for (int i = 0; i < index; ++i)
    left += panels_[static_cast<std::size_t>(i)].Width;
  const bool last = index == PanelCount() - 1;
  const int right = last ? width() : left + panels_[static_cast<std::size_t>(index)].Width - PanelGap;
  // QRect takes its bottom-right corner as inclusive, hence the ones subtracted.
  return QRect(QPoint(left, PanelGap), QPoint(right - 1, height() - 1));
}

QRect StatusBar::PanelTextRect(int index) const {
  return PanelRect(index).adjusted(TextMargin, 0, -TextMargin, 0);
}

QString StatusBar::ShownText(int index) const {
  const StatusPanel &panel = Panel(index);
  if (panel.Elide == Qt::ElideNone) return panel.Text;
  // A panel narrower than its two margins gives a negative width, which counts as 0.
  return fontMetrics().elidedText(panel.Text, panel.Elide, std::max(PanelTextRect(index).width(), 0));
}

void StatusBar::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  for (int i = 0; i < PanelCount(); ++i) {
    const StatusPanel &panel = panels_[static_cast<std::size_t>(i)];
    const QRect box = PanelRect(i);
    // The last panel has no width left when the panels before it fill the bar.
    if (box.width() <= 0) continue;
    if (panel.Bevel == PanelBevel::Lowered) qDrawShadePanel(&painter, box, palette(), true, 1);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(PanelTextRect(i), static_cast<int>(panel.Alignment | Qt::AlignVCenter), ShownText(i));
  }
}

void StatusBar::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  const QSize grip = grip_->sizeHint();
  grip_->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(), grip.height());
}

} // namespace vortelia::platform

#include "platform/picture_box.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/accessible_controls.h"

namespace vortelia::platform {

namespace {
constexpr QImage::Format PictureFormat = QImage::Format_RGB32;

// Rows [firstRow, endRow) of a BGR888 bitmap into the same rows of an RGB32
// picture at least as wide. In memory an RGB32 pixel is the BGR888 pixel's
// three bytes and 0xFF, so each pixel is one 4-byte load with the top byte
// set; the last pixel of a row is read byte by byte, since its fourth byte may
// lie past the bitmap. Qt's own conversion of this format goes the generic
// way, pixel by pixel on its thread pool, which competes with the renderer
// for the cores.
void CopyBgrRows(const QImage &bitmap, QImage &picture, int firstRow, int endRow) {
  const int width = bitmap.width();
  if (width <= 0) return;
  for (int row = firstRow; row < endRow; ++row) {
    const uchar *source = bitmap.constScanLine(row);
    auto *target = reinterpret_cast<QRgb *>(picture.scanLine(row));
    for (int x = 0; x < width - 1; ++x) {
      std::uint32_t pixel;
      std::memcpy(&pixel, source + 3 * x, sizeof pixel);
      target[x] = 0xFF000000u | qFromLittleEndian(pixel);
    }
    const uchar *last = source + 3 * (width - 1);
    target[width - 1] = qRgb(last[2], last[1], last[0]);
  }
}
} // namespace

PictureBox::PictureBox(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  picture_ = QImage(1, 1, PictureFormat);
  picture_.fill(Qt::black);
  ratio_ = PixelRatio();
  InstallAccessibleControls();
}

int PictureBox::ToPixels(int logical) const {
  const qreal ratio = PixelRatio();
  return ratio == 1.0 ? logical : static_cast<int>(std::lround(logical * ratio));
}

QRect PictureBox::ToLogical(const QRect &pixels) const {
  const qreal ratio = PixelRatio();
  if (ratio == 1.0) return pixels;
  const auto down = [ratio](int v) { return static_cast<int>(std::floor(v / ratio)); };
  const auto up = [ratio](int v) { return static_cast<int>(std::ceil(v / ratio)); };
  return QRect(QPoint(down(pixels.left()), down(pixels.top())),
               QPoint(up(pixels.right() + 1) - 1, up(pixels.bottom() + 1) - 1));
}

QPoint PictureBox::PixelPosition(QPointF position) const { return (position * PixelRatio()).toPoint(); }

void PictureBox::SetAccessibleSources(std::function<QString()> description, std::function<QString()> value) {
  describe_ = std::move(description);
  value_ = std::move(value);
}

QString PictureBox::AccessibleDescriptionText() const {
  return describe_ ? describe_() : accessibleDescription();
}

QString PictureBox::AccessibleValueText() const { return value_ ? value_() : QString(); }

void PictureBox::SetProgress(int rowsDone, int rows) {
  if (rowsDone == rowsDone_ && rows == rows_) return;
  rowsDone_ = rowsDone;
  rows_ = rows;
  QAccessibleValueChangeEvent event(this, rowsDone_);
  QAccessible::updateAccessibility(&event);
}

// The drawing surface always has at least the control's current size, so
// whatever is drawn after a change of size covers the whole area.
void PictureBox::EnsureCovers(int width, int height) {
  if (picture_.width() >= width && picture_.height() >= height) return;
  QImage grown(std::max(width, picture_.width()), std::max(height, picture_.height()), PictureFormat);
  grown.fill(Qt::black);
  QPainter painter(&grown);
  painter.drawImage(0, 0, picture_);
  painter.end();
  picture_ = std::move(grown);
}

void PictureBox::Changed(const QRect &area) {
  drawnSinceShow_ = true;
  update(ToLogical(area));
}

void PictureBox::FillRect(int left, int top, int right, int bottom) {
  EnsureCovers(PixelWidth(), PixelHeight());
  const QRect area = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized() & picture_.rect();
  if (area.isEmpty()) return;
  QPainter painter(&picture_);
  painter.fillRect(area, canvas_.BrushColor);
  painter.end();
  Changed(area);
}

void PictureBox::PlotOutlinePixel(int x, int y, QRgb pen) {
  if (x < 0 || y < 0 || x >= picture_.width() || y >= picture_.height()) return;
  auto *line = reinterpret_cast<QRgb *>(picture_.scanLine(y));
  if (canvas_.Mode == PenMode::Xor)
    line[x] = 0xFF000000u | ((line[x] ^ pen) & 0x00FFFFFFu);
  else
    line[x] = 0xFF000000u | pen;
}

void PictureBox::Rectangle(int left, int top, int right, int bottom) {
  EnsureCovers(PixelWidth(), PixelHeight());
  // The outline covers the columns left..right-1 and rows top..bottom-1 of the
  // sorted corners; a rectangle without extent still marks its corner pixel.
  const int x0 = std::min(left, right);
  const int x1 = std::max(std::max(left, right) - 1, x0);
  const int y0 = std::min(top, bottom);
  const int y1 = std::max(std::max(top, bottom) - 1, y0);
  const QRgb pen = canvas_.PenColor.rgb() & 0x00FFFFFFu;
  for (int x = x0; x <= x1; ++x) {
    PlotOutlinePixel(x, y0, pen);
    if (y1 != y0) PlotOutlinePixel(x, y1, pen);
  }
  for (int y = y0 + 1; y < y1; ++y) {
    PlotOutlinePixel(x0, y, pen);
    if (x1 != x0) PlotOutlinePixel(x1, y, pen);
  }
  if (canvas_.Brush == BrushStyle::Solid && x1 - x0 > 1 && y1 - y0 > 1) {
    QPainter painter(&picture_);
    painter.fillRect(QRect(QPoint(x0 + 1, y0 + 1), QPoint(x1 - 1, y1 - 1)), canvas_.BrushColor);
  }
  Changed(QRect(QPoint(x0, y0), QPoint(x1, y1)));
}

void PictureBox::TextOut(int x, int y, const QString &text) {
  EnsureCovers(PixelWidth(), PixelHeight());
  QPainter painter(&picture_);
  painter.setFont(canvas_.Font);
  const QFontMetrics metrics(canvas_.Font);
  const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
  if (canvas_.Brush == BrushStyle::Solid) painter.fillRect(box, canvas_.BrushColor);
  painter.setPen(canvas_.FontColor);
  painter.drawText(x, y + metrics.ascent(), text);
  painter.end();
  Changed(box.adjusted(-2, 0, 2, 0));
}

int PictureBox::TextWidth(const QString &text) const {
  return QFontMetrics(canvas_.Font).horizontalAdvance(text);
}

int PictureBox::TextHeight() const { return QFontMetrics(canvas_.Font).height(); }

void PictureBox::ShowBitmap(const QImage &bitmap) {
  ++wholeCopies_;
  if (bitmap.format() == QImage::Format_BGR888) {
    // The picture's own memory is written again when it has the size already.
    if (picture_.size() != bitmap.size() || picture_.format() != PictureFormat)
      picture_ = QImage(bitmap.size(), PictureFormat);
    CopyBgrRows(bitmap, picture_, 0, bitmap.height());
  } else {
    picture_ = bitmap.convertToFormat(PictureFormat);
  }
  EnsureCovers(PixelWidth(), PixelHeight());
  drawnSinceShow_ = false;
  update();
}

bool PictureBox::ShowRows(const QImage &bitmap, int firstRow, int endRow) {
  if (drawnSinceShow_ || bitmap.width() != picture_.width() || bitmap.height() != picture_.height())
    return false;
  firstRow = std::max(firstRow, 0);
  endRow = std::min(endRow, bitmap.height());
  if (bitmap.format() == QImage::Format_BGR888) {
    CopyBgrRows(bitmap, picture_, firstRow, endRow);
  } else {
    const QImage rows =
        bitmap.copy(0, firstRow, bitmap.width(), endRow - firstRow).convertToFormat(PictureFormat);
    for (int row = firstRow; row < endRow; ++row)
      std::memcpy(picture_.scanLine(row), rows.constScanLine(row - firstRow),
                  static_cast<std::size_t>(bitmap.width()) * 4);
  }
  update(ToLogical(QRect(0, firstRow, bitmap.width(), endRow - firstRow)));
  return true;
}

void PictureBox::SetToolTipSource(std::function<QString()> toolTip) { toolTip_ = std::move(toolTip); }

bool PictureBox::event(QEvent *event) {
  // The tooltip as it stands now; Qt shows it, or none when it is empty.
  if (event->type() == QEvent::ToolTip && toolTip_) setToolTip(toolTip_());
  const bool handled = QWidget::event(event);
  // Qt tells the widgets of a window that moved to another screen; a ratio
  // that changed with it is reported once.
  if (event->type() == QEvent::ScreenChangeInternal && ratio_ != PixelRatio()) {
    ratio_ = PixelRatio();
    emit PixelRatioChanged();
  }
  return handled;
}

void PictureBox::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  // The picture always covers the whole control (EnsureCovers), so it alone is drawn.
  const QRect area = event->rect();
  const qreal ratio = PixelRatio();
  if (ratio == 1.0) {
    painter.drawImage(area.topLeft(), picture_, area);
    return;
  }
  // One picture pixel to one device pixel.
  painter.drawImage(QRectF(area), picture_,
                    QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
}

void PictureBox::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  EnsureCovers(PixelWidth(), PixelHeight());
}

void PictureBox::mousePressEvent(QMouseEvent *event) {
  const QPoint p = PixelPosition(event->position());
  emit MouseDown(event->button(), event->buttons(), event->modifiers(), p.x(), p.y());
}

void PictureBox::mouseMoveEvent(QMouseEvent *event) {
  const QPoint p = PixelPosition(event->position());
  emit MouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event) {
  const QPoint p = PixelPosition(event->position());
  emit MouseUp(event->button(), event->buttons(), event->modifiers(), p.x(), p.y());
}

void PictureBox::wheelEvent(QWheelEvent *event) {
  const QPoint p = PixelPosition(event->position());
  emit Wheel(event->angleDelta(), event->buttons(), event->modifiers(), p.x(), p.y(), event->timestamp());
  event->accept();
}

} // namespace vortelia::platform

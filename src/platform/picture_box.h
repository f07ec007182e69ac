#pragma once
// The picture control: owns its picture and shows it unscaled from the
// top-left corner. Its canvas draws straight into the picture, and what is
// drawn shows without further calls. Showing a bitmap takes a copy of it.
//
// The picture has the screen's pixels: on a screen whose device pixel ratio
// is above 1 the control covers PixelWidth() x PixelHeight() device pixels,
// the canvas and the mouse positions are in those pixels, and each pixel of
// the picture is one pixel of the screen. At a ratio of 1 they are the
// control's own pixels.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace vortelia::platform {

enum class PenMode { Copy, Xor };
enum class BrushStyle { Solid, Clear };

// The canvas's drawing settings.
struct CanvasState {
  PenMode Mode = PenMode::Copy;
  QColor PenColor = Qt::black;
  QColor BrushColor = Qt::white;
  BrushStyle Brush = BrushStyle::Solid;
  QFont Font;
  QColor FontColor = Qt::black;
};

class PictureBox : public QWidget {
  Q_OBJECT
public:
  explicit PictureBox(QWidget *parent = nullptr);

  // --- the screen's pixels ---
  qreal PixelRatio() const { return devicePixelRatioF(); }
  // A length in the control's coordinates as device pixels.
  int ToPixels(int logical) const;
  int PixelWidth() const { return ToPixels(width()); }
  int PixelHeight() const { return ToPixels(height()); }

  // --- the canvas ---
  CanvasState &Canvas() { return canvas_; }
  // Fills [left, right) x [top, bottom) with the brush colour.
  void FillRect(int left, int top, int right, int bottom);
  // The outline of the rectangle with the pen; the corners may come in any order.
  // In exclusive-or mode every pixel of the outline is inverted exactly once,
  // so drawing the same rectangle twice restores the picture.
  void Rectangle(int left, int top, int right, int bottom);
  void TextOut(int x, int y, const QString &text);
  int TextWidth(const QString &text) const;
  int TextHeight() const;

  // --- the picture ---
  // Shows a copy of the bitmap (any format) from the top-left corner. The
  // canvas keeps its drawing settings, so a band being dragged keeps its mode.
  void ShowBitmap(const QImage &bitmap);
  // Copies rows [firstRow, endRow) of a bitmap of the picture's own size into
  // the picture and repaints only them; false when a full copy is needed.
  bool ShowRows(const QImage &bitmap, int firstRow, int endRow);
  // Whether anything was drawn on the canvas since the last ShowBitmap/ShowRows.
  bool DrawnSinceShow() const { return drawnSinceShow_; }
  const QImage &Picture() const { return picture_; }
  // How many times a whole bitmap was copied in (ShowBitmap), as opposed to rows.
  std::uint64_t WholeCopies() const { return wholeCopies_; }

  // --- what assistive technology reads ---
  // The accessible description and value, asked of the owner whenever they are read.
  void SetAccessibleSources(std::function<QString()> description, std::function<QString()> value);
  QString AccessibleDescriptionText() const;
  QString AccessibleValueText() const;
  // Rows of the render drawn so far out of its rows; a change is announced as
  // a change of the accessible value.
  void SetProgress(int rowsDone, int rows);
  // The tooltip, asked of the owner each time one is about to show; an empty
  // text shows none.
  void SetToolTipSource(std::function<QString()> toolTip);
  int RowsDone() const { return rowsDone_; }
  int Rows() const { return rows_; }

signals:
  void MouseDown(Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x,
                 int y);
  void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
  void MouseUp(Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x,
               int y);
  // The wheel turned over the picture: `angle` in eighths of a degree (y > 0
  // away from the user), the pointer where a press would report it, and the
  // event's time in milliseconds.
  void Wheel(QPoint angle, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y,
             quint64 timestamp);
  // The control moved to a screen with another device pixel ratio: the
  // picture no longer has the screen's pixels.
  void PixelRatioChanged();

protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;

private:
  void EnsureCovers(int width, int height);
  void PlotOutlinePixel(int x, int y, QRgb pen);
  void Changed(const QRect &area);
  // The control's area that shows these picture pixels.
  QRect ToLogical(const QRect &pixels) const;
  QPoint PixelPosition(QPointF position) const;

  QImage picture_;
  CanvasState canvas_;
  bool drawnSinceShow_ = false;
  std::uint64_t wholeCopies_ = 0;
  std::function<QString()> describe_;
  std::function<QString()> value_;
  std::function<QString()> toolTip_;
  qreal ratio_ = 0; // the device pixel ratio last seen
  int rowsDone_ = 0;
  int rows_ = 0;
};

} // namespace vortelia::platform

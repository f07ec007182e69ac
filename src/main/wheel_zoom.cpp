#include "main/wheel_zoom.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "deep/deep_errors.h"
#include "deep/derived_view.h"
#include "main/frm_main.h"
#include "main/render_run.h"
#include "main/rubber_band.h"
#include "main/view_keeper.h"
#include "main/window_commands.h"
#include "main/window_texts.h"
#include "main/zoom_notch.h"
#include "platform/picture_box.h"

namespace vortelia {

namespace {

// The picture before the first row of a notch's render: new pixel (c, r) shows
// pixel (floor((X1 W + c (X2 - X1)) / Wz), floor((Y1 H + r (Y2 - Y1)) / Hz)) of
// the picture shown, black where that lies outside its W x H.
QImage NotchPreview(const QImage &shown, const ZoomNotch &notch, std::int32_t width, std::int32_t height) {
  const auto from = [](std::int64_t corner1, std::int64_t corner2, std::int64_t zoomSize, std::int64_t size,
                       std::int64_t i) {
    const std::int64_t n = corner1 * size + i * (corner2 - corner1);
    return n / zoomSize - (n % zoomSize < 0 ? 1 : 0);
  };
  const QImage source = shown.convertToFormat(QImage::Format_RGB32);
  const std::int64_t sourceWidth = std::min<std::int64_t>(width, source.width());
  const std::int64_t sourceHeight = std::min<std::int64_t>(height, source.height());
  QImage preview(width, height, QImage::Format_RGB32);
  preview.fill(Qt::black);
  std::vector<std::int64_t> columns(static_cast<std::size_t>(width));
  for (std::int32_t c = 0; c < width; ++c)
    columns[static_cast<std::size_t>(c)] = from(notch.X1, notch.X2, notch.Width, width, c);
  for (std::int32_t r = 0; r < height; ++r) {
    const std::int64_t row = from(notch.Y1, notch.Y2, notch.Height, height, r);
    if (row < 0 || row >= sourceHeight) continue;
    const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(static_cast<int>(row)));
    auto *out = reinterpret_cast<QRgb *>(preview.scanLine(r));
    for (std::int32_t c = 0; c < width; ++c) {
      const std::int64_t column = columns[static_cast<std::size_t>(c)];
      if (column >= 0 && column < sourceWidth) out[c] = in[column];
    }
  }
  return preview;
}

// A key of a zoom command, with or without Shift (plus needs it on some
// keyboards) and on the keypad or not.
bool IsZoomKey(const QKeyEvent *event) {
  const Qt::KeyboardModifiers loose = Qt::ShiftModifier | Qt::KeypadModifier;
  for (const CommandId id : {CommandId::ZoomIn, CommandId::ZoomOut})
    for (const QKeySequence &keys : Command(id).Keys)
      if (keys[0].key() == event->key() &&
          (keys[0].keyboardModifiers() & ~loose) == (event->modifiers() & ~loose))
        return true;
  return false;
}

// The deep view after the notch, with the deep model's zoom arithmetic and
// rounding; none where it would leave the deep model's caps or not change.
std::optional<DeepBounds> DeepNotchBounds(const KeptView &view, const ZoomNotch &notch) {
  const DeepBounds &bounds = *view.Deep;
  const deep::DeepView current{bounds.Xmin, bounds.Xmax,     bounds.Ymin,
                               bounds.Ymax, view.View.Limit, view.View.Scheme};
  deep::DeepView next;
  try {
    next = deep::ZoomDeepView(current, notch.X1, notch.Y1, notch.X2, notch.Y2, notch.Width, notch.Height);
  } catch (const deep::DeepViewError &) {
    return std::nullopt;
  }
  if (next == current) return std::nullopt;
  return DeepBounds{next.Xmin, next.Xmax, next.Ymin, next.Ymax};
}

bool IsModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt ||
         key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_unknown;
}

} // namespace

WheelZoom::WheelZoom(TfrmMain &form, RenderRun &run, const RubberBand &band, ViewKeeper &keeper,
                     platform::PictureBox &picture)
    : form_(form), run_(run), band_(band), keeper_(keeper), picture_(picture) {}

void WheelZoom::WatchInput() { qApp->installEventFilter(this); }

bool WheelZoom::eventFilter(QObject *watched, QEvent *event) {
  const bool inWindow = watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == &form_;
  // What ends a spin of the wheel: a key or a button, and the wheel turned
  // over another control. A key is seen as a shortcut's candidate first,
  // then as a press when no shortcut takes it.
  if (inWindow) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
      const auto *key = static_cast<QKeyEvent *>(event);
      if (IsModifierKey(key->key())) break;
      keyTime_ = key->timestamp();
      if (!IsZoomKey(key)) spin_.Interrupt();
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: spin_.Interrupt(); break;
    case QEvent::Wheel:
      if (watched != &picture_) spin_.Interrupt();
      break;
    default: break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void WheelZoom::Turn(QPoint angle, Qt::MouseButtons buttons, int x, int y, std::uint64_t time) {
  if (angle.y() == 0) return; // a horizontal turn
  const std::int64_t notches = spin_.Turn(angle.y(), time);
  // Notches of one turn are drawn once, the last one's view; after one that
  // is refused, the next ones would be refused too.
  for (std::int64_t i = 0; i < std::abs(notches); ++i)
    if (!Notch(notches > 0, x, y, time, buttons.testFlag(Qt::LeftButton) || band_.Held())) break;
  DrawNotches();
}

void WheelZoom::Key(bool in) {
  Notch(in, run_.Width() / 2, run_.Height() / 2, keyTime_, band_.Held());
  DrawNotches();
}

bool WheelZoom::Notch(bool in, int x, int y, std::uint64_t time, bool leftHeld) {
  const std::int32_t W = run_.Width();
  const std::int32_t H = run_.Height();
  if (!form_.IsZoomEnabled() || CancelRequested || leftHeld || W <= 0 || H <= 0) return false;
  const ZoomNotch notch = NotchAt(in, std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1), W, H);
  // The model's view: the one the previous notch chose, even if none of it is drawn yet.
  std::optional<ViewBounds> next;
  std::optional<DeepBounds> nextDeep;
  if (form_.IsDeep()) {
    nextDeep = DeepNotchBounds(form_.CurrentKeptView(), notch);
  } else {
    next = NotchBounds(form_.Bounds(), notch);
    // Single precision cannot go further in: its neighbouring pixels would share a point.
    if (next && in && NeighboursSharePoints(*next, W, H)) {
      form_.ShowStatus(texts::SingleTooShallow);
      return false;
    }
  }
  if (!next && !nextDeep) {
    form_.ShowStatus(in ? texts::CannotZoomIn : texts::CannotZoomOut);
    return false;
  }
  // From the picture the render will start from: the preview of a notch whose
  // view is not drawn yet, or the picture shown.
  const QImage &from = run_.NotchPreview().isNull() ? picture_.Picture() : run_.NotchPreview();
  run_.SetNotchPreview(NotchPreview(from, notch, W, H));
  if (nextDeep)
    form_.ShowDeepBounds(*nextDeep);
  else
    form_.ShowBounds(*next);
  keeper_.ZoomStep(form_.CurrentKeptView(), spin_.Notch(time));
  return true;
}

void WheelZoom::DrawNotches() {
  if (run_.NotchPreview().isNull()) return;
  // During a render the running one stops after its row and the view is drawn then.
  if (form_.IsBusy())
    run_.RedrawAfterRow();
  else
    form_.cmdStartClick();
}

} // namespace vortelia

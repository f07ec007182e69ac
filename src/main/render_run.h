#pragma once
// The render of the window: draws the view in the model row by row into the
// picture on the user-interface thread, dispatching pending events after
// every row, so that the window's handlers run nested in it; the limit, the
// scheme and the origin are read as they stand at every row. The escape
// counts come from worker threads computing rows ahead; colouring a row is the
// engine's (fast::ColorRow). It owns the busy state of the window (the form's
// Busy and ZoomEnabled, which it writes), the notch's preview shown before
// the first row, a stop for a notch's view, and a close that waits for the
// render's end.
//
// In the deep model the view, the limit and the scheme are fixed when the
// render starts: a worker thread runs the deep engine (its reference orbit,
// then its rows on the engine's own threads) while this thread colours the
// rows it delivers, in order, and dispatches events between them and while it
// waits, showing the orbit's progress. A stop or a notch's view asks the
// worker to stop.

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/count_colors.h"
#include "engine/pixel_mapping.h"

namespace vortelia {

namespace fast {
class RowsAhead;
}
namespace platform {
class PictureBox;
}

class RubberBand;
class TfrmMain;
struct DeepWork;
class ViewKeeper;

class RenderRun {
public:
  // The form's flags that the run writes, beside the form they belong to.
  struct FormFlags {
    bool &Busy;
    bool &ZoomEnabled;
  };
  RenderRun(TfrmMain &form, FormFlags flags, platform::PictureBox &picture, RubberBand &band,
            ViewKeeper &keeper);
  ~RenderRun();

  // The busy state, then the view in the model drawn; a notch during the
  // render stops it after its row, and the notch's view is drawn next.
  void Run();

  // The size of the render shown or running, in picture pixels.
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }

  // What the render started by a notch shows before its first row; null
  // while no notch's view waits to be drawn.
  const QImage &NotchPreview() const { return preview_; }
  void SetNotchPreview(QImage preview) { preview_ = std::move(preview); }
  // A notch during the render: it stops after its row and the notch's view is drawn.
  void RedrawAfterRow() { redraw_ = true; }
  // The start screen replaced the picture: no preview, no notch's view waiting.
  void Forget();
  // The window closes once the render is over.
  void CloseWhenDone() { closeWhenDone_ = true; }
  // What the status bar says when the next render completes, in place of its
  // time (what a change of model changed); empty: the time.
  void NoteWhenDone(const QString &note) { note_ = note; }
  // The running render is one of the deep model.
  bool DrawsDeep() const { return drawsDeep_; }

  std::uint64_t PixelsComputed() const { return pixelsComputed_; }
  std::uint64_t Refreshes() const { return refreshes_; }

private:
  // The busy state of a render: "Avbryt", other buttons off, the hourglass, zoom allowed.
  void EnterBusy();
  // Every way out of a render: rows ahead dropped, a pending stop request
  // dropped, "Starta", buttons on, the normal cursor, `status` in the bar, and
  // a close that waited for the render done.
  void ReturnToIdle(const QString &status);
  // Draws the view in the fields, from the start screen's black or a notch's
  // preview; true when a notch stopped it for the notch's view.
  bool DrawView();
  bool RenderRows(QImage &RenderBitmap, std::int32_t width, std::int32_t height);
  bool RenderDeepRows(QImage &RenderBitmap, std::int32_t width, std::int32_t height);
  // The end of a render that completed: the last rows shown, the picture kept, the time (or the note).
  void FinishRender(QImage &RenderBitmap, std::int32_t rowsShown, std::int32_t height, std::uint32_t start);
  // Asks a deep worker to stop and lets it go: joined at once when it ends
  // within a moment, else kept to be joined later, so that a stop never waits
  // for the engine's next look at its cancel flag.
  void Release(std::shared_ptr<DeepWork> work);
  // Joins the workers let go that have ended (all of them: `all`).
  void JoinReleased(bool all);
  // The cancel path: the start screen, "Avbruten.".
  void CancelRender(QImage &RenderBitmap);
  void ShowRendered(const QImage &RenderBitmap, std::int32_t firstRow, std::int32_t endRow);
  // One more row coloured: the picture is shown again every RefreshEveryRows rows.
  void CountRowDone(const QImage &RenderBitmap, std::int32_t &rowsShown, std::int32_t &rowsDone);

  TfrmMain &form_;
  FormFlags flags_;
  platform::PictureBox &picture_;
  RubberBand &band_;
  ViewKeeper &keeper_;

  // Worker threads that compute the escape counts of the rows ahead of the one being coloured.
  std::unique_ptr<fast::RowsAhead> rowsAhead_;
  CountColors countColors_;
  // The pixel steps of the render, from the bounds at its start.
  Steps steps_{0, 0};

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  bool redraw_ = false;
  QImage preview_;
  // The first row of the picture that still shows the preview; -1: no preview shown.
  std::int32_t previewFromRow_ = -1;
  bool closeWhenDone_ = false;
  QString note_;
  bool drawsDeep_ = false;
  std::vector<std::shared_ptr<DeepWork>> released_;
  std::uint64_t refreshes_ = 0;
  std::uint64_t pixelsComputed_ = 0;
};

} // namespace vortelia

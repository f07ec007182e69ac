#pragma once
// The main window: the picture, the Start/Cancel button, the value fields and
// the model they show (view, limit, rubber band, flags). The event handlers
// below carry the behaviour; a render runs inside cmdStartClick on the
// user-interface thread and dispatches pending events after every row, so the
// other handlers run nested in it. The escape counts come from worker threads
// computing rows ahead; colouring a row is the engine's (fast::ColorRow), the
// layout arithmetic is ComputeLayout's, the texts are in window_texts.h.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "engine/count_colors.h"
#include "engine/view.h"
#include "numbers/decimal_separator.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {
class TfrmMain;
}

namespace vortelia::platform {
class PictureBox;
class StatusBar;
class UpDown;
} // namespace vortelia::platform

namespace vortelia::fast {
class RowsAhead;
}

namespace vortelia {

class ViewKeeper;

// Set by the Start/Cancel button to ask the running render to stop; one flag
// for the process, consumed only by the render loop.
extern bool CancelRequested;

class TfrmMain : public QWidget {
  Q_OBJECT

public:
  explicit TfrmMain(QWidget *parent = nullptr);
  ~TfrmMain() override;

  // The controls, named as in the form.
  QFrame *Bevel1;
  platform::PictureBox *PaintBox1;
  QPushButton *cmdStart;
  QPushButton *cmdExit;
  platform::StatusBar *StatusBar1;
  QPushButton *cmdAbout;
  QWidget *Panel1;
  QLineEdit *txtXmin;
  QLineEdit *txtXmax;
  QLineEdit *txtYmin;
  QLineEdit *txtYmax;
  QLineEdit *txtMaxIterations;
  platform::UpDown *UpDown1;
  QComboBox *cmbColorScheme;

  // The model, read-only from outside.
  ViewBounds Bounds() const { return {Xmax, Xmin, Ymax, Ymin}; }
  float Limit() const { return MaxIterations; }
  // The view in the model with the scheme selected: what the next render draws.
  View CurrentView() const;
  // Puts a view into the model, the fields and the controls, and starts a
  // render, as the release of a rubber band does (during a render: a stop
  // request, and the view stays in the fields for the next "Starta").
  void GoTo(const View &view);
  bool IsBusy() const { return Busy; }
  bool IsZoomEnabled() const { return ZoomEnabled; }
  const DecimalSeparator &Separator() const { return separator_; }
  // Pixels computed by the render loop since the program started.
  std::uint64_t PixelsComputed() const { return pixelsComputed_; }
  // Times the render showed its bitmap in the picture since the program started.
  std::uint64_t Refreshes() const { return refreshes_; }

  // Handlers.
  void FormCreate();
  void FormResize();
  void cmdExitClick();
  void cmdAboutClick();
  void cmdStartClick();
  void cmbColorSchemeChange();
  void txtMaxIterationsChange();
  void Image1MouseDown(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);
  void Image1MouseMove(Qt::MouseButtons shift, int x, int y);
  void Image1MouseUp(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);
  // The wheel over the picture: every 120 eighths of a degree turned one way
  // are a notch, in (y > 0) or out, at the pointer; `time` is the event's.
  void Image1MouseWheel(QPoint angle, Qt::MouseButtons shift, int x, int y, std::uint64_t time);
  // Ctrl+Plus (in) and Ctrl+Minus (out): a notch at the picture's centre.
  void ZoomKeyPress(bool in, std::uint64_t time);

protected:
  void resizeEvent(QResizeEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  // The start screen and the default view (the limit stays).
  void ResetView();
  // The model's view into the four bound fields and the limit into its field.
  void ShowValues();
  void SetView(const ViewBounds &bounds);

  void BindEvents();
  void DockStatusBar();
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
  // The cancel path: the start screen, "Avbruten.".
  void CancelRender(QImage &RenderBitmap);
  // Zooms in or out about picture pixel (x, y), clamped to the render shown or
  // running, when a band could start and no stop request is pending: the view
  // goes into the model, the fields and the history, and a preview is made.
  // False when it did nothing.
  bool Notch(bool in, int x, int y, std::uint64_t time, bool leftHeld);
  // Draws the view of the notches so far, or has the running render stop for it.
  void DrawNotches();
  void ShowRendered(const QImage &RenderBitmap, std::int32_t firstRow, std::int32_t endRow);

  std::unique_ptr<Ui::TfrmMain> ui_;
  // Worker threads that compute the escape counts of the rows ahead of the one being coloured.
  std::unique_ptr<fast::RowsAhead> rowsAhead_;
  CountColors countColors_;

  // The view and the limit.
  float Xmax = DefaultBounds.Xmax;
  float Xmin = DefaultBounds.Xmin;
  float Ymax = DefaultBounds.Ymax;
  float Ymin = DefaultBounds.Ymin;
  float MaxIterations = DefaultMaxIterations;
  float StepX = 0;
  float StepY = 0;

  bool Busy = false;
  bool ZoomEnabled = false;

  // The rubber band's corners, in picture pixels.
  std::int32_t ZoomX1 = 0;
  std::int32_t ZoomY1 = 0;
  std::int32_t ZoomX2 = 0;
  std::int32_t ZoomY2 = 0;
  // The left button is held on the picture.
  bool leftHeld_ = false;

  // The size of the render shown or running, in picture pixels.
  std::int32_t renderWidth_ = 0;
  std::int32_t renderHeight_ = 0;
  // The wheel's turn towards the next notch, and the time of its last turn.
  std::int64_t wheelTurn_ = 0;
  std::uint64_t wheelTime_ = 0;
  // A notch during a render: the render stops after its row and the notch's view is drawn.
  bool redraw_ = false;
  // What the render started by a notch shows before its first row; set while
  // the view of a notch is not drawn yet.
  QImage preview_;
  // The first row of the picture that still shows the preview; -1: no preview shown.
  std::int32_t previewFromRow_ = -1;

  DecimalSeparator separator_;
  bool closeAfterRender_ = false;
  bool bandShown_ = false;
  std::uint64_t refreshes_ = 0;
  std::uint64_t pixelsComputed_ = 0;
  // The views drawn and the last finished picture (view_keeper.h).
  std::unique_ptr<ViewKeeper> keeper_;
};

// The one main window of the program.
extern TfrmMain *frmMain;

} // namespace vortelia

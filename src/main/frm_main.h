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
  void RenderRows(QImage &RenderBitmap, std::int32_t width, std::int32_t height);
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

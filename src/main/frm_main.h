#pragma once
// The main window: the picture, the Start/Cancel button, the value fields and
// the model they show (view, limit, flags). The handlers below are the form's
// own; the features beside it have classes of their own: the render
// (render_run.h), the rubber band (rubber_band.h), the wheel and the zoom
// keys (wheel_zoom.h), the history and the pictures (view_keeper.h) and the
// commands (window_commands.h). A render runs inside cmdStartClick on the
// user-interface thread and dispatches pending events after every row, so the
// other handlers run nested in it. The layout arithmetic is ComputeLayout's,
// the texts are in window_texts.h.
//
// The model is the single-precision one or the deep one (Ctrl+D): in the
// deep model the view's bounds are decimal texts (deep_fields.h), drawn by the
// deep engine; the limit and the scheme are the same controls in both.

#include <QWidget>

#include <cstdint>
#include <memory>

#include "engine/deep_bounds.h"
#include "engine/view.h"
#include "main/kept_view.h"
#include "numbers/decimal_separator.h"

namespace Ui {
class TfrmMain;
}

namespace vortelia {

class RenderRun;
class RubberBand;
class ViewKeeper;
class WheelZoom;
class WindowActions;

// Set by the Start/Cancel button to ask the running render to stop; one flag
// for the process, consumed only by the render loop.
extern bool CancelRequested;

class TfrmMain : public QWidget {
  Q_OBJECT

public:
  explicit TfrmMain(QWidget *parent = nullptr);
  ~TfrmMain() override;

  // The model, read-only from outside.
  ViewBounds Bounds() const { return {Xmax, Xmin, Ymax, Ymin}; }
  float Limit() const { return MaxIterations; }
  // The scheme selected in the list.
  std::int32_t Scheme() const;
  // The view in the model with the scheme selected: what the next render draws.
  View CurrentView() const;
  // The same with its model: of the deep model its bounds' texts.
  KeptView CurrentKeptView() const;
  // The deep model is chosen.
  bool IsDeep() const { return deep_; }
  // The deep model's bounds, with "." (valid once a deep render read them or a zoom chose them).
  const DeepBounds &DeepViewBounds() const { return deepBounds_; }
  // Puts a view into the model, the fields and the controls, and starts a
  // render, as the release of a rubber band does (during a render: a stop
  // request, and the view stays in the fields for the next "Starta"). The
  // model becomes the view's.
  void GoTo(const View &view);
  void GoTo(const KeptView &view);
  bool IsBusy() const { return Busy; }
  bool IsZoomEnabled() const { return ZoomEnabled; }
  const DecimalSeparator &Separator() const { return separator_; }
  // Pixels computed by the render loop since the program started.
  std::uint64_t PixelsComputed() const;
  // Times the render showed its bitmap in the picture since the program started.
  std::uint64_t Refreshes() const;

  // --- what the window's features ask of the form ---
  // The state panel of the status bar.
  void ShowStatus(const QString &text, Qt::TextElideMode elide = Qt::ElideNone);
  // Bounds chosen by a notch into the model and the fields.
  void ShowBounds(const ViewBounds &bounds);
  void ShowDeepBounds(const DeepBounds &bounds);
  // Reads the four bound fields into the model, each stored as soon as it is
  // read: a field that fails leaves the ones before it read.
  void ReadBounds();
  // The Start button's caption: "Avbryt" while a render runs and no stop was asked for.
  void ShowStartCaption(const QString &caption);
  bool StartReadsCancel() const;
  // "Om" and "Avsluta", off while a render runs.
  void EnableOtherButtons(bool enabled);
  // The start screen and the default view (the limit stays).
  void ResetView();

  // Handlers.
  void FormCreate();
  void FormResize();
  void cmdExitClick();
  void cmdAboutClick();
  void cmdStartClick();
  void cmbColorSchemeChange();
  void txtMaxIterationsChange();
  // The left button on the picture: the rubber band.
  void Image1MouseDown(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);
  void Image1MouseMove(Qt::MouseButtons shift, int x, int y);
  void Image1MouseUp(Qt::MouseButton button, Qt::MouseButtons shift, int x, int y);
  // The right button on the picture: the start screen and the default view,
  // in the single model.
  void ResetClick();
  // Ctrl+D: the other model, the fields' texts as they stand, drawn again.
  void SwitchModel();

protected:
  void resizeEvent(QResizeEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  // The model's view into the four bound fields and the limit into its field.
  void ShowValues();
  void SetView(const ViewBounds &bounds);
  // Into the single model: the limit held to its range; true when it was lowered.
  bool ToSingleModel();
  // What shows the model: the limit's range, the size panel, the title, the
  // fields' tooltips and the accessible texts.
  void ShowModel();

  void BindEvents();
  void DockStatusBar();

  std::unique_ptr<Ui::TfrmMain> ui_;

  // The view and the limit.
  float Xmax = DefaultBounds.Xmax;
  float Xmin = DefaultBounds.Xmin;
  float Ymax = DefaultBounds.Ymax;
  float Ymin = DefaultBounds.Ymin;
  float MaxIterations = DefaultMaxIterations;
  // The deep model, and its view's bounds.
  bool deep_ = false;
  DeepBounds deepBounds_;

  // A render runs; written by the render run (EnterBusy, ReturnToIdle).
  bool Busy = false;
  // A band may start on the picture: a render drew or draws it; written by
  // the render run and the start screen.
  bool ZoomEnabled = false;

  DecimalSeparator separator_;
  // The views drawn and the last finished picture (view_keeper.h).
  std::unique_ptr<ViewKeeper> keeper_;
  std::unique_ptr<RubberBand> band_;
  std::unique_ptr<RenderRun> run_;
  std::unique_ptr<WheelZoom> wheel_;
  std::unique_ptr<WindowActions> actions_;
};

// The one main window of the program.
extern TfrmMain *frmMain;

} // namespace vortelia

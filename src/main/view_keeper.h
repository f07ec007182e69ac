#pragma once
// What the main window keeps of its views and pictures: the history of the
// views it drew, to go back and forward through, and the last finished
// picture, which it saves as PNG with its view or copies; it opens such a PNG
// too. The window's command table binds its keys and the mouse's back and
// forward buttons. The window tells it when a render starts, starts a row
// and finishes, when the right button resets the view, and when a notch of
// the wheel or a zoom key chooses a view, and whether that notch goes on a
// spin (wheel_spin.h).

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/picture_request.h"
#include "main/kept_view.h"
#include "main/view_history.h"

class QWidget;

namespace vortelia {

class TfrmMain;

class ViewKeeper : public QObject {
  Q_OBJECT
public:
  explicit ViewKeeper(TfrmMain &form);
  ~ViewKeeper() override;

  // Asks for a file: to save to (`save`) or to open, starting in `folder`;
  // empty when the user cancels. A QFileDialog unless replaced (tests); an
  // empty chooser brings the dialog back. Returns the chooser replaced.
  using FileChooser = std::function<QString(QWidget *parent, bool save, const QString &folder)>;
  static FileChooser ReplaceFileChooser(FileChooser chooser);

  // --- told by the window ---
  // A render of width x height starts with the view in the model and the scheme selected.
  void RenderStarts(std::int32_t width, std::int32_t height);
  // The render starts a row: the view it is drawn with may have changed.
  void RowStarts();
  // The render completed with this picture.
  void RenderFinished(const QImage &bitmap);
  // The right button put the default view into the model.
  void ViewReset();
  // A notch of the wheel or a zoom key put this view into the model; it goes
  // on the spin of the notch before it or starts one. A spin is one step:
  // its first notch records its view, each further one replaces it.
  void ZoomStep(const KeptView &view, bool sameSpin);

  // --- the user's commands ---
  void Back();
  void Forward();
  void SavePicture();
  void CopyPicture();
  void OpenPicture();

  const BasicViewHistory<KeptView> &History() const { return history_; }
  // The folder the save and open dialogs start in.
  const QString &Folder() const { return folder_; }

private:
  // Whether the shown picture may be saved or copied; otherwise the status bar says why.
  bool PictureReady(const QString &nothingText);

  TfrmMain &form_;
  BasicViewHistory<KeptView> history_;
  QString folder_;

  // The last render that started: its view and noise state, and its size once it finished.
  PictureRequest started_;
  KeptView startedView_;
  bool mixed_ = false; // a row of it was drawn with another view
  QImage finished_;    // its picture, once complete

  bool spinStep_ = false; // the spin of the last notch has a step of its own in the history
};

} // namespace vortelia

/*
 * Ties a form's renders to a step history and to one finished picture that can be saved or copied.
 * A render's start records its view and empties the picture, each row checks whether the view has
 * changed since, and completion makes the picture available. Going back, forward or opening a file
 * moves the history first and then hands the view to the form.
 */
#include "main/view_keeper.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "core/errors.h"
#include "core/system_message.h"
#include "engine/noise_source.h"
#include "main/frm_main.h"
#include "main/keeper_texts.h"
#include "picture/view_png.h"

namespace vortelia {

namespace {

QString AskWithDialog(QWidget *parent, bool save, const QString &folder) {
  QFileDialog dialog(parent, save ? texts::SaveTitle : texts::OpenTitle, folder, texts::PngFilter);
  // Qt's own dialog, whose texts our translations cover: a desktop's platform
  // theme would otherwise put its native one in its place, in its own language.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (save) {
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(texts::SuggestedName);
  }
  // An empty path stands for a cancelled dialog; the callers then return with folder_ unchanged.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

ViewKeeper::FileChooser &Chooser() {
  static ViewKeeper::FileChooser chooser;
  return chooser;
}

QString AskFile(QWidget *parent, bool save, const QString &folder) {
  return Chooser() ? Chooser()(parent, save, folder) : AskWithDialog(parent, save, folder);
}

QString Text(const std::string &utf8) { return QString::fromStdString(utf8); }

// The system's message for an error number, in English as the platform's messages are.
QString SystemMessage(int error) { return QString::fromStdString(SystemErrorMessage(error)); }

// The error box's text for a file that could not be opened.
QString OpenFailure(const PictureFileError &error) {
  const QString path = Text(error.Path());
  switch (error.Fault()) {
  case PictureFault::Unreadable: return texts::CannotRead(path, SystemMessage(error.SystemError()));
  case PictureFault::NotPng: return texts::NotPng(path);
  case PictureFault::Damaged: return texts::Damaged(path);
  case PictureFault::NoView: return texts::NoView(path);
  case PictureFault::MissingValue: return texts::MissingValue(path, Text(error.Key()));
  case PictureFault::BadValue: return texts::BadValue(path, Text(error.Key()), Text(error.Value()));
  case PictureFault::OutOfRange: return texts::OutOfRange(path, Text(error.Key()), Text(error.Value()));
  case PictureFault::SizeMismatch: return texts::SizeMismatch(path, Text(error.Value()));
  }
  return Text(error.what());
}

} // namespace

ViewKeeper::ViewKeeper(TfrmMain &form) : form_(form), folder_(QDir::currentPath()) {}

ViewKeeper::~ViewKeeper() = default;

ViewKeeper::FileChooser ViewKeeper::ReplaceFileChooser(FileChooser chooser) {
  // The move leaves the stored function unspecified, so the assignment after it is needed even for
  // an empty chooser.
  FileChooser old = std::move(Chooser());
  Chooser() = std::move(chooser);
  return old;
}

// ---------------------------------------------------------------- told by the window

void ViewKeeper::RenderStarts(std::int32_t width, std::int32_t height) {
  startedView_ = form_.CurrentKeptView();
  started_ = PictureOf(startedView_, width, height, NoiseSource::Instance().State());
  mixed_ = false;
  // Stays null until RenderFinished, so a render that never gets there leaves nothing to save or
  // copy.
  finished_ = QImage();
  history_.Record(startedView_);
}

void ViewKeeper::RowStarts() {
  // Setting the view back later does not clear the flag, since the odd row stays in the picture;
  // the next RenderStarts does.
  if (form_.CurrentKeptView() != startedView_) mixed_ = true;
}

void ViewKeeper::RenderFinished(const QImage &bitmap) { finished_ = bitmap; }

void ViewKeeper::ViewReset() { history_.Record(form_.CurrentKeptView()); }

void ViewKeeper::ZoomStep(const KeptView &view, bool sameSpin) {
  // With history A, a spin to B then C records B and replaces it by C. If it then returns to A,
  // Replace drops C and gives false, so a further notch to D is recorded after A instead of
  // overwriting it.
  spinStep_ = sameSpin && spinStep_ ? history_.Replace(view) : history_.Record(view);
}

// ---------------------------------------------------------------- history

void ViewKeeper::Back() {
  // The history has already moved when the form gets the view, so a render starting with it finds
  // it current and keeps the views ahead.
  if (const auto view = history_.Back()) form_.GoTo(*view);
}

void ViewKeeper::Forward() {
  if (const auto view = history_.Forward()) form_.GoTo(*view);
}

// ---------------------------------------------------------------- pictures

bool ViewKeeper::PictureReady(const QString &nothingText) {
  QString refusal;
  // Tested first: finished_ is null during a render too, and would give nothingText instead.
  if (form_.IsBusy())
    refusal = texts::WaitForPicture;
  else if (finished_.isNull() || !form_.IsZoomEnabled())
    refusal = nothingText;
  else if (mixed_)
    refusal = texts::MixedPicture;
  if (refusal.isEmpty()) return true;
  form_.ShowStatus(refusal);
  return false;
}

void ViewKeeper::SavePicture() {
  if (!PictureReady(texts::NoPictureToSave)) return;
  const QString path = AskFile(&form_, true, folder_);
  if (path.isEmpty()) return;
  folder_ = QFileInfo(path).absolutePath();

  // Held in a local so the pixel pointer stays valid during the save. The stride goes along
  // because QImage pads rows to four bytes: 5 pixels fill 15 bytes of a 16-byte row.
  const QImage bitmap = finished_.convertToFormat(QImage::Format_BGR888);
  try {
    SaveViewPng(path.toStdString(), started_, {bitmap.constBits(), bitmap.bytesPerLine()});
  } catch (const FileWriteError &error) {
    const int reason = error.SystemError();
    throw Exception(texts::CannotSave(path, texts::SaveReason(reason, SystemMessage(reason))).toStdString());
  }
  // A long file name is shortened in its middle, keeping its start and its end.
  form_.ShowStatus(texts::PictureSaved(QFileInfo(path).fileName()), Qt::ElideMiddle);
}

void ViewKeeper::CopyPicture() {
  if (!PictureReady(texts::NoPictureToCopy)) return;
  QGuiApplication::clipboard()->setImage(finished_.convertToFormat(QImage::Format_RGB32));
  form_.ShowStatus(texts::PictureCopied);
}

void ViewKeeper::OpenPicture() {
  const QString path = AskFile(&form_, false, folder_);
  if (path.isEmpty()) return;
  folder_ = QFileInfo(path).absolutePath();
  PictureView picture;
  try {
    // A failure here leaves history and form untouched, though folder_ has already changed.
    picture = ReadViewPng(path.toStdString());
  } catch (const PictureFileError &error) {
    throw Exception(OpenFailure(error).toStdString());
  }
  // The picture's model with its view: a deep picture opens in the deep model.
  const KeptView view = KeptViewOf(picture);
  // Recorded before GoTo, so a render of this same view adds no second step.
  history_.Record(view);
  form_.GoTo(view);
}

} // namespace vortelia

#pragma once
// The window with its keys: active, so that its shortcuts work, with the file
// dialogs replaced by fixed answers, a scratch folder, and the reference
// picture of a view to compare with.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "engine/noise_source.h"
#include "key_press.h"
#include "main/view_keeper.h"
#include "support/reference.h"
#include "window_fixture.h"

namespace vortelia::testing {

class KeeperTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    Activate();
    previousChooser_ = ViewKeeper::ReplaceFileChooser([this](QWidget *, bool save, const QString &folder) {
      ++chooserCalls;
      lastFolder = folder;
      return save ? savePath : openPath;
    });
    ASSERT_TRUE(scratch.isValid());
  }
  void TearDown() override {
    ViewKeeper::ReplaceFileChooser(std::move(previousChooser_));
    WindowTest::TearDown();
  }

  void Activate() {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->cmdStart->setFocus();
  }
  // A new window in place of the old one.
  void FreshWindow() {
    form.reset();
    form = std::make_unique<TestForm>();
    form->show();
    form->resize(384, 344);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Activate();
    QApplication::processEvents();
  }

  void Back() { Key(Qt::Key_Left, Qt::AltModifier); }
  void Forward() { Key(Qt::Key_Right, Qt::AltModifier); }

  QStringList Fields() const {
    return {form->txtXmin->text(), form->txtXmax->text(), form->txtYmin->text(), form->txtYmax->text()};
  }
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(form->PaintBox1, Qt::LeftButton, {}, from);
    QTest::mouseMove(form->PaintBox1, (from + to) / 2);
    QTest::mouseMove(form->PaintBox1, to);
    QTest::mouseRelease(form->PaintBox1, Qt::LeftButton, {}, to);
  }

  // The reference engine's picture of a view at the picture's size, its
  // noise drawn from `noiseState`.
  QImage Reference(const ViewBounds &bounds, float limit = 512, int scheme = 0,
                   std::uint64_t noiseState = NoiseSource::StartState) const {
    PictureRequest request;
    request.View = {bounds, static_cast<std::int32_t>(limit), scheme};
    request.Width = form->PaintBox1->width();
    request.Height = form->PaintBox1->height();
    const std::uint64_t kept = NoiseSource::Instance().State();
    NoiseSource::Instance().SetState(noiseState);
    const PictureBytes picture = ReferencePicture(request);
    NoiseSource::Instance().SetState(kept);
    return QImage(picture.Bytes.data(), request.Width, request.Height, 3 * request.Width,
                  QImage::Format_BGR888)
        .convertToFormat(QImage::Format_RGB32);
  }

  QString File(const QString &name) const { return QDir(scratch.path()).filePath(name); }

  QTemporaryDir scratch;
  QString savePath;
  QString openPath;
  QString lastFolder;
  int chooserCalls = 0;

private:
  ViewKeeper::FileChooser previousChooser_;
};

} // namespace vortelia::testing

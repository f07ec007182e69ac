#pragma once
// A fresh main window for each test, shown offscreen at the stored client
// size, with the exception display replaced by a recorder.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "platform/exception_display.h"
#include "platform/picture_box.h"
#include "platform/status_bar.h"
#include "platform/up_down.h"
#include "test_form.h"

// QStrings in the tests' messages as text.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace vortelia::testing {

class RecordingDisplay : public platform::ExceptionDisplay {
public:
  explicit RecordingDisplay(QStringList *messages) : messages_(messages) {}
  void Show(const QString &message) override { messages_->append(message); }

private:
  QStringList *messages_;
};

class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    previous_ = platform::ExceptionDisplay::Replace(std::make_unique<RecordingDisplay>(&errors));
    form = std::make_unique<TestForm>();
    form->show();
    form->resize(384, 344);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QApplication::processEvents();
  }
  void TearDown() override {
    form.reset();
    platform::ExceptionDisplay::Replace(std::move(previous_));
  }

  // Runs `action` from inside the event dispatch that follows the first row
  // of the next render.
  static void DuringRender(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

  // Runs `action` from inside the event dispatch that follows row `rows` - 1
  // of the next render (once that many rows are complete).
  void AfterRows(int rows, std::function<void()> action) {
    const std::uint64_t target =
        form->PixelsComputed() +
        static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(form->PaintBox1->width());
    afterRows_ = [this, target, action = std::move(action)] {
      if (form->PixelsComputed() >= target)
        action();
      else
        QTimer::singleShot(0, afterRows_);
    };
    QTimer::singleShot(0, afterRows_);
  }

  void Press() { QTest::mouseClick(form->cmdStart, Qt::LeftButton); }
  QString Status(int panel) const { return form->StatusBar1->Panel(panel).Text; }
  QImage Picture() const {
    return form->PaintBox1->Picture().copy(0, 0, form->PaintBox1->width(), form->PaintBox1->height());
  }
  // Resizes the window so that the picture gets this size.
  void SetPictureSize(int width, int height) {
    form->resize(width + 4, height + 105);
    QApplication::processEvents();
    ASSERT_EQ(form->PaintBox1->width(), width);
    ASSERT_EQ(form->PaintBox1->height(), height);
  }
  void Type(QLineEdit *field, const QString &text) { field->setText(text); }

  QStringList errors;
  std::unique_ptr<TestForm> form;

private:
  std::unique_ptr<platform::ExceptionDisplay> previous_;
  std::function<void()> afterRows_;
};

} // namespace vortelia::testing

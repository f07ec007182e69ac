#pragma once
// Helpers shared by the storm, the soak and the fault tests: a display that
// checks every message it is given, the state of the override cursor, the
// resident memory, and the picture that the engine draws for a view.

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/extended.h"
#include "engine/picture_render.h"
#include "numbers/number_formats.h"
#include "window/window_fixture.h"

namespace vortelia::testing {

// The shapes of the override cursors, bottom first. The stack is taken apart
// to be read and put back as it was.
inline std::vector<Qt::CursorShape> OverrideCursors() {
  std::vector<Qt::CursorShape> shapes;
  while (const QCursor *cursor = QGuiApplication::overrideCursor()) {
    shapes.insert(shapes.begin(), cursor->shape());
    QGuiApplication::restoreOverrideCursor();
  }
  for (Qt::CursorShape shape : shapes)
    QGuiApplication::setOverrideCursor(QCursor(shape));
  return shapes;
}

// The failures of the system, by their messages.
enum class Failure { None, FloatText, IntegerText, Overflow, ZeroDivide, Invalid };

// Which of the system's messages this is, and the text quoted in a conversion message.
inline Failure Classify(const QString &message, QString *quoted = nullptr) {
  static const QRegularExpression floatText(QStringLiteral("^'(.*)' is not a valid floating point value$"),
                                            QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression integerText(QStringLiteral("^'(.*)' is not a valid integer value$"),
                                              QRegularExpression::DotMatchesEverythingOption);
  if (message == QLatin1String("Floating point overflow")) return Failure::Overflow;
  if (message == QLatin1String("Floating point division by zero")) return Failure::ZeroDivide;
  if (message == QLatin1String("Invalid floating point operation")) return Failure::Invalid;
  for (const auto &[pattern, failure] :
       {std::pair{&floatText, Failure::FloatText}, std::pair{&integerText, Failure::IntegerText}}) {
    const QRegularExpressionMatch match = pattern->match(message);
    if (match.hasMatch()) {
      if (quoted != nullptr) *quoted = match.captured(1);
      return failure;
    }
  }
  return Failure::None;
}

// An exception display that hands every message to a check as it arrives,
// while the state that raised it is still there.
class CheckingDisplay : public platform::ExceptionDisplay {
public:
  explicit CheckingDisplay(std::function<void(const QString &)> check) : check_(std::move(check)) {}
  void Show(const QString &message) override { check_(message); }

private:
  std::function<void(const QString &)> check_;
};

// Resident memory of this process in bytes, from /proc/self/statm.
inline long long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long pages = 0;
  long long resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// The picture that the engine draws for a view, or the message of the
// failure that ends the render, read from the fields as the render reads them.
struct ExpectedRender {
  QImage Picture;
  QString Failure;
};

inline ExpectedRender RenderFields(const TestForm &form, int scheme) {
  ExpectedRender expected;
  try {
    PictureRequest request;
    const DecimalSeparator &separator = form.Separator();
    const auto read = [&](const QLineEdit *field) {
      return StoreSingle(ParseBound(field->text().toStdString(), separator));
    };
    request.View.Bounds.Xmin = read(form.txtXmin);
    request.View.Bounds.Xmax = read(form.txtXmax);
    request.View.Bounds.Ymin = read(form.txtYmin);
    request.View.Bounds.Ymax = read(form.txtYmax);
    request.Width = form.PaintBox1->width();
    request.Height = form.PaintBox1->height();
    request.View.Limit = static_cast<std::int32_t>(form.Limit());
    request.View.Scheme = scheme;
    QImage bitmap(request.Width, request.Height, QImage::Format_BGR888);
    RenderPicture(request, [&](std::int32_t row) { return bitmap.scanLine(row); });
    expected.Picture = bitmap.convertToFormat(QImage::Format_RGB32);
  } catch (const Exception &error) {
    expected.Failure = QString::fromUtf8(error.what());
  }
  return expected;
}

} // namespace vortelia::testing

#include "main/program.h"

#include <QIcon>
#include <QWidget>

#include <memory>

#include "core/errors.h"
#include "platform/application.h"
#include "platform/exception_display.h"

namespace vortelia {

int RunProgram(const std::function<QWidget *()> &createForm) {
  std::unique_ptr<QWidget> form;
  try {
    platform::Application::SetTitle(QStringLiteral("Vortelia"));
    form.reset(createForm());
    form->show();
    platform::Application::Run();
  } catch (const Exception &error) {
    platform::ExceptionDisplay::Current().Show(QString::fromUtf8(error.what()));
  }
  return 0;
}

} // namespace vortelia

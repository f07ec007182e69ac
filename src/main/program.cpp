#include "main/program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include <memory>

#include "core/errors.h"
#include "platform/application.h"
#include "platform/exception_display.h"

namespace vortelia {

std::vector<QTranslator *> InstallDialogTranslations() {
  std::vector<QTranslator *> installed;
  const auto install = [&](const QString &path) {
    // QTranslator::load would try other names when the file is missing ("qt.qm"): checked first.
    if (!QFileInfo::exists(path)) return;
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(path) && QCoreApplication::installTranslator(translator))
      installed.push_back(translator);
    else
      delete translator;
  };
  // Debian 12 has no qtbase_sv.qm: the older qt_sv.qm holds the file dialog's
  // texts and the overwrite question, but not the buttons that Qt 6 names in
  // the QPlatformTheme context nor "Look in:"; ours, installed last, adds them.
  install(QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qt_sv.qm")));
  install(QStringLiteral(":/translations/vortelia_sv.qm"));
  return installed;
}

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

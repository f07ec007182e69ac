/*
 * Turns the command table into one HTML page when the dialog is constructed and shows it in a
 * modeless child of the main window. Closing the dialog only hides it, so ShowHelpWindow can find
 * the same object again among the parent's children and show it with its text unchanged. An event
 * filter on the parent closes the help when the main window goes.
 */
#include "main/help_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "main/window_commands.h"
#include "main/window_texts.h"

namespace vortelia {

namespace {

QString Cell(const QString &tag, const QString &text, int widthPercent = 0) {
  // Zero leaves the width attribute out; 40 gives width="40%", since the last percent sign marks
  // no place. The arg call below fills its three places in one pass, so a "%1" inside the text
  // stays as it is.
  const QString width = widthPercent > 0 ? QStringLiteral(" width=\"%1%\"").arg(widthPercent) : QString();
  return QStringLiteral("<%1 align=\"left\" valign=\"top\"%2>%3</%1>").arg(tag, width, text.toHtmlEscaped());
}

// A table of the command rows, then the line on saved pictures.
QString HelpHtml() {
  QString html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\"><tr>") +
                 Cell(QStringLiteral("th"), texts::HelpHowHeading, 40) +
                 Cell(QStringLiteral("th"), texts::HelpWhatHeading) + QStringLiteral("</tr>");
  for (const HelpLine &line : HelpLines())
    html += QStringLiteral("<tr>") + Cell(QStringLiteral("td"), line.How) +
            Cell(QStringLiteral("td"), line.What) + QStringLiteral("</tr>");
  html += QStringLiteral("</table><p>") + texts::HelpSavedPictures.toHtmlEscaped() + QStringLiteral("</p>");
  return html;
}

} // namespace

// mainWindow must not be null: the filter is installed on it. As the parent it also deletes this
// dialog.
HelpWindow::HelpWindow(QWidget *mainWindow) : QDialog(mainWindow), text_(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(texts::HelpTitle);
  setModal(false);
  text_->setHtml(HelpHtml());
  text_->setAccessibleName(texts::HelpListName);
  auto *close = new QPushButton(texts::HelpClose, this);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addLayout(buttons);
  resize(640, 480);
  // The main window closing (a hide that is no minimising) closes this one too.
  mainWindow->installEventFilter(this);
}

QString HelpWindow::Text() const { return text_->toPlainText(); }

bool HelpWindow::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parent() && event->type() == QEvent::Hide && !event->spontaneous()) close();
  return QDialog::eventFilter(watched, event);
}

HelpWindow *ShowHelpWindow(QWidget &mainWindow) {
  auto *help = mainWindow.findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly);
  if (help == nullptr) help = new HelpWindow(&mainWindow);
  help->show();
  help->raise();
  help->activateWindow();
  return help;
}

} // namespace vortelia

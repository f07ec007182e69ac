// Qt's own dialogs in Swedish, whatever the locale (ctest runs these under
// LC_ALL=C too): the save and open dialogs that Ctrl+S and Ctrl+O bring up,
// and the question before a file is replaced, driven with real clicks.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTranslator>

#include <fstream>
#include <vector>

#include "keeper_fixture.h"
#include "main/program.h"

namespace vortelia::testing {
namespace {

// A text as it shows: without the mnemonic's "&".
QString Shown(QString text) { return text.remove(QLatin1Char('&')); }

// What a dialog shows: the texts of its labels and buttons, the tool tips of
// its buttons, the titles of its file list's columns, the places in its side
// bar but the home folder, and what it tells a screen reader; each once, sorted.
QStringList TextsOf(const QWidget *dialog) {
  QStringList texts;
  for (const QLabel *label : dialog->findChildren<QLabel *>())
    if (label->isVisible()) texts << Shown(label->text());
  for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
    if (button->isVisible()) texts << Shown(button->text()) << button->toolTip();
  for (const QHeaderView *header : dialog->findChildren<QHeaderView *>())
    if (header->isVisible())
      for (int column = 0; column < header->count(); ++column)
        if (!header->isSectionHidden(column))
          texts << header->model()->headerData(column, header->orientation()).toString();
  if (const auto *sidebar = dialog->findChild<QAbstractItemView *>(QStringLiteral("sidebar")))
    for (int row = 0; row < sidebar->model()->rowCount(); ++row)
      texts << sidebar->model()->index(row, 0).data().toString();
  texts.removeAll(QDir::home().dirName());
  for (const QWidget *widget : dialog->findChildren<QWidget *>())
    if (widget->isVisible()) texts << widget->accessibleName() << widget->accessibleDescription();
  texts.removeAll(QString());
  texts.removeDuplicates();
  texts.sort();
  return texts;
}

QAbstractButton *ButtonShowing(const QWidget *dialog, const QString &text) {
  for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
    if (button->isVisible() && Shown(button->text()) == text) return button;
  return nullptr;
}

class SwedishDialogs : public KeeperTest {
protected:
  void SetUp() override {
    KeeperTest::SetUp();
    translators_ = InstallDialogTranslations();
    // The window's own dialog asks.
    keeperChooser_ = ViewKeeper::ReplaceFileChooser({});
  }
  void TearDown() override {
    ViewKeeper::ReplaceFileChooser(std::move(keeperChooser_));
    for (QTranslator *translator : translators_)
      delete translator;
    KeeperTest::TearDown();
  }

  // Runs `step` on each modal widget that comes up (polled for, as the dialogs
  // run their own event loops), until `step` says it is done.
  void OnEachModal(std::function<bool(QWidget *modal)> step) {
    auto *poll = new QTimer(form.get());
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, step = std::move(step), last = static_cast<QWidget *>(nullptr)]() mutable {
                       QWidget *modal = QApplication::activeModalWidget();
                       if (modal == nullptr || modal == last || !modal->isVisible()) return;
                       last = modal;
                       if (step(modal)) poll->deleteLater();
                     });
    poll->start();
  }
  // Clicks the button showing `text` from the event loop, once there is one
  // (a file dialog names its button after what the name field holds); after
  // two seconds without it, closes the modal widget and fails.
  static void ClickLater(QWidget *modal, const QString &text, int triesLeft = 100) {
    QTimer::singleShot(20, modal, [modal, text, triesLeft] {
      if (QAbstractButton *button = ButtonShowing(modal, text)) {
        QTest::mouseClick(button, Qt::LeftButton);
      } else if (triesLeft > 0) {
        ClickLater(modal, text, triesLeft - 1);
      } else {
        ADD_FAILURE() << "no button \"" << text.toStdString() << "\" in "
                      << TextsOf(modal).join(" | ").toStdString();
        modal->close();
      }
    });
  }

  std::vector<QTranslator *> translators_;

private:
  ViewKeeper::FileChooser keeperChooser_;
};

TEST_F(SwedishDialogs, BothCataloguesAreInstalled) {
  EXPECT_EQ(translators_.size(), 2u) << "qt_sv.qm (Debian qt6-translations-l10n) or ours did not load";
}

// Every text of the save dialog and of the question before a file is replaced.
TEST_F(SwedishDialogs, SaveDialogAndTheReplaceQuestionAreSwedish) {
  Press();
  const QString taken = File(QStringLiteral("taken.png"));
  { std::ofstream(taken.toStdString(), std::ios::binary) << "the old picture"; }
  QStringList dialogTexts, questionTexts;
  int modals = 0;
  OnEachModal([&](QWidget *modal) {
    ++modals;
    if (modals == 1 || modals == 3) { // the save dialog, at first and after "Nej"
      auto *dialog = qobject_cast<QFileDialog *>(modal);
      EXPECT_NE(dialog, nullptr);
      if (dialog == nullptr) return true;
      if (modals == 3) {
        ClickLater(dialog, QStringLiteral("Avbryt"));
        return true;
      }
      dialogTexts = TextsOf(dialog);
      dialog->setDirectory(scratch.path());
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      name->clear();
      QTest::keyClicks(name, QStringLiteral("taken.png"));
      ClickLater(dialog, QStringLiteral("Spara"));
      return false;
    }
    auto *box = qobject_cast<QMessageBox *>(modal);
    EXPECT_NE(box, nullptr);
    if (box == nullptr) return true;
    questionTexts = TextsOf(box);
    ClickLater(box, QStringLiteral("Nej"));
    return false;
  });
  Key(Qt::Key_S, Qt::ControlModifier);

  EXPECT_EQ(modals, 3);
  QStringList expected{// labels, buttons
                       "Leta i:", "Filnamn:", "Filer av typen:", "Spara", "Avbryt",
                       // the tool buttons' tips and descriptions
                       "Tillbaka", "G\u00e5 tillbaka", "Fram\u00e5t", "G\u00e5 fram\u00e5t",
                       "F\u00f6r\u00e4ldrakatalog", "G\u00e5 till f\u00f6r\u00e4ldrakatalogen",
                       "Skapa ny mapp", "Skapa en ny mapp", "Listvy", "Byt till listvy", "Detaljerad vy",
                       "Byt till detaljerad vy",
                       // the file list and the side bar
                       "Namn", "Storlek", "Typ", "\u00c4ndringsdatum", "Filer", "Sidopanel",
                       "Lista med platser och bokm\u00e4rken", "Dator"};
  expected.sort();
  EXPECT_EQ(dialogTexts, expected);
  QStringList question{"taken.png finns redan. \nVill du ers\u00e4tta den?", "Ja", "Nej"};
  question.sort();
  EXPECT_EQ(questionTexts, question);
  // "Nej", then "Avbryt": the old file is kept, and nothing is said.
  QFile old(taken);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "the old picture");
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(SwedishDialogs, OpenDialogIsSwedish) {
  const QStringList fields = Fields();
  QStringList dialogTexts;
  OnEachModal([&](QWidget *modal) {
    EXPECT_NE(qobject_cast<QFileDialog *>(modal), nullptr);
    dialogTexts = TextsOf(modal);
    ClickLater(modal, QStringLiteral("Avbryt"));
    return true;
  });
  Key(Qt::Key_O, Qt::ControlModifier);

  for (const char *text : {"\u00d6ppna", "Avbryt", "Leta i:", "Filnamn:", "Filer av typen:"})
    EXPECT_TRUE(dialogTexts.contains(QString::fromUtf8(text)))
        << text << " not in: " << dialogTexts.join(" | ").toStdString();
  EXPECT_EQ(Fields(), fields);
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

} // namespace
} // namespace vortelia::testing

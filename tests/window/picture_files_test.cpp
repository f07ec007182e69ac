// Ctrl+S, Ctrl+C and Ctrl+O on the real window: a saved picture holds its
// view, draws the same pixels again in the renderer and in a fresh window, a
// bad file changes nothing, and only a finished picture is saved or copied.

#include <QClipboard>
#include <QFileDialog>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "engine/color_schemes.h"
#include "keeper_fixture.h"
#include "main/keeper_texts.h"
#include "numbers/number_formats.h"
#include "picture/view_png.h"
#include "renderer_process.h"
#include "support/case_name.h"

namespace vortelia::testing {
namespace {

// Sends the save, copy and open keys to the window and checks the results in files, the clipboard,
// the status bar, the error list and the picture. The fixture's chooser answers with savePath or
// openPath, so a test sets these before it sends the key; only the last test lets the real dialog
// ask. Expected pixels come from the screen, the saved file, a renderer process or the reference
// engine. Damaged and foreign PNGs are built from a tiny valid one by changing its texts or bytes,
// and one parameterised test opens them in turn.
class Pictures : public KeeperTest {
protected:
  // QImage compares unequal when the formats differ, so a loaded file is brought to the 32-bit
  // format of the pictures it is compared with.
  QImage Loaded(const QString &path) const { return QImage(path).convertToFormat(QImage::Format_RGB32); }
  // Formats a bound with the window's decimal separator, as the fields show it.
  QString Text(float bound) const { return QString::fromStdString(FormatBound(bound, form->Separator())); }
};

// The parameter is the index of a colour scheme.
class SavedPicture : public Pictures, public ::testing::WithParamInterface<int> {};

TEST_P(SavedPicture, DrawsTheSamePixelsInTheRendererAndInAFreshWindow) {
  const int scheme = GetParam();
  {
    // Without the blocker the form would hear of the new scheme at once. This way the scheme is
    // simply in place when the render starts.
    const QSignalBlocker quiet(form->cmbColorScheme);
    form->cmbColorScheme->setCurrentIndex(scheme);
  }
  form->txtMaxIterations->setText("300");
  Press();
  // Zooms in, so the saved view differs from the default and a file that lost its bounds would be
  // noticed.
  Drag({95, 60}, {285, 180});
  // The noise has moved on since the process started: the file holds where this render began.
  const ViewBounds view = form->Bounds();
  savePath = File(QStringLiteral("saved %1.png").arg(scheme));
  Key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  // The status line names the file without its folder.
  EXPECT_EQ(Status(1), QStringLiteral("Sparad: saved %1.png").arg(scheme));
  EXPECT_EQ(Loaded(savePath), Picture());

  const PictureView saved = ReadViewPng(savePath.toStdString());
  EXPECT_EQ(saved.View.Bounds, view);
  EXPECT_EQ(saved.View.Limit, 300);
  EXPECT_EQ(saved.View.Scheme, scheme);
  EXPECT_EQ(saved.Width, 380);
  EXPECT_EQ(saved.Height, 239);
  // The noise state is stored exactly for the schemes that draw noise, and is absent for the
  // others.
  EXPECT_EQ(saved.NoiseState.has_value(), SchemeHasNoise(scheme));

  const QString again = File(QStringLiteral("again.png"));
  const ProgramOutcome renderer = RunRenderer({"--view", savePath, "-o", again});
  // Checked first, because the exit status of a renderer that ran out of time says nothing about
  // its drawing.
  ASSERT_FALSE(renderer.TimedOut);
  ASSERT_EQ(renderer.Status, 0) << renderer.Err;
  EXPECT_EQ(Loaded(again), Loaded(savePath)) << "the renderer draws the saved picture again";

  // The new window starts with the default view, limit and scheme, so what it shows after the open
  // has to come from the file.
  FreshWindow();
  openPath = savePath;
  // Read before the key, because the render that opening starts may move the noise on. The
  // reference below begins from this same state.
  const std::uint64_t noise = NoiseSource::Instance().State();
  Key(Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(form->Bounds(), view);
  EXPECT_EQ(Fields(), (QStringList{Text(view.Xmin), Text(view.Xmax), Text(view.Ymin), Text(view.Ymax)}));
  EXPECT_EQ(form->txtMaxIterations->text(), "300");
  EXPECT_EQ(form->cmbColorScheme->currentIndex(), scheme);
  // The window draws with the noise of the running process, not with the state in the file. With a
  // noisy scheme its pixels may therefore differ from the saved ones, and only the reference from
  // the same state can be compared.
  EXPECT_EQ(Picture(), Reference(view, 300, scheme, noise));
  if (!SchemeHasNoise(scheme)) {
    EXPECT_EQ(Picture(), Loaded(savePath));
  }
  // The opened view is a step in the history: back is the start screen's view.
  Back();
  EXPECT_EQ(form->Bounds(), view) << "nothing before the opened view";
}

// Range leaves out its upper end, so the indexes run from 0 to SchemeCount - 1 and a new scheme is
// covered without a change here.
INSTANTIATE_TEST_SUITE_P(Schemes, SavedPicture, ::testing::Range(0, SchemeCount));

TEST_F(Pictures, OpenedDuringARenderStopsItAndLeavesTheViewInTheFields) {
  Press();
  Drag({95, 60}, {285, 180});
  // Both are kept now, because Back replaces the view and the fields before the file is opened.
  const ViewBounds zoomed = form->Bounds();
  const QStringList zoomedFields = Fields();
  savePath = openPath = File("zoomed.png");
  Key(Qt::Key_S, Qt::ControlModifier);
  Back();
  // Only arranges the key; it is sent from inside the render that Press starts on the next line.
  DuringRender([&] { Key(Qt::Key_O, Qt::ControlModifier); });
  Press();
  EXPECT_EQ(Status(1), "Avbruten.");
  EXPECT_EQ(Fields(), zoomedFields);
  // The stopped render left the opened view in the fields alone. A second start has to draw from
  // them.
  Press();
  EXPECT_EQ(Picture(), Reference(zoomed));
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(Pictures, OnlyAFinishedPictureIsSavedOrCopied) {
  // A path the chooser would give if it were asked. The end of the test checks that it was not
  // asked and that no such file exists.
  savePath = File("never.png");
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Status(1), QString::fromUtf8("Ingen f\u00e4rdig bild att spara."));
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Status(1), QString::fromUtf8("Ingen f\u00e4rdig bild att kopiera."));

  QString duringRender;
  DuringRender([&] {
    Key(Qt::Key_C, Qt::ControlModifier);
    // Caught inside the render, since the status line gets a new text when the render ends.
    duringRender = Status(1);
  });
  Press();
  EXPECT_EQ(duringRender, QString::fromUtf8("V\u00e4nta tills bilden \u00e4r f\u00e4rdig."));

  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Status(1), QString::fromUtf8("Bilden \u00e4r kopierad."));
  // The clipboard may hand the image back in another format, so it is converted before the
  // comparison.
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), Picture());

  // A limit changed during the render leaves a picture of two limits.
  AfterRows(5, [&] { form->txtMaxIterations->setText("100"); });
  Press();
  Key(Qt::Key_S, Qt::ControlModifier);
  // The first rows were drawn with the limit 512 and the later ones with 100. No single limit
  // could draw this picture again from its file, so the save is refused with a reason of its own.
  EXPECT_TRUE(Status(1).startsWith(QString::fromUtf8("Gr\u00e4nsen \u00e4ndrades")))
      << Status(1).toStdString();

  // After a right click on the picture there is nothing finished to save, although a render has
  // run to its end before.
  QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(5, 5));
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Status(1), QString::fromUtf8("Ingen f\u00e4rdig bild att spara."));
  EXPECT_EQ(chooserCalls, 0);
  EXPECT_FALSE(QFile::exists(savePath));
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(Pictures, AFailedSaveSaysSoAndAnExistingFileStays) {
  Press();
  savePath = File("missing folder/picture.png");
  Key(Qt::Key_S, Qt::ControlModifier);
  // Comparing the whole list also proves that there was exactly one box.
  EXPECT_EQ(errors, QStringList{"Bilden kunde inte sparas som \"" + savePath + "\": mappen finns inte"});
  // A name longer than the file system takes (as root too, unlike a folder without rights).
  errors.clear();
  // 304 characters with the suffix, above the 255 bytes that common Linux file systems allow for a
  // name.
  savePath = File(QString(300, QLatin1Char('n')) + ".png");
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(errors, QStringList{"Bilden kunde inte sparas som \"" + savePath +
                                QString::fromUtf8("\": namnet \u00e4r f\u00f6r l\u00e5ngt")});
  // Neither failure may leave a file behind, not even a partly written or temporary one.
  EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files), QStringList{});

  // Saving over an existing picture replaces it whole.
  savePath = File("picture.png");
  // The stream is a temporary and closes at the end of the statement, so the old text is on disk
  // before the save.
  std::ofstream(savePath.toStdString()) << "old";
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Loaded(savePath), Picture());
  EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files), QStringList{"picture.png"});
}

// The reasons a save meets, in Swedish; any other in the system's words.
TEST(SaveReasons, AreSwedishForTheReasonsASaveMeets) {
  // EACCES and EPERM share a text, as do ENOENT and ENOTDIR. EIO and EFBIG stand for the errors
  // without a Swedish text, which return the second argument unchanged.
  const std::pair<int, const char *> reasons[] = {
      {ENOSPC, "det finns inget ledigt utrymme p\u00e5 enheten"},
      {EDQUOT, "diskkvoten \u00e4r slut"},
      {EROFS, "filsystemet \u00e4r skrivskyddat"},
      {EACCES, "\u00e5tkomst nekad"},
      {EPERM, "\u00e5tkomst nekad"},
      {ENOENT, "mappen finns inte"},
      {ENOTDIR, "mappen finns inte"},
      {ENAMETOOLONG, "namnet \u00e4r f\u00f6r l\u00e5ngt"},
      {EIO, "the system's text"},
      {EFBIG, "the system's text"},
  };
  for (const auto &[error, reason] : reasons)
    EXPECT_EQ(texts::SaveReason(error, "the system's text"), QString::fromUtf8(reason)) << error;
  // The system's wording is ignored when the error has a Swedish text.
  EXPECT_EQ(texts::CannotSave("/tmp/a.png", texts::SaveReason(ENOSPC, "No space left on device")),
            QString::fromUtf8("Bilden kunde inte sparas som \"/tmp/a.png\": det finns inget ledigt utrymme "
                              "p\u00e5 enheten"));
}

// Files that are not a saved view: one error box naming the file and the
// fault, and the window as it was.
struct BadOpen {
  const char *Name;
  // The file's name inside the scratch folder.
  const char *File;
  std::vector<std::uint8_t> (*Bytes)(); // null: the file is not there
  const char *Message;                  // %1: the file's path
};

// A grey picture of 6 x 4 pixels with the given texts. Each pixel takes 3 bytes, so a row is 6 * 3
// = 18 bytes, the stride passed on, and the buffer holds 72.
std::vector<std::uint8_t> Png(const ViewTexts &texts) {
  const std::vector<std::uint8_t> pixels(6 * 4 * 3, 0x40);
  return EncodePngWithTexts(6, 4, {pixels.data(), 18}, texts);
}
// The texts of a valid 6 x 4 view with one of them altered: the entry under key gets value, or is
// left out when value has no characters. A key that matches no entry leaves the texts as they are.
// The size has to stay the one Png draws, or every sample would fail on its size.
ViewTexts SampleTexts(const char *key, const char *value) {
  PictureView view;
  view.Width = 6;
  view.Height = 4;
  ViewTexts texts;
  for (auto [k, v] : TextsOfView(view))
    if (k != key)
      texts.emplace_back(k, v);
    else if (*value != '\0')
      texts.emplace_back(k, value);
  return texts;
}

// A saved picture whose Xmin text no longer matches its CRC.
std::vector<std::uint8_t> XminCrcBroken() {
  std::vector<std::uint8_t> png = Png(SampleTexts("", ""));
  // The chunk type is put in front of the key, so the search finds the chunk itself and not the
  // same word elsewhere.
  const std::string xmin = std::string("tEXt") + view_keys::Xmin;
  const auto type = std::search(png.begin(), png.end(), xmin.begin(), xmin.end());
  const std::size_t at = static_cast<std::size_t>(type - png.begin());
  // A PNG chunk is a 4-byte length with the high byte first, a 4-byte type, the data and a 4-byte
  // CRC. The search stopped at the type, so the length lies in the 4 bytes before it.
  const std::size_t length = (std::size_t{png[at - 4]} << 24) | (std::size_t{png[at - 3]} << 16) |
                             (std::size_t{png[at - 2]} << 8) | png[at - 1];
  // Flips one bit in the last byte of the CRC and leaves the text readable, so only a check of the
  // CRC can notice it. With 16 bytes of data the CRC covers at + 20 to at + 23, and at + 23 is
  // changed.
  png[at + 4 + length + 3] ^= 0x01;
  return png;
}

class BadFileOpened : public Pictures, public ::testing::WithParamInterface<BadOpen> {};

TEST_P(BadFileOpened, GivesOneErrorBoxAndChangesNothing) {
  const BadOpen &c = GetParam();
  // A limit other than the default, followed by a zoom, so that a window reset to its defaults
  // would not pass for an unchanged one.
  form->txtMaxIterations->setText("200");
  Press();
  Drag({95, 60}, {285, 180});
  const QImage picture = Picture();
  const QStringList fields = Fields();
  // An unchanged count afterwards shows that no render was started, which equal pixels alone would
  // not prove.
  const auto pixels = form->PixelsComputed();

  openPath = File(QString::fromUtf8(c.File));
  if (c.Bytes != nullptr) {
    const std::vector<std::uint8_t> bytes = c.Bytes();
    // The stream closes with the statement, so the bytes are on disk when the key opens the file.
    std::ofstream(openPath.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Key(Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(errors, QStringList{QString::fromUtf8(c.Message).arg(openPath)});
  EXPECT_EQ(form->PixelsComputed(), pixels);
  EXPECT_EQ(Picture(), picture);
  EXPECT_EQ(Fields(), fields);
  EXPECT_EQ(form->txtMaxIterations->text(), "200");
  EXPECT_EQ(form->Limit(), 200.0f);
  EXPECT_EQ(form->cmbColorScheme->currentIndex(), 0);
  EXPECT_TRUE(form->IsZoomEnabled());
  // The history is as it was: back is the default view.
  Back();
  // The zoom is the only step taken, so one step back reaches the default view. A step added by
  // the failed open would stop it short.
  EXPECT_EQ(form->Bounds(), DefaultBounds);
}

// The cases go from no file at all, through files that are no PNG or a broken one, to sound PNGs
// whose texts are missing or wrong. Each expects its own message: "-2,5" is refused as a number
// because of its comma, 32768 is a number outside the limits, and 7x4 is well formed but disagrees
// with the 6 x 4 pixels.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFileOpened,
    ::testing::Values(
        BadOpen{"Missing", "gone.png", nullptr,
                "Filen \"%1\" kunde inte l\u00e4sas: No such file or directory"},
        BadOpen{"NotAPng", "notes.png",
                [] {
                  const std::string text = "a text";
                  return std::vector<std::uint8_t>(text.begin(), text.end());
                },
                "Filen \"%1\" \u00e4r ingen PNG-bild."},
        BadOpen{"Truncated", "cut.png",
                [] {
                  std::vector<std::uint8_t> png = Png(SampleTexts("", ""));
                  // Half the file still begins with the PNG signature, so it has to be reported as
                  // damaged and not as something other than a PNG.
                  png.resize(png.size() / 2);
                  return png;
                },
                "Filen \"%1\" \u00e4r skadad eller ofullst\u00e4ndig."},
        // Not a missing value: the text is there, damaged.
        BadOpen{"TextWithABadCrc", "crc.png", XminCrcBroken,
                "Filen \"%1\" \u00e4r skadad eller ofullst\u00e4ndig."},
        BadOpen{"AnotherProgramsPng", "other.png",
                [] {
                  // A sound PNG with a text that is not part of a view: the message says that the
                  // view is missing, not that the file is damaged.
                  return Png({{"Software", "other"}});
                },
                "Filen \"%1\" \u00e4r ingen bild fr\u00e5n Vortelia: vyn saknas."},
        BadOpen{"WithoutYmax", "noymax.png", [] { return Png(SampleTexts(view_keys::Ymax, "")); },
                "Filen \"%1\" saknar v\u00e4rdet \"Vortelia Ymax\"."},
        BadOpen{"XminNoNumber", "xmin.png", [] { return Png(SampleTexts(view_keys::Xmin, "-2,5")); },
                "Filen \"%1\" har ett felaktigt v\u00e4rde i \"Vortelia Xmin\": \"-2,5\"."},
        BadOpen{
            "LimitOutOfRange", "limit.png", [] { return Png(SampleTexts(view_keys::Limit, "32768")); },
            "Filen \"%1\" har ett v\u00e4rde utanf\u00f6r gr\u00e4nserna i \"Vortelia Limit\": \"32768\"."},
        BadOpen{"SizeOfAnotherPicture", "size.png", [] { return Png(SampleTexts(view_keys::Size, "7x4")); },
                "Filen \"%1\": storleken \"7x4\" st\u00e4mmer inte med bildens."}),
    ::vortelia::testing::ByName());

// The real save dialog: it starts in the folder of the last save.
TEST_F(Pictures, SaveDialogRemembersTheFolderForTheSession) {
  Press();
  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());
  QStringList folders;
  // Has to be called before the key is sent. The modal dialog runs its own event loop inside the
  // key press, and the timer fires there; afterwards it would be too late. The path is captured by
  // value because the timer runs after this lambda has returned.
  auto answer = [&](const QString &path) {
    QTimer::singleShot(0, [&, path] {
      auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), "Spara bild");
      // Read before a file is selected, so it is the folder in which the dialog opened.
      folders.append(dialog->directory().absolutePath());
      dialog->selectFile(path);
      static_cast<QDialog *>(dialog)->accept(); // QFileDialog's own accept, which is protected
    });
  };
  // The window's own dialog asks here.
  const ViewKeeper::FileChooser chooser = ViewKeeper::ReplaceFileChooser({});
  // Puts the fixture's chooser back on every way out, including a failed ASSERT, which returns
  // from the test early.
  const auto restore = qScopeGuard([&] { ViewKeeper::ReplaceFileChooser(chooser); });
  answer(QDir(other.path()).filePath("first"));
  Key(Qt::Key_S, Qt::ControlModifier);
  Activate(); // the window is active again after the dialog
  answer(QDir(other.path()).filePath("second.png"));
  Key(Qt::Key_S, Qt::ControlModifier);
  // Both dialogs must have been answered before the second entry is read.
  ASSERT_EQ(folders.size(), 2);
  EXPECT_EQ(folders[1], QDir(other.path()).absolutePath());
  EXPECT_TRUE(QFile::exists(QDir(other.path()).filePath("first.png"))) << "the suffix is added";
  EXPECT_EQ(Loaded(QDir(other.path()).filePath("second.png")), Picture());
}

} // namespace
} // namespace vortelia::testing

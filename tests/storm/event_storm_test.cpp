// The event storm: thousands of random real input events on the real widgets,
// fired between renders and from inside the render loop, with the window's
// invariants checked after every one of them.
//
//   VORTELIA_STORM_SEED=<n>     the seed (printed with every failure)
//   VORTELIA_STORM_EVENTS=<n>   how many events (default 3000)
//
// Events "inside the render loop" are fired by a chain of zero-time timers:
// each link fires an event and arms the next one, so a running render, which
// dispatches pending events after every row, meets one link per row. An event
// is known to come from the render loop when it is fired while one of our own
// events is being dispatched and the harness itself is not dispatching: then
// the only one who dispatches is the render loop (the About box runs an event
// loop of its own, and no event is fired while it runs).

#include <QComboBox>
#include <QListView>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <cstdlib>
#include <deque>
#include <random>
#include <sstream>

#include "storm_harness.h"

namespace vortelia::testing {
namespace {

unsigned long long EnvironmentNumber(const char *name, unsigned long long fallback) {
  const char *text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 0) : fallback;
}

// Texts typed into the bound fields (the test locale's separator is ","):
// valid ones, extreme ones and ones that do not convert.
const char *const BoundTexts[] = {
    "-2",      "1,25",   "-1,25",    "0",       "0,5",    "-0,75", "0,3",   "-1,5",   "1e-45",
    "-1e-45",  "1E20",   "-1E20",    "3E38",    "-3E38",  "1E39",  "-1E39", "1,8E19", "2E19",
    "1,5e3",   " 0,3 ",  "+,5",      ",",       "-,",     "abc",   "",      "1.5",    "1,5e",
    "e5",      "--1",    "1 2",      "0x10",    "inf",    "1,2,3", "1e-38", "4E-39",  "-0",
    "1E-4000", "1E5000", "0,000001", "-1,7763", "1,2e+1", "-2,5",
};

// Texts typed into the iteration field.
const char *const LimitTexts[] = {
    "512", "64",   " 100",  "+30",   "0x20",        "$1F",   "X10", "1",   "2",    "32767", "32768",
    "0",   "-5",   "40000", "99999", "99999999999", "abc",   "",    "64 ", "6,4",  "2000",  "100",
    "20",  "0064", "-0",    "$",     "0x",          "x7FFF", "250", "40",  "1000",
};

// Characters of random texts.
const QString RandomCharacters = QStringLiteral("0123456789,.eE+- x$\u00e5\u2212");

class Storm : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    platform::ExceptionDisplay::Replace(
        std::make_unique<CheckingDisplay>([this](const QString &message) { CheckMessage(message); }));
    previousHandler_ = qInstallMessageHandler(&Storm::QuietHandler);
    doubleClickInterval_ = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(0);
    seed_ = EnvironmentNumber("VORTELIA_STORM_SEED", 20260601);
    events_ = EnvironmentNumber("VORTELIA_STORM_EVENTS", 3000);
    random_.seed(seed_);
  }
  void TearDown() override {
    chainLeft_ = 0;
    qInstallMessageHandler(previousHandler_);
    QApplication::setDoubleClickInterval(doubleClickInterval_);
    WindowTest::TearDown();
  }

  // QTest complains about every event that a disabled control does not accept.
  static void QuietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (message.contains(QLatin1String("not accepted by receiving widget"))) return;
    if (previousHandler_ != nullptr) previousHandler_(type, context, message);
  }

  // ---------------------------------------------------------------- random choices

  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned long long>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool OneIn(int n) { return Below(n) == 0; }
  template <typename T, std::size_t N> const T &Pick(const T (&items)[N]) { return items[Below(N)]; }

  QString RandomText(int longest) {
    QString text;
    const int length = Below(longest + 1);
    for (int i = 0; i < length; ++i)
      text += RandomCharacters[Below(static_cast<int>(RandomCharacters.size()))];
    return text;
  }

  QPoint InsidePicture() {
    return {Below(std::max(1, form->PaintBox1->width())), Below(std::max(1, form->PaintBox1->height()))};
  }
  // Anywhere: inside, past every edge, far away.
  QPoint AnywhereAroundThePicture() {
    const int w = std::max(1, form->PaintBox1->width());
    const int h = std::max(1, form->PaintBox1->height());
    if (OneIn(8)) return {Between(-5000, 5000), Between(-5000, 5000)};
    return {Between(-w / 2 - 2, w + w / 2 + 2), Between(-h / 2 - 2, h + h / 2 + 2)};
  }

  // ---------------------------------------------------------------- firing events

  bool InsideRenderLoop() const { return firing_ > 0 && !pumping_; }

  // Fires one input event and checks the invariants right after it.
  void Fire(const QString &name, const std::function<void()> &send) {
    // A closed window means the program has ended: the harness opens it again
    // before the next event at the top.
    if (::testing::Test::HasFailure() || !form->isVisible()) return;
    const bool inLoop = InsideRenderLoop();
    const std::uint64_t pixels = form->PixelsComputed();
    Remember(QStringLiteral("%1%2").arg(inLoop ? QStringLiteral("[in render] ") : QString(), name));
    ++fired_;
    if (inLoop) ++firedInRender_;
    if (inLoop && form->cmdStart->text() == QLatin1String("Avbryt")) ++firedWhileAvbryt_;

    // "Om..." may open the modal About box (also by a key on the focused
    // button): a user reads it and closes it, here as soon as its loop runs.
    if (!inLoop) {
      QTimer::singleShot(0, [] {
        if (QWidget *box = QApplication::activeModalWidget()) box->close();
      });
    }
    // One of our events at the top starts at most one render; during it the
    // window is not laid out again, so the picture keeps its size.
    if (firing_ == 0) renderPicture_ = QSize();
    if (inLoop && !renderPicture_.isValid()) {
      renderPicture_ = form->PaintBox1->size();
      ++rendersEntered_;
    }
    const bool outerPumping = pumping_;
    pumping_ = false;
    ++firing_;
    send();
    --firing_;
    pumping_ = outerPumping;

    if (inLoop) {
      EXPECT_EQ(form->PixelsComputed(), pixels) << "a render ran inside the running one" << History();
      if (!form->isVisible()) closeSeenDuringRender_ = true;
      EXPECT_EQ(form->PaintBox1->size(), renderPicture_)
          << "the picture changed size during a render" << History();
    }
    CheckInvariants(inLoop);
  }

  // Dispatches pending events as the application's event loop would.
  void Pump() {
    pumping_ = true;
    QApplication::processEvents();
    pumping_ = false;
  }

  // A chain of events fired one per dispatch, so one per row of a running render.
  void ArmChain(int length, bool gentle) {
    chainLeft_ += length;
    gentle_ = gentle;
    if (!chainArmed_) ArmNextLink();
  }
  void ArmNextLink() {
    chainArmed_ = true;
    QTimer::singleShot(0, form.get(), [this] { ChainLink(); });
  }
  void ChainLink() {
    chainArmed_ = false;
    if (chainLeft_ <= 0 || ::testing::Test::HasFailure()) return;
    // The About box runs an event loop of its own: the main window has no input
    // until that loop has ended.
    if (QThread::currentThread()->loopLevel() > 0) {
      ArmNextLink();
      return;
    }
    --chainLeft_;
    // The next link is pending before this one fires, so that a render this
    // event starts meets it after its first row.
    if (chainLeft_ > 0) ArmNextLink();
    const int burst = OneIn(4) ? Between(2, 3) : 1;
    for (int i = 0; i < burst; ++i)
      FireRandom();
  }

  // ---------------------------------------------------------------- the events

  void FireRandom() {
    if (ListOpen()) return InTheOpenList();
    // A gentle chain lets the render run on: nothing that asks it to stop.
    if (gentle_ && InsideRenderLoop()) return FireGentle();
    switch (Below(24)) {
    case 0:
    case 1:
    case 2: PressStart(); break;
    case 3: PressStartByKey(); break;
    case 4: SchemeByKey(); break;
    case 5: SchemeByWheel(); break;
    case 6: SchemeByMouse(); break;
    case 7: TypeLimit(); break;
    case 8: StepLimit(); break;
    case 9: TypeBound(); break;
    case 10:
    case 11: BandPress(); break;
    case 12:
    case 13: BandMove(); break;
    case 14:
    case 15: BandRelease(); break;
    case 16: OtherButton(Qt::RightButton); break;
    case 17: OtherButton(Qt::MiddleButton); break;
    case 18: Resize(); break;
    case 19: MinimiseOrRestore(); break;
    case 20: RequestClose(); break;
    case 21: PressDisabledOrModal(); break;
    case 22: KeyToFocus(); break;
    default: FocusByMouse(); break;
    }
  }

  // The buttons held on the picture: every press and release of the storm goes
  // through Press and Release, which keep this up to date.
  Qt::MouseButtons Held() const { return held_; }
  void Press(Qt::MouseButton button, QPoint at) {
    held_ |= button;
    QTest::mousePress(form->PaintBox1, button, {}, at);
  }
  void Release(Qt::MouseButton button, QPoint at) {
    held_ &= ~Qt::MouseButtons(button);
    QTest::mouseRelease(form->PaintBox1, button, {}, at);
  }
  // While a button is held on the picture, the picture has the pointer: the
  // mouse reaches no other control.
  bool PointerCaptured() const { return Held() != Qt::NoButton; }

  void FireGentle() {
    switch (Below(12)) {
    case 0: TypeLimit(); break;
    case 1: StepLimit(); break;
    case 2: TypeBound(); break;
    case 3:
    case 4: Held().testFlag(Qt::LeftButton) ? BandMove() : BandPress(); break;
    case 5: OtherButton(Qt::RightButton); break;
    case 6: OtherButton(Qt::MiddleButton); break;
    case 7: Resize(); break;
    case 8: MinimiseOrRestore(); break;
    case 9: RequestClose(); break;
    case 10: PressDisabledOrModal(); break;
    default: FocusByMouse(); break;
    }
  }

  void PressStart() {
    if (PointerCaptured()) return BandMove();
    Fire("click Starta/Avbryt", [this] { QTest::mouseClick(form->cmdStart, Qt::LeftButton); });
  }
  void PressStartByKey() {
    Fire("space on Starta/Avbryt", [this] { QTest::keyClick(form->cmdStart, Qt::Key_Space); });
  }

  void SchemeByKey() {
    static const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Up,       Qt::Key_Home,
                                   Qt::Key_End,  Qt::Key_PageDown, Qt::Key_PageUp};
    const Qt::Key key = Pick(keys);
    Fire(QStringLiteral("scheme key %1").arg(key),
         [this, key] { QTest::keyClick(form->cmbColorScheme, key); });
  }
  void SchemeByWheel() {
    if (PointerCaptured()) return BandMove();
    const int delta = OneIn(2) ? 120 : -120;
    Fire(QStringLiteral("scheme wheel %1").arg(delta), [this, delta] {
      QComboBox *list = form->cmbColorScheme;
      const QPointF at(list->width() / 2.0, list->height() / 2.0);
      QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(list, &wheel);
    });
  }
  // A click opens the list; a later click picks one of its entries. The list
  // ignores a release until the pointer has moved in it or the double-click
  // interval has passed since it opened (0 during the storm: one dispatch).
  bool ListOpen() const { return form->cmbColorScheme->view()->isVisible(); }
  void SchemeByMouse() {
    if (PointerCaptured()) return BandMove();
    if (!ListOpen()) {
      Fire("open the scheme list", [this] { QTest::mouseClick(form->cmbColorScheme, Qt::LeftButton); });
      return;
    }
    const int entry = Below(SchemeCount);
    Fire(QStringLiteral("click scheme entry %1").arg(entry), [this, entry] {
      QAbstractItemView *view = form->cmbColorScheme->view();
      const QPoint at = view->visualRect(form->cmbColorScheme->model()->index(entry, 0)).center();
      // The pointer moves onto the entry first (the list follows it), then clicks.
      QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
      QApplication::sendEvent(view->viewport(), &move);
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    });
  }
  // The open list has the mouse and the keyboard: an entry is clicked, or Escape closes it.
  void InTheOpenList() {
    if (OneIn(3)) {
      Fire("Escape in the scheme list",
           [this] { QTest::keyClick(form->cmbColorScheme->view(), Qt::Key_Escape); });
      return;
    }
    SchemeByMouse();
  }

  // Selects the whole field with Ctrl+A, then types the text key by key.
  void TypeInto(QLineEdit *field, const QString &fieldName, const QString &text) {
    Fire(QStringLiteral("select all in %1").arg(fieldName),
         [field] { QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier); });
    if (text.isEmpty() || OneIn(6)) {
      Fire(QStringLiteral("backspace in %1").arg(fieldName),
           [field] { QTest::keyClick(field, Qt::Key_Backspace); });
    }
    for (QChar c : text) {
      Fire(QStringLiteral("type '%1' into %2").arg(c).arg(fieldName), [field, c] {
        if (c.unicode() < 128) {
          QTest::keyClick(field, c.toLatin1());
          return;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
      });
    }
  }

  void TypeLimit() {
    const QString text = OneIn(5) ? RandomText(6) : QString::fromLatin1(Pick(LimitTexts));
    TypeInto(form->txtMaxIterations, QStringLiteral("the limit"), text);
  }
  void StepLimit() {
    if (PointerCaptured()) return BandMove();
    switch (Below(4)) {
    case 0: Fire("spin up", [this] { QTest::mouseClick(form->UpDown1->UpButton(), Qt::LeftButton); }); break;
    case 1:
      Fire("spin down", [this] { QTest::mouseClick(form->UpDown1->DownButton(), Qt::LeftButton); });
      break;
    case 2:
      Fire("key Up in the limit", [this] { QTest::keyClick(form->txtMaxIterations, Qt::Key_Up); });
      break;
    default:
      Fire("key Down in the limit", [this] { QTest::keyClick(form->txtMaxIterations, Qt::Key_Down); });
      break;
    }
  }
  void TypeBound() {
    QLineEdit *fields[] = {form->txtXmin, form->txtXmax, form->txtYmin, form->txtYmax};
    static const char *const names[] = {"Xmin", "Xmax", "Ymin", "Ymax"};
    const int which = Below(4);
    const QString text = OneIn(4) ? RandomText(8) : QString::fromLatin1(Pick(BoundTexts));
    TypeInto(fields[which], QString::fromLatin1(names[which]), text);
  }

  // The band: a left press on the picture, moves and a release anywhere.
  void BandPress() {
    if (Held().testFlag(Qt::LeftButton)) return BandMove();
    const QPoint at = InsidePicture();
    Fire(QStringLiteral("left press at %1,%2").arg(at.x()).arg(at.y()),
         [this, at] { Press(Qt::LeftButton, at); });
  }
  void BandMove() {
    if (Held() == Qt::NoButton) return BandPress(); // moves without a button reach no handler
    const QPoint to = AnywhereAroundThePicture();
    Fire(QStringLiteral("move to %1,%2").arg(to.x()).arg(to.y()), [this, to] {
      // Without a button QTest moves the real cursor and dispatches events itself.
      if (Held() != Qt::NoButton) QTest::mouseMove(form->PaintBox1, to);
    });
  }
  void BandRelease() {
    if (!Held().testFlag(Qt::LeftButton)) return BandPress();
    const QPoint at = AnywhereAroundThePicture();
    Fire(QStringLiteral("left release at %1,%2").arg(at.x()).arg(at.y()),
         [this, at] { Release(Qt::LeftButton, at); });
  }
  // Right and middle button: clicks, or a press and a later release, also during a drag.
  void OtherButton(Qt::MouseButton button) {
    const QString name = button == Qt::RightButton ? QStringLiteral("right") : QStringLiteral("middle");
    if (Held().testFlag(button)) {
      const QPoint at = AnywhereAroundThePicture();
      Fire(QStringLiteral("%1 release at %2,%3").arg(name).arg(at.x()).arg(at.y()),
           [this, button, at] { Release(button, at); });
      return;
    }
    const QPoint at = InsidePicture();
    if (OneIn(3)) {
      Fire(QStringLiteral("%1 press at %2,%3").arg(name).arg(at.x()).arg(at.y()),
           [this, button, at] { Press(button, at); });
      return;
    }
    Fire(QStringLiteral("%1 click at %2,%3").arg(name).arg(at.x()).arg(at.y()),
         [this, button, at] { QTest::mouseClick(form->PaintBox1, button, {}, at); });
  }

  // Sizes from the minimum (a picture of one pixel) to a picture of 120 x 80.
  void Resize() {
    QSize size(Between(5, 124), Between(106, 185));
    if (OneIn(5))
      size = QSize(1, 1); // below the minimum: the window stops at it
    else if (OneIn(5))
      size = QSize(64, 145);
    Fire(QStringLiteral("resize to %1x%2").arg(size.width()).arg(size.height()),
         [this, size] { form->resize(size); });
  }
  void MinimiseOrRestore() {
    if (form->isMinimized())
      Fire("restore", [this] { form->showNormal(); });
    else
      Fire("minimise", [this] { form->showMinimized(); });
  }
  void RequestClose() {
    const bool inLoop = InsideRenderLoop();
    if (!inLoop && !OneIn(3)) return Resize(); // an idle close ends the session: rarer
    Fire("close request", [this] { form->close(); });
    if (inLoop) {
      EXPECT_TRUE(form->isVisible()) << "the window closed while a render ran" << History();
      closeRequested_ = true;
    }
  }
  // "Om..." and "Avsluta": disabled during a render; idle, "Om..." opens the
  // modal About box and "Avsluta" closes the window.
  void PressDisabledOrModal() {
    if (PointerCaptured()) return BandMove();
    if (OneIn(2) && (InsideRenderLoop() || OneIn(3))) {
      Fire("click Avsluta", [this] { QTest::mouseClick(form->cmdExit, Qt::LeftButton); });
      return;
    }
    Fire("click Om...", [this] { QTest::mouseClick(form->cmdAbout, Qt::LeftButton); });
  }
  void KeyToFocus() {
    static const Qt::Key keys[] = {Qt::Key_Tab,   Qt::Key_Backtab, Qt::Key_Return,
                                   Qt::Key_Enter, Qt::Key_Space,   Qt::Key_Escape};
    const Qt::Key key = Pick(keys);
    Fire(QStringLiteral("key %1 to the focus").arg(key), [this, key] {
      QWidget *target = QApplication::focusWidget();
      QTest::keyClick(target != nullptr ? target : form.get(), key);
    });
  }
  void FocusByMouse() {
    if (PointerCaptured()) return BandMove();
    QWidget *targets[] = {form->txtXmin, form->txtXmax, form->txtYmin, form->txtYmax, form->txtMaxIterations};
    QWidget *target = targets[Below(5)];
    Fire(QStringLiteral("click into %1").arg(target->objectName()),
         [target] { QTest::mouseClick(target, Qt::LeftButton); });
  }

  // ---------------------------------------------------------------- the checks

  void CheckInvariants(bool inLoop) {
    const QString caption = form->cmdStart->text();
    const std::vector<Qt::CursorShape> cursors = OverrideCursors();
    if (inLoop) {
      // A render runs: "Avbryt", except between a stop request and the next pixel.
      EXPECT_TRUE(form->IsBusy()) << History();
      EXPECT_EQ(caption, CancelRequested ? QStringLiteral("Starta") : QStringLiteral("Avbryt")) << History();
      EXPECT_FALSE(form->cmdAbout->isEnabled()) << History();
      EXPECT_FALSE(form->cmdExit->isEnabled()) << History();
      EXPECT_EQ(cursors, std::vector<Qt::CursorShape>{Qt::WaitCursor}) << History();
    } else {
      EXPECT_EQ(caption, QStringLiteral("Starta")) << History();
      EXPECT_FALSE(form->IsBusy()) << History();
      EXPECT_FALSE(CancelRequested) << History();
      EXPECT_TRUE(form->cmdAbout->isEnabled()) << History();
      EXPECT_TRUE(form->cmdExit->isEnabled()) << History();
      EXPECT_TRUE(cursors.empty()) << cursors.size() << " override cursors" << History();
    }
    const float limit = form->Limit();
    EXPECT_TRUE(limit >= 1 && limit <= 32767 && limit == std::floor(limit)) << limit << History();
    EXPECT_EQ(form->UpDown1->Position(), static_cast<int>(limit)) << History();
  }

  // Every message is one of the system's, about a text that a field holds.
  void CheckMessage(const QString &message) {
    ++messages_;
    lastMessage_ = message;
    QString quoted;
    switch (Classify(message, &quoted)) {
    case Failure::FloatText: {
      const QStringList bounds{form->txtXmin->text(), form->txtXmax->text(), form->txtYmin->text(),
                               form->txtYmax->text()};
      EXPECT_TRUE(bounds.contains(quoted))
          << "no bound field holds '" << quoted.toStdString() << "'" << History();
      ++floatTextMessages_;
      break;
    }
    case Failure::IntegerText:
      EXPECT_EQ(quoted, form->txtMaxIterations->text()) << History();
      ++integerTextMessages_;
      break;
    case Failure::Overflow:
    case Failure::ZeroDivide:
    case Failure::Invalid: ++floatingPointMessages_; break;
    case Failure::None:
      ADD_FAILURE() << "not a message of the system: " << message.toStdString() << History();
    }
  }

  // ---------------------------------------------------------------- bookkeeping

  void Remember(const QString &event) {
    recent_.push_back(event);
    if (recent_.size() > 40) recent_.pop_front();
  }
  std::string History() const {
    std::ostringstream text;
    text << "\nseed " << seed_ << " (VORTELIA_STORM_SEED), event " << fired_ << "; picture "
         << form->PaintBox1->width() << "x" << form->PaintBox1->height() << ", fields "
         << form->txtXmin->text().toStdString() << " " << form->txtXmax->text().toStdString() << " "
         << form->txtYmin->text().toStdString() << " " << form->txtYmax->text().toStdString() << ", limit "
         << form->Limit() << ", status '" << Status(1).toStdString() << "', last message '"
         << lastMessage_.toStdString() << "'; the last events:";
    for (const QString &event : recent_)
      text << "\n  " << event.toStdString();
    return text.str();
  }

  // Back at the top: the window shows again after a close, and a close
  // requested during a render has taken effect once the render ended.
  void AfterTopLevelEvent() {
    Pump();
    // The close that a render deferred comes once the render is over; a render
    // started by a pending event in between defers it once more.
    for (int pumps = 0; closeRequested_ && form->isVisible() && pumps < 20; ++pumps)
      Pump();
    if (closeRequested_ || closeSeenDuringRender_) {
      EXPECT_FALSE(closeSeenDuringRender_) << "the window closed during a render" << History();
      EXPECT_FALSE(form->isVisible()) << "a close requested during the render did not follow it" << History();
      closeRequested_ = closeSeenDuringRender_ = false;
    }
    if (!form->isVisible()) {
      ++reopened_;
      form->showNormal();
      Pump();
    }
  }

  static inline QtMessageHandler previousHandler_ = nullptr;
  std::mt19937_64 random_;
  unsigned long long seed_ = 0;
  unsigned long long events_ = 0;
  int doubleClickInterval_ = 0;
  Qt::MouseButtons held_ = Qt::NoButton;
  int firing_ = 0;
  bool pumping_ = false;
  bool chainArmed_ = false;
  int chainLeft_ = 0;
  bool gentle_ = false;
  bool closeRequested_ = false;
  bool closeSeenDuringRender_ = false;
  QSize renderPicture_;
  std::deque<QString> recent_;
  QString lastMessage_;
  unsigned long long fired_ = 0, firedInRender_ = 0, firedWhileAvbryt_ = 0, rendersEntered_ = 0,
                     reopened_ = 0;
  int messages_ = 0, floatTextMessages_ = 0, integerTextMessages_ = 0, floatingPointMessages_ = 0;
};

TEST_F(Storm, RandomEventsDuringAndBetweenRendersKeepTheWindowSound) {
  SetPictureSize(60, 40);
  SCOPED_TRACE(::testing::Message() << "VORTELIA_STORM_SEED=" << seed_);
  const std::uint64_t pixelsAtStart = form->PixelsComputed();

  while (fired_ < events_ && !HasFailure()) {
    if (OneIn(3)) ArmChain(Between(1, 24), OneIn(2));
    FireRandom();
    AfterTopLevelEvent();
  }
  ASSERT_FALSE(HasFailure());

  // Calm: no more links, the list closed, every button released.
  chainLeft_ = 0;
  if (ListOpen()) {
    Fire("final Escape in the scheme list",
         [this] { QTest::keyClick(form->cmbColorScheme->view(), Qt::Key_Escape); });
    AfterTopLevelEvent();
  }
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    if (!Held().testFlag(button)) continue;
    Fire("final release", [this, button] { Release(button, InsidePicture()); });
    AfterTopLevelEvent();
  }
  CheckInvariants(false);
  ASSERT_FALSE(HasFailure());

  const std::uint64_t pixels = form->PixelsComputed() - pixelsAtStart;
  std::cout << "storm: seed " << seed_ << ", " << fired_ << " events, " << firedInRender_
            << " of them from inside the render loop of " << rendersEntered_ << " renders ("
            << firedWhileAvbryt_ << " while it read \"Avbryt\"), " << pixels << " pixels rendered, "
            << messages_ << " error messages (" << floatTextMessages_ << " bound texts, "
            << integerTextMessages_ << " limit texts, " << floatingPointMessages_
            << " floating-point), window reopened " << reopened_ << " times\n";
  RecordProperty("events", static_cast<int>(fired_));
  RecordProperty("events_in_render", static_cast<int>(firedInRender_));
  // The storm must really have reached the inside of renders.
  EXPECT_GT(firedInRender_ * 10, fired_);
  EXPECT_GT(firedWhileAvbryt_, 0u);

  // At rest, "Starta" draws what the engine draws for the view in the fields.
  // Schemes 3 and 4 draw noise from the one process-wide source, so the
  // comparison uses scheme 0, 1 or 2.
  while (form->cmbColorScheme->currentIndex() > 2) {
    Fire("scheme key Up", [this] { QTest::keyClick(form->cmbColorScheme, Qt::Key_Up); });
    AfterTopLevelEvent();
  }
  if (form->Limit() > 2000)
    TypeInto(form->txtMaxIterations, QStringLiteral("the limit"), QStringLiteral("600"));
  AfterTopLevelEvent();
  const int scheme = form->cmbColorScheme->currentIndex();
  for (int round = 0; round < 2; ++round) {
    if (round == 1) { // the default view after the right button
      Fire("right click", [this] { QTest::mouseClick(form->PaintBox1, Qt::RightButton, {}, QPoint(0, 0)); });
      AfterTopLevelEvent();
    }
    const ExpectedRender expected = RenderFields(*form, scheme);
    const int messagesBefore = messages_;
    // By the keyboard: in a window at its narrowest the buttons have no width to click on.
    Fire("final Starta", [this] { QTest::keyClick(form->cmdStart, Qt::Key_Space); });
    AfterTopLevelEvent();
    if (!expected.Failure.isEmpty()) {
      EXPECT_EQ(messages_, messagesBefore + 1) << expected.Failure.toStdString() << History();
      EXPECT_EQ(lastMessage_, expected.Failure) << History();
      continue;
    }
    EXPECT_EQ(messages_, messagesBefore) << History();
    EXPECT_TRUE(Status(1).startsWith(QStringLiteral("Uppritad"))) << Status(1).toStdString() << History();
    EXPECT_EQ(Picture(), expected.Picture) << "round " << round << History();
  }
}

} // namespace
} // namespace vortelia::testing

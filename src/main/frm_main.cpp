#include "main/frm_main.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "engine/color_schemes.h"
#include "engine/count_colors.h"
#include "engine/fast/row_colors.h"
#include "engine/fast/rows_ahead.h"
#include "engine/pixel_mapping.h"
#include "main/accessibility.h"
#include "main/pixel_fonts.h"
#include "main/view_keeper.h"
#include "main/window_commands.h"
#include "main/window_layout.h"
#include "main/window_texts.h"
#include "main/zoom_notch.h"
#include "numbers/number_formats.h"
#include "platform/about_box.h"
#include "platform/app_cursor.h"
#include "platform/application.h"
#include "platform/drop_down_list.h"
#include "platform/exception_display.h"
#include "platform/field_text.h"
#include "platform/locale_separator.h"
#include "platform/picture_box.h"
#include "platform/status_bar.h"
#include "platform/ticks.h"
#include "platform/up_down.h"
#include "ui_frm_main.h"

// The window icon lives in a resource of this static library; it must be
// registered from the global namespace.
static void InitWindowResources() { Q_INIT_RESOURCE(resources); }

namespace vortelia {

bool CancelRequested = false;
TfrmMain *frmMain = nullptr;

namespace {

using platform::AppCursor;
using platform::Guarded;

using texts::CaptionCancel;
using texts::CaptionStart;
constexpr int StartScreenFontPixels = 21; // Arial 16 points at 96 dots per inch
constexpr int RefreshEveryRows = 10;
constexpr int SchemeItemHeight = 13;
// The wheel's turn of one notch, in eighths of a degree, and how long a part
// of one waits for the rest.
constexpr int NotchAngle = 120;
constexpr std::uint64_t WheelPauseMilliseconds = 500;

// Colours a row, counting its pixels into `total` as they are written, also
// those before a pixel whose reference count raises a fault. The count is kept
// in a local for the row: the pixel writes could alias the form's members.
fast::RowColoring ColorRowCounted(const fast::RowKey &key, std::int32_t row, const std::int32_t *counts,
                                  const CountColors &colors, std::uint8_t *pixels, std::uint64_t &total) {
  struct Counted {
    std::uint64_t &Total;
    std::uint64_t Pixels = 0;
    ~Counted() { Total += Pixels; }
  } counted{total};
  // A stop request, which can only arrive while events are dispatched between
  // rows, takes effect after the next pixel is written.
  return fast::ColorRow(key, row, counts, colors, pixels, [&counted] {
    ++counted.Pixels;
    return CancelRequested;
  });
}

// Writing the text a field already holds does nothing and raises no change;
// a text written shows from its first character.
void WriteText(QLineEdit *field, const QString &text) { platform::WriteFieldText(field, text); }

QString FormatBoundText(float value, const DecimalSeparator &separator) {
  return QString::fromStdString(FormatBound(value, separator));
}

float ReadBound(const QLineEdit *field, const DecimalSeparator &separator) {
  return StoreSingle(ParseBound(field->text().toStdString(), separator));
}

// The picture before the first row of a notch's render: new pixel (c, r) shows
// pixel (floor((X1 W + c (X2 - X1)) / Wz), floor((Y1 H + r (Y2 - Y1)) / Hz)) of
// the picture shown, black where that lies outside its W x H.
QImage NotchPreview(const QImage &shown, const ZoomNotch &notch, std::int32_t width, std::int32_t height) {
  const auto from = [](std::int64_t corner1, std::int64_t corner2, std::int64_t zoomSize, std::int64_t size,
                       std::int64_t i) {
    const std::int64_t n = corner1 * size + i * (corner2 - corner1);
    return n / zoomSize - (n % zoomSize < 0 ? 1 : 0);
  };
  const QImage source = shown.convertToFormat(QImage::Format_RGB32);
  const std::int64_t sourceWidth = std::min<std::int64_t>(width, source.width());
  const std::int64_t sourceHeight = std::min<std::int64_t>(height, source.height());
  QImage preview(width, height, QImage::Format_RGB32);
  preview.fill(Qt::black);
  std::vector<std::int64_t> columns(static_cast<std::size_t>(width));
  for (std::int32_t c = 0; c < width; ++c)
    columns[static_cast<std::size_t>(c)] = from(notch.X1, notch.X2, notch.Width, width, c);
  for (std::int32_t r = 0; r < height; ++r) {
    const std::int64_t row = from(notch.Y1, notch.Y2, notch.Height, height, r);
    if (row < 0 || row >= sourceHeight) continue;
    const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(static_cast<int>(row)));
    auto *out = reinterpret_cast<QRgb *>(preview.scanLine(r));
    for (std::int32_t c = 0; c < width; ++c) {
      const std::int64_t column = columns[static_cast<std::size_t>(c)];
      if (column >= 0 && column < sourceWidth) out[c] = in[column];
    }
  }
  return preview;
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TfrmMain>()),
      // This thread computes rows too while it waits for one: a worker fewer than cores.
      rowsAhead_(std::make_unique<fast::RowsAhead>(
          static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()) - 1))) {
  ui_->setupUi(this);
  // The list is filled before its change handler is bound: start-up raises no change.
  for (const SchemeEntry &scheme : SchemeTable)
    ui_->cmbColorScheme->addItem(
        QString::fromUtf8(scheme.Name.data(), static_cast<qsizetype>(scheme.Name.size())));
  UsePixelFonts(this);
  // Labels take the size of their text in their font.
  for (QLabel *label : findChildren<QLabel *>())
    label->adjustSize();
  Bevel1 = ui_->Bevel1;
  PaintBox1 = ui_->PaintBox1;
  cmdStart = ui_->cmdStart;
  cmdExit = ui_->cmdExit;
  StatusBar1 = ui_->StatusBar1;
  cmdAbout = ui_->cmdAbout;
  Panel1 = ui_->Panel1;
  txtXmin = ui_->txtXmin;
  txtXmax = ui_->txtXmax;
  txtYmin = ui_->txtYmin;
  txtYmax = ui_->txtYmax;
  txtMaxIterations = ui_->txtMaxIterations;
  UpDown1 = ui_->UpDown1;
  cmbColorScheme = ui_->cmbColorScheme;

  InitWindowResources();
  setWindowIcon(QIcon(QStringLiteral(":/icons/vortelia.png")));
  move(207, 104);
  // The smallest client area that keeps the picture at least one pixel each way.
  setMinimumSize(5, 106);
  for (QPushButton *button : {cmdStart, cmdExit, cmdAbout})
    button->setDefault(false);
  cmbColorScheme->setMaxVisibleItems(SchemeCount);
  platform::MakeDropDownList(cmbColorScheme, SchemeItemHeight);
  for (QLineEdit *field : {txtXmin, txtXmax, txtYmin, txtYmax})
    platform::ShowFullTextAsToolTip(field);
  StatusBar1->SetPanels({
      {texts::ProductPanel, 121, Qt::AlignLeft, platform::PanelBevel::Lowered},
      {texts::CreditLine, 245, Qt::AlignRight, platform::PanelBevel::Lowered},
      {QString(), 10, Qt::AlignLeft, platform::PanelBevel::None},
  });
  UpDown1->SetRange(MinLimit, MaxLimit);
  UpDown1->SetPosition(1);
  UpDown1->SetAssociate(txtMaxIterations);
  separator_ = platform::SystemDecimalSeparator();
  cmdStart->setFocus();

  BindEvents();
  keeper_ = std::make_unique<ViewKeeper>(*this);
  BindCommands(this, {*this, *keeper_});
  DescribeControls(*this);
  Guarded([this] { FormCreate(); });
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::BindEvents() {
  connect(cmdStart, &QPushButton::clicked, this, [this] { Guarded([this] { cmdStartClick(); }); });
  connect(cmdExit, &QPushButton::clicked, this, [this] { Guarded([this] { cmdExitClick(); }); });
  connect(cmdAbout, &QPushButton::clicked, this, [this] { Guarded([this] { cmdAboutClick(); }); });
  connect(txtMaxIterations, &QLineEdit::textChanged, this,
          [this] { Guarded([this] { txtMaxIterationsChange(); }); });
  connect(cmbColorScheme, &QComboBox::currentIndexChanged, this,
          [this] { Guarded([this] { cmbColorSchemeChange(); }); });
  connect(PaintBox1, &platform::PictureBox::MouseDown, this,
          [this](Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y) {
            Guarded([&] { Image1MouseDown(button, buttons, x, y); });
          });
  connect(PaintBox1, &platform::PictureBox::MouseMove, this,
          [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y) {
            Guarded([&] { Image1MouseMove(buttons, x, y); });
          });
  // The picture's size in the screen's pixels changed with the screen: a change of size.
  connect(PaintBox1, &platform::PictureBox::PixelRatioChanged, this,
          [this] { Guarded([this] { FormResize(); }); });
  connect(PaintBox1, &platform::PictureBox::MouseUp, this,
          [this](Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y) {
            Guarded([&] { Image1MouseUp(button, buttons, x, y); });
          });
  connect(PaintBox1, &platform::PictureBox::Wheel, this,
          [this](QPoint angle, Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y, quint64 time) {
            Guarded([&] { Image1MouseWheel(angle, buttons, x, y, time); });
          });
}

// ---------------------------------------------------------------- start-up

void TfrmMain::FormCreate() {
  Busy = false;
  ZoomEnabled = false;
  {
    // A selection made by the program raises no change.
    const QSignalBlocker quiet(cmbColorScheme);
    cmbColorScheme->setCurrentIndex(0);
  }
  DockStatusBar();
  FormResize();
  ResetView();
  MaxIterations = DefaultMaxIterations;
  ShowValues();
}

// ---------------------------------------------------------------- layout

void TfrmMain::DockStatusBar() {
  const int height = StatusBar1->height();
  StatusBar1->setGeometry(0, this->height() - height, width(), height);
}

void TfrmMain::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  DockStatusBar();
  Guarded([this] { FormResize(); });
}

void TfrmMain::FormResize() {
  if (Busy) return;
  const WindowLayout layout =
      ComputeLayout(size(), {StatusBar1->height(), txtXmax->height(), cmdStart->height(), Bevel1->pos(),
                             PaintBox1->pos(), cmdStart->x(), Panel1->x()});
  Bevel1->setGeometry(layout.Bevel);
  PaintBox1->setGeometry(layout.Picture);
  cmdStart->setGeometry(layout.Start);
  cmdAbout->setGeometry(layout.About);
  cmdExit->setGeometry(layout.Exit);
  Panel1->move(layout.Panel);

  // The picture's size in the screen's pixels, which the render computes.
  StatusBar1->SetPanelText(0, texts::PictureSize(PaintBox1->ToPixels(layout.Picture.width()),
                                                 PaintBox1->ToPixels(layout.Picture.height())));
  StatusBar1->SetPanelWidth(1, StatusBar1->width() - StatusBar1->Panel(0).Width - 20);
  StatusBar1->SetPanelWidth(2, 20);

  ResetView();
}

// ---------------------------------------------------------------- start screen and fields

void TfrmMain::ResetView() {
  // The picture's size in the screen's pixels; the text is drawn at that resolution too.
  const int W = PaintBox1->PixelWidth();
  const int H = PaintBox1->PixelHeight();
  platform::CanvasState &canvas = PaintBox1->Canvas();
  canvas.BrushColor = Qt::black;
  canvas.Brush = platform::BrushStyle::Solid;
  PaintBox1->FillRect(0, 0, W, H);

  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(PaintBox1->ToPixels(StartScreenFontPixels));
  canvas.Font = font;
  canvas.FontColor = Qt::white;
  const int w = PaintBox1->TextWidth(texts::StartScreen);
  const int h = PaintBox1->TextHeight();
  // Integer halving toward zero: a text larger than the picture starts at a
  // negative coordinate and is clipped on both sides.
  PaintBox1->TextOut((W - w) / 2, (H - h) / 2, texts::StartScreen);

  SetView(DefaultBounds);
  ZoomEnabled = false;
  bandShown_ = false;
  // No rows of the start screen are drawn; a render that goes on counts again from its next refresh.
  PaintBox1->SetProgress(0, PaintBox1->Rows());
  redraw_ = false;
  preview_ = QImage();
  previewFromRow_ = -1;
}

void TfrmMain::SetView(const ViewBounds &bounds) {
  Xmin = bounds.Xmin;
  Xmax = bounds.Xmax;
  Ymin = bounds.Ymin;
  Ymax = bounds.Ymax;
}

View TfrmMain::CurrentView() const {
  return {Bounds(), static_cast<std::int32_t>(MaxIterations),
          static_cast<std::int32_t>(cmbColorScheme->currentIndex())};
}

void TfrmMain::GoTo(const View &view) {
  SetView(view.Bounds);
  MaxIterations = view.LimitValue();
  {
    const QSignalBlocker quiet(cmbColorScheme);
    cmbColorScheme->setCurrentIndex(view.Scheme);
  }
  {
    const QSignalBlocker quiet(txtMaxIterations);
    ShowValues();
  }
  cmdStartClick();
}

void TfrmMain::ShowValues() {
  WriteText(txtXmin, FormatBoundText(Xmin, separator_));
  WriteText(txtXmax, FormatBoundText(Xmax, separator_));
  WriteText(txtYmin, FormatBoundText(Ymin, separator_));
  WriteText(txtYmax, FormatBoundText(Ymax, separator_));
  const auto limit = static_cast<std::int32_t>(MaxIterations);
  UpDown1->SetPosition(limit);
  WriteText(txtMaxIterations, QString::number(limit));
}

void TfrmMain::txtMaxIterationsChange() {
  const std::int32_t n = ParseLimit(txtMaxIterations->text().toStdString());
  if (n >= MinLimit && n <= MaxLimit) MaxIterations = static_cast<float>(n);
  ShowValues();
}

void TfrmMain::changeEvent(QEvent *event) {
  // The user's regional settings changed: the separator is read again.
  if (event->type() == QEvent::LocaleChange) separator_ = platform::SystemDecimalSeparator();
  QWidget::changeEvent(event);
}

// ---------------------------------------------------------------- buttons

void TfrmMain::cmdExitClick() {
  close();
  platform::Application::Terminate();
}

void TfrmMain::cmdAboutClick() {
  platform::ShowAbout(this, texts::ProductName, texts::AboutText, windowIcon());
}

void TfrmMain::closeEvent(QCloseEvent *event) {
  // The window stays up while a render runs; it closes once the render is over.
  if (Busy) {
    event->ignore();
    closeAfterRender_ = true;
    return;
  }
  event->accept();
  platform::Application::Terminate();
}

// ---------------------------------------------------------------- render

void TfrmMain::cmbColorSchemeChange() { cmdStartClick(); }

void TfrmMain::cmdStartClick() {
  if (cmdStart->text() == CaptionCancel) {
    CancelRequested = true;
    cmdStart->setText(CaptionStart);
    return;
  }
  // A render that was asked to stop has not yet reached its next pixel:
  // starting another one inside it is refused.
  if (Busy) return;

  EnterBusy();
  // A notch during the render stops it after its row; the notch's view is drawn next.
  while (DrawView()) {
  }
}

bool TfrmMain::DrawView() {
  const std::int32_t width = PaintBox1->PixelWidth();
  const std::int32_t height = PaintBox1->PixelHeight();
  // A render started by a notch shows the notch's preview instead of the black fill.
  const QImage preview = std::exchange(preview_, QImage());
  if (preview.width() == width && preview.height() == height) {
    PaintBox1->ShowBitmap(preview);
    previewFromRow_ = 0;
  } else {
    PaintBox1->Canvas().BrushColor = Qt::black;
    PaintBox1->FillRect(0, 0, width, height);
  }
  StatusBar1->SetPanelText(1, texts::StatusWorking);
  renderWidth_ = width;
  renderHeight_ = height;

  QImage RenderBitmap(width, height, QImage::Format_BGR888);
  RenderBitmap.fill(0);
  try {
    // Each bound is stored as soon as it is read: a field that fails leaves
    // the ones before it read.
    Xmin = ReadBound(txtXmin, separator_);
    Xmax = ReadBound(txtXmax, separator_);
    Ymin = ReadBound(txtYmin, separator_);
    Ymax = ReadBound(txtYmax, separator_);
    const Steps steps = PixelSteps(Bounds(), width, height);
    StepX = steps.StepX;
    StepY = steps.StepY;
    keeper_->RenderStarts();
    return RenderRows(RenderBitmap, width, height);
  } catch (...) {
    RenderBitmap = QImage();
    // The rows not drawn are black, as without a preview.
    if (previewFromRow_ >= 0) {
      PaintBox1->Canvas().BrushColor = Qt::black;
      PaintBox1->FillRect(0, previewFromRow_, width, height);
      previewFromRow_ = -1;
    }
    redraw_ = false;
    preview_ = QImage();
    ZoomEnabled = false;
    bandShown_ = false;
    ReturnToIdle(texts::StatusCancelled);
    throw;
  }
}

void TfrmMain::EnterBusy() {
  cmdStart->setText(CaptionCancel);
  cmdAbout->setEnabled(false);
  cmdExit->setEnabled(false);
  AppCursor::SetHourGlass();
  ZoomEnabled = true;
  Busy = true;
}

bool TfrmMain::RenderRows(QImage &RenderBitmap, std::int32_t width, std::int32_t height) {
  const std::uint32_t start = platform::GetTickCount();
  PaintBox1->SetProgress(0, height);
  std::int32_t rowsDone = 0;
  std::int32_t rowsShown = 0;
  for (std::int32_t row = 0; row < height; ++row) {
    // The counts and colours of this row for the view, limit and scheme as
    // they stand now: they change only while events are dispatched, between
    // rows. Rows computed ahead for another limit or origin are computed
    // again; a reset during the render moves the remaining rows to the
    // default origin.
    const fast::RowKey key = fast::MakeRowKey({StepX, StepY}, Xmin, Ymin, MaxIterations, width, height);
    const std::int32_t *counts = rowsAhead_->Row(key, row);
    keeper_->RowStarts();
    countColors_.Prepare(cmbColorScheme->currentIndex(), static_cast<std::int32_t>(MaxIterations));
    const fast::RowColoring coloring =
        ColorRowCounted(key, row, counts, countColors_, RenderBitmap.scanLine(row), pixelsComputed_);
    if (coloring.Stopped) {
      CancelRender(RenderBitmap);
      return false;
    }
    ++rowsDone;
    if (rowsDone % RefreshEveryRows == 0) {
      ShowRendered(RenderBitmap, rowsShown, rowsDone);
      rowsShown = rowsDone;
    }
    platform::Application::ProcessMessages();
    if (redraw_) {
      // A notch put its view into the model and the fields: this render
      // stops here, without the cancel path, unless a stop was asked for too.
      if (CancelRequested) {
        CancelRender(RenderBitmap);
        return false;
      }
      redraw_ = false;
      RenderBitmap = QImage();
      rowsAhead_->Cancel();
      return true;
    }
  }

  ShowRendered(RenderBitmap, rowsShown, height);
  previewFromRow_ = -1;
  keeper_->RenderFinished(RenderBitmap);
  RenderBitmap = QImage();
  const std::uint32_t end = platform::GetTickCount();
  const Extended seconds = static_cast<Extended>(static_cast<std::uint32_t>(end - start)) * 0.001L;
  // A stop request that came after the last row finds no pixel left: it is dropped.
  ReturnToIdle(texts::StatusDone(QString::fromStdString(FormatSeconds(seconds, separator_))));
  return false;
}

void TfrmMain::CancelRender(QImage &RenderBitmap) {
  RenderBitmap = QImage();
  ResetView();
  ReturnToIdle(texts::StatusCancelled);
}

void TfrmMain::ReturnToIdle(const QString &status) {
  rowsAhead_->Cancel();
  CancelRequested = false;
  cmdStart->setText(CaptionStart);
  Busy = false;
  AppCursor::SetDefault();
  cmdAbout->setEnabled(true);
  cmdExit->setEnabled(true);
  StatusBar1->SetPanelText(1, status);
  if (closeAfterRender_) {
    closeAfterRender_ = false;
    QTimer::singleShot(0, this, [this] { close(); });
  }
}

// Shows the bitmap: only the rows drawn since the last refresh when the shown
// picture is untouched since then, the whole bitmap otherwise.
void TfrmMain::ShowRendered(const QImage &RenderBitmap, std::int32_t firstRow, std::int32_t endRow) {
  ++refreshes_;
  PaintBox1->SetProgress(endRow, RenderBitmap.height());
  if (!PaintBox1->ShowRows(RenderBitmap, firstRow, endRow)) {
    PaintBox1->ShowBitmap(RenderBitmap);
    previewFromRow_ = -1;
  } else if (previewFromRow_ >= 0) {
    previewFromRow_ = endRow;
  }
  // A band being dragged stays on the new picture, so that it can be undrawn.
  if (bandShown_ && ZoomEnabled) PaintBox1->Rectangle(ZoomX1, ZoomY1, ZoomX2, ZoomY2);
}

// ---------------------------------------------------------------- rubber band

void TfrmMain::Image1MouseDown(Qt::MouseButton button, Qt::MouseButtons, int x, int y) {
  if (button == Qt::LeftButton) {
    leftHeld_ = true;
    if (!ZoomEnabled) return;
    ZoomX1 = x;
    ZoomY1 = y;
    ZoomX2 = x;
    ZoomY2 = y;
    platform::CanvasState &canvas = PaintBox1->Canvas();
    canvas.Mode = platform::PenMode::Xor;
    canvas.PenColor = Qt::white;
    canvas.Brush = platform::BrushStyle::Clear;
    bandShown_ = true;
  } else if (button == Qt::RightButton) {
    ResetView();
    ShowValues();
    keeper_->ViewReset();
  }
}

void TfrmMain::Image1MouseMove(Qt::MouseButtons shift, int x, int y) {
  if (!ZoomEnabled || !shift.testFlag(Qt::LeftButton)) return;
  PaintBox1->Rectangle(ZoomX1, ZoomY1, ZoomX2, ZoomY2);
  ZoomX2 = x;
  ZoomY2 = y;
  PaintBox1->Rectangle(ZoomX1, ZoomY1, ZoomX2, ZoomY2);
}

void TfrmMain::Image1MouseUp(Qt::MouseButton button, Qt::MouseButtons, int x, int y) {
  if (button == Qt::LeftButton) leftHeld_ = false;
  if (button != Qt::LeftButton || !ZoomEnabled) return;
  ZoomX2 = x;
  ZoomY2 = y;
  bandShown_ = false;
  SetView(ZoomBounds(Bounds(), ZoomX1, ZoomY1, ZoomX2, ZoomY2, PaintBox1->PixelWidth(),
                     PaintBox1->PixelHeight()));
  PaintBox1->Canvas().Mode = platform::PenMode::Copy;
  ShowValues();
  cmdStartClick();
}

// ---------------------------------------------------------------- wheel and zoom keys

void TfrmMain::Image1MouseWheel(QPoint angle, Qt::MouseButtons shift, int x, int y, std::uint64_t time) {
  const int turn = angle.y();
  if (turn == 0) return; // a horizontal turn
  // Turns add up to notches; the rest waits for the next turn the same way
  // within half a second.
  if ((wheelTurn_ != 0 && (turn > 0) != (wheelTurn_ > 0)) || time < wheelTime_ ||
      time - wheelTime_ > WheelPauseMilliseconds)
    wheelTurn_ = 0;
  wheelTurn_ += turn;
  wheelTime_ = time;
  const std::int64_t notches = wheelTurn_ / NotchAngle;
  wheelTurn_ -= notches * NotchAngle;
  // Notches of one turn are drawn once, the last one's view; after one that
  // is refused, the next ones would be refused too.
  for (std::int64_t i = 0; i < std::abs(notches); ++i)
    if (!Notch(notches > 0, x, y, time, shift.testFlag(Qt::LeftButton) || leftHeld_)) break;
  DrawNotches();
}

void TfrmMain::ZoomKeyPress(bool in, std::uint64_t time) {
  Notch(in, renderWidth_ / 2, renderHeight_ / 2, time, leftHeld_);
  DrawNotches();
}

bool TfrmMain::Notch(bool in, int x, int y, std::uint64_t time, bool leftHeld) {
  if (!ZoomEnabled || CancelRequested || leftHeld || renderWidth_ <= 0 || renderHeight_ <= 0) return false;
  const std::int32_t W = renderWidth_;
  const std::int32_t H = renderHeight_;
  const ZoomNotch notch = NotchAt(in, std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1), W, H);
  // The model's view: the one the previous notch chose, even if none of it is drawn yet.
  const std::optional<ViewBounds> next = NotchBounds(Bounds(), notch);
  if (!next) {
    StatusBar1->SetPanelText(1, in ? texts::CannotZoomIn : texts::CannotZoomOut);
    return false;
  }
  // From the picture the render will start from: the preview of a notch whose
  // view is not drawn yet, or the picture shown.
  preview_ = NotchPreview(preview_.isNull() ? PaintBox1->Picture() : preview_, notch, W, H);
  SetView(*next);
  ShowValues();
  keeper_->ZoomStep(CurrentView(), time);
  return true;
}

void TfrmMain::DrawNotches() {
  if (preview_.isNull()) return;
  // During a render the running one stops after its row and the view is drawn then.
  if (Busy)
    redraw_ = true;
  else
    cmdStartClick();
}

} // namespace vortelia

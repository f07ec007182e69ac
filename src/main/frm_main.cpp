#include "main/frm_main.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "deep/deep_limits.h"
#include "deep/deep_view.h"
#include "deep/derived_view.h"
#include "deep/short_text.h"
#include "engine/color_schemes.h"
#include "engine/pixel_mapping.h"
#include "main/accessibility.h"
#include "main/deep_fields.h"
#include "main/pixel_fonts.h"
#include "main/render_run.h"
#include "main/rubber_band.h"
#include "main/view_keeper.h"
#include "main/wheel_zoom.h"
#include "main/window_commands.h"
#include "main/window_layout.h"
#include "main/window_texts.h"
#include "numbers/number_formats.h"
#include "platform/about_box.h"
#include "platform/application.h"
#include "platform/drop_down_list.h"
#include "platform/exception_display.h"
#include "platform/field_text.h"
#include "platform/locale_separator.h"
#include "platform/picture_box.h"
#include "platform/status_bar.h"
#include "platform/up_down.h"
#include "ui_frm_main.h"

// The window icon lives in a resource of this static library; it must be
// registered from the global namespace.
static void InitWindowResources() { Q_INIT_RESOURCE(resources); }

namespace vortelia {

bool CancelRequested = false;
TfrmMain *frmMain = nullptr;

namespace {

using platform::Guarded;

using texts::CaptionCancel;
using texts::CaptionStart;
constexpr int StartScreenFontPixels = 21; // Arial 16 points at 96 dots per inch
constexpr int SchemeItemHeight = 13;

// Writing the text a field already holds does nothing and raises no change;
// a text written shows from its first character.
void WriteText(QLineEdit *field, const QString &text) { platform::WriteFieldText(field, text); }

QString FormatBoundText(float value, const DecimalSeparator &separator) {
  return QString::fromStdString(FormatBound(value, separator));
}

float ReadBound(const QLineEdit *field, const DecimalSeparator &separator) {
  return StoreSingle(ParseBound(field->text().toStdString(), separator));
}

// A field's text as a deep bound, checked against the deep model's caps (`name` starts their messages).
std::string ReadDeepBound(const QLineEdit *field, const char *name, const DecimalSeparator &separator) {
  std::string text = DeepTextOfField(field->text().toStdString(), separator);
  deep::CheckBoundText(name, text);
  return text;
}

QString DeepFieldText(const std::string &text, const DecimalSeparator &separator) {
  return QString::fromStdString(FieldTextOfDeep(text, separator));
}

DeepBounds DefaultDeepBounds() {
  const deep::DeepView view = deep::DefaultDeepView();
  return {view.Xmin, view.Xmax, view.Ymin, view.Ymax};
}

// The largest limit of a model.
std::int32_t LimitCeiling(bool deep) { return deep ? deep::MaxDeepLimit : MaxLimit; }

} // namespace

TfrmMain::TfrmMain(QWidget *parent) : QWidget(parent), ui_(std::make_unique<Ui::TfrmMain>()) {
  ui_->setupUi(this);
  // The list is filled before its change handler is bound: start-up raises no change.
  for (const SchemeEntry &scheme : SchemeTable)
    ui_->cmbColorScheme->addItem(
        QString::fromUtf8(scheme.Name.data(), static_cast<qsizetype>(scheme.Name.size())));
  UsePixelFonts(this);
  // Labels take the size of their text in their font.
  for (QLabel *label : findChildren<QLabel *>())
    label->adjustSize();

  InitWindowResources();
  setWindowIcon(QIcon(QStringLiteral(":/icons/vortelia.png")));
  move(207, 104);
  // The smallest client area that keeps the picture at least one pixel each way.
  setMinimumSize(5, 106);
  for (QPushButton *button : {ui_->cmdStart, ui_->cmdExit, ui_->cmdAbout})
    button->setDefault(false);
  ui_->cmbColorScheme->setMaxVisibleItems(SchemeCount);
  platform::MakeDropDownList(ui_->cmbColorScheme, SchemeItemHeight);
  // A bound field's tooltip: its whole text; in the deep model, where a text
  // may have 20,000 characters, shortened as messages show long texts.
  for (QLineEdit *field : {ui_->txtXmin, ui_->txtXmax, ui_->txtYmin, ui_->txtYmax}) {
    field->setToolTip(field->text());
    connect(field, &QLineEdit::textChanged, this, [this, field](const QString &text) {
      field->setToolTip(deep_ ? QString::fromStdString(deep::ShortText(text.toStdString())) : text);
    });
  }
  deepBounds_ = DefaultDeepBounds();
  ui_->StatusBar1->SetPanels({
      {texts::ProductPanel, 121, Qt::AlignLeft, platform::PanelBevel::Lowered},
      {texts::CreditLine, 245, Qt::AlignRight, platform::PanelBevel::Lowered},
      {QString(), 10, Qt::AlignLeft, platform::PanelBevel::None},
  });
  ui_->UpDown1->SetRange(MinLimit, MaxLimit);
  ui_->UpDown1->SetPosition(1);
  ui_->UpDown1->SetAssociate(ui_->txtMaxIterations);
  separator_ = platform::SystemDecimalSeparator();
  ui_->cmdStart->setFocus();

  // The features beside the form, each on the controls it draws on.
  platform::PictureBox &picture = *ui_->PaintBox1;
  keeper_ = std::make_unique<ViewKeeper>(*this);
  band_ = std::make_unique<RubberBand>(picture);
  run_ =
      std::make_unique<RenderRun>(*this, RenderRun::FormFlags{Busy, ZoomEnabled}, picture, *band_, *keeper_);
  wheel_ = std::make_unique<WheelZoom>(*this, *run_, *band_, *keeper_, picture);
  actions_ = std::make_unique<WindowActions>(*this, CommandTargets{*this, *keeper_, *wheel_});
  wheel_->WatchInput();
  BindEvents();
  DescribeControls(*ui_, *this);
  Guarded([this] { FormCreate(); });
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::BindEvents() {
  // The buttons of the command table trigger their rows' actions.
  actions_->Attach(CommandId::Start, ui_->cmdStart);
  actions_->Attach(CommandId::Exit, ui_->cmdExit);
  connect(ui_->cmdAbout, &QPushButton::clicked, this, [this] { Guarded([this] { cmdAboutClick(); }); });
  connect(ui_->txtMaxIterations, &QLineEdit::textChanged, this,
          [this] { Guarded([this] { txtMaxIterationsChange(); }); });
  connect(ui_->cmbColorScheme, &QComboBox::currentIndexChanged, this,
          [this] { Guarded([this] { cmbColorSchemeChange(); }); });
  // The picture's mouse input goes to the command table's rows of its buttons and of the wheel.
  platform::PictureBox *picture = ui_->PaintBox1;
  connect(picture, &platform::PictureBox::MouseDown, this,
          [this](Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y) {
            actions_->PictureInput({PictureMouse::Press, button, buttons, x, y, {}, 0});
          });
  connect(picture, &platform::PictureBox::MouseMove, this,
          [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y) {
            actions_->PictureInput({PictureMouse::Move, Qt::NoButton, buttons, x, y, {}, 0});
          });
  connect(picture, &platform::PictureBox::MouseUp, this,
          [this](Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y) {
            actions_->PictureInput({PictureMouse::Release, button, buttons, x, y, {}, 0});
          });
  connect(picture, &platform::PictureBox::Wheel, this,
          [this](QPoint angle, Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y, quint64 time) {
            actions_->PictureInput({PictureMouse::Turn, Qt::NoButton, buttons, x, y, angle, time});
          });
  // The picture's size in the screen's pixels changed with the screen: a change of size.
  connect(picture, &platform::PictureBox::PixelRatioChanged, this,
          [this] { Guarded([this] { FormResize(); }); });
}

// ---------------------------------------------------------------- start-up

void TfrmMain::FormCreate() {
  Busy = false;
  ZoomEnabled = false;
  {
    // A selection made by the program raises no change.
    const QSignalBlocker quiet(ui_->cmbColorScheme);
    ui_->cmbColorScheme->setCurrentIndex(0);
  }
  DockStatusBar();
  FormResize();
  ResetView();
  MaxIterations = DefaultMaxIterations;
  ShowValues();
}

// ---------------------------------------------------------------- layout

void TfrmMain::DockStatusBar() {
  const int height = ui_->StatusBar1->height();
  ui_->StatusBar1->setGeometry(0, this->height() - height, width(), height);
}

void TfrmMain::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  DockStatusBar();
  Guarded([this] { FormResize(); });
}

void TfrmMain::FormResize() {
  if (Busy) return;
  const WindowLayout layout = ComputeLayout(
      size(), {ui_->StatusBar1->height(), ui_->txtXmax->height(), ui_->cmdStart->height(), ui_->Bevel1->pos(),
               ui_->PaintBox1->pos(), ui_->cmdStart->x(), ui_->Panel1->x()});
  ui_->Bevel1->setGeometry(layout.Bevel);
  ui_->PaintBox1->setGeometry(layout.Picture);
  ui_->cmdStart->setGeometry(layout.Start);
  ui_->cmdAbout->setGeometry(layout.About);
  ui_->cmdExit->setGeometry(layout.Exit);
  ui_->Panel1->move(layout.Panel);

  // The picture's size in the screen's pixels, which the render computes.
  const int pixelsWide = ui_->PaintBox1->ToPixels(layout.Picture.width());
  const int pixelsHigh = ui_->PaintBox1->ToPixels(layout.Picture.height());
  ui_->StatusBar1->SetPanelText(0, deep_ ? texts::DeepPictureSize(pixelsWide, pixelsHigh)
                                         : texts::PictureSize(pixelsWide, pixelsHigh));
  ui_->StatusBar1->SetPanelWidth(1, ui_->StatusBar1->width() - ui_->StatusBar1->Panel(0).Width - 20);
  ui_->StatusBar1->SetPanelWidth(2, 20);

  ResetView();
}

// ---------------------------------------------------------------- start screen and fields

void TfrmMain::ResetView() {
  // The picture's size in the screen's pixels; the text is drawn at that resolution too.
  const int W = ui_->PaintBox1->PixelWidth();
  const int H = ui_->PaintBox1->PixelHeight();
  platform::CanvasState &canvas = ui_->PaintBox1->Canvas();
  canvas.BrushColor = Qt::black;
  canvas.Brush = platform::BrushStyle::Solid;
  ui_->PaintBox1->FillRect(0, 0, W, H);

  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(ui_->PaintBox1->ToPixels(StartScreenFontPixels));
  canvas.Font = font;
  canvas.FontColor = Qt::white;
  const int w = ui_->PaintBox1->TextWidth(texts::StartScreen);
  const int h = ui_->PaintBox1->TextHeight();
  // Integer halving toward zero: a text larger than the picture starts at a
  // negative coordinate and is clipped on both sides.
  ui_->PaintBox1->TextOut((W - w) / 2, (H - h) / 2, texts::StartScreen);

  SetView(DefaultBounds);
  deepBounds_ = DefaultDeepBounds();
  ZoomEnabled = false;
  band_->Forget();
  // No rows of the start screen are drawn; a render that goes on counts again from its next refresh.
  ui_->PaintBox1->SetProgress(0, ui_->PaintBox1->Rows());
  run_->Forget();
}

void TfrmMain::SetView(const ViewBounds &bounds) {
  Xmin = bounds.Xmin;
  Xmax = bounds.Xmax;
  Ymin = bounds.Ymin;
  Ymax = bounds.Ymax;
}

std::int32_t TfrmMain::Scheme() const {
  return static_cast<std::int32_t>(ui_->cmbColorScheme->currentIndex());
}

View TfrmMain::CurrentView() const { return {Bounds(), static_cast<std::int32_t>(MaxIterations), Scheme()}; }

KeptView TfrmMain::CurrentKeptView() const {
  if (!deep_) return {CurrentView(), std::nullopt};
  View view;
  view.Limit = static_cast<std::int32_t>(MaxIterations);
  view.Scheme = Scheme();
  return {view, deepBounds_};
}

void TfrmMain::GoTo(const View &view) { GoTo(KeptView{view, std::nullopt}); }

void TfrmMain::GoTo(const KeptView &kept) {
  const View &view = kept.View;
  if (kept.Deep)
    deepBounds_ = *kept.Deep;
  else
    SetView(view.Bounds);
  if (deep_ != kept.IsDeep()) {
    deep_ = kept.IsDeep();
    ShowModel();
  }
  MaxIterations = view.LimitValue();
  {
    const QSignalBlocker quiet(ui_->cmbColorScheme);
    ui_->cmbColorScheme->setCurrentIndex(view.Scheme);
  }
  {
    const QSignalBlocker quiet(ui_->txtMaxIterations);
    ShowValues();
  }
  cmdStartClick();
}

void TfrmMain::ShowBounds(const ViewBounds &bounds) {
  SetView(bounds);
  ShowValues();
}

void TfrmMain::ShowDeepBounds(const DeepBounds &bounds) {
  deepBounds_ = bounds;
  ShowValues();
}

void TfrmMain::ShowValues() {
  if (deep_) {
    WriteText(ui_->txtXmin, DeepFieldText(deepBounds_.Xmin, separator_));
    WriteText(ui_->txtXmax, DeepFieldText(deepBounds_.Xmax, separator_));
    WriteText(ui_->txtYmin, DeepFieldText(deepBounds_.Ymin, separator_));
    WriteText(ui_->txtYmax, DeepFieldText(deepBounds_.Ymax, separator_));
  } else {
    WriteText(ui_->txtXmin, FormatBoundText(Xmin, separator_));
    WriteText(ui_->txtXmax, FormatBoundText(Xmax, separator_));
    WriteText(ui_->txtYmin, FormatBoundText(Ymin, separator_));
    WriteText(ui_->txtYmax, FormatBoundText(Ymax, separator_));
  }
  const auto limit = static_cast<std::int32_t>(MaxIterations);
  ui_->UpDown1->SetPosition(limit);
  WriteText(ui_->txtMaxIterations, QString::number(limit));
  // In the deep model the limit's tooltip holds the whole limit, which may be wider than its field.
  ui_->txtMaxIterations->setToolTip(deep_ ? ui_->txtMaxIterations->text() : QString());
}

void TfrmMain::txtMaxIterationsChange() {
  const std::int32_t n = ParseLimit(ui_->txtMaxIterations->text().toStdString());
  if (n >= MinLimit && n <= LimitCeiling(deep_)) MaxIterations = static_cast<float>(n);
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
    run_->CloseWhenDone();
    return;
  }
  event->accept();
  platform::Application::Terminate();
}

// ---------------------------------------------------------------- render

void TfrmMain::cmbColorSchemeChange() { cmdStartClick(); }

void TfrmMain::cmdStartClick() {
  if (StartReadsCancel()) {
    CancelRequested = true;
    ui_->cmdStart->setText(CaptionStart);
    return;
  }
  // A render that was asked to stop has not yet reached its next pixel:
  // starting another one inside it is refused.
  if (Busy) return;
  run_->Run();
}

std::uint64_t TfrmMain::PixelsComputed() const { return run_->PixelsComputed(); }
std::uint64_t TfrmMain::Refreshes() const { return run_->Refreshes(); }

void TfrmMain::ShowStatus(const QString &text, Qt::TextElideMode elide) {
  ui_->StatusBar1->SetPanelText(1, text, elide);
}

void TfrmMain::ShowStartCaption(const QString &caption) { ui_->cmdStart->setText(caption); }

bool TfrmMain::StartReadsCancel() const { return ui_->cmdStart->text() == CaptionCancel; }

void TfrmMain::EnableOtherButtons(bool enabled) {
  ui_->cmdAbout->setEnabled(enabled);
  ui_->cmdExit->setEnabled(enabled);
}

void TfrmMain::ReadBounds() {
  if (deep_) {
    deepBounds_.Xmin = ReadDeepBound(ui_->txtXmin, "Xmin", separator_);
    deepBounds_.Xmax = ReadDeepBound(ui_->txtXmax, "Xmax", separator_);
    deepBounds_.Ymin = ReadDeepBound(ui_->txtYmin, "Ymin", separator_);
    deepBounds_.Ymax = ReadDeepBound(ui_->txtYmax, "Ymax", separator_);
    return;
  }
  Xmin = ReadBound(ui_->txtXmin, separator_);
  Xmax = ReadBound(ui_->txtXmax, separator_);
  Ymin = ReadBound(ui_->txtYmin, separator_);
  Ymax = ReadBound(ui_->txtYmax, separator_);
}

// ---------------------------------------------------------------- rubber band and right button

void TfrmMain::Image1MouseDown(Qt::MouseButton button, Qt::MouseButtons, int x, int y) {
  if (button != Qt::LeftButton) return;
  band_->Hold(true);
  if (!ZoomEnabled) return;
  band_->Start(x, y);
}

void TfrmMain::Image1MouseMove(Qt::MouseButtons shift, int x, int y) {
  if (!ZoomEnabled || !shift.testFlag(Qt::LeftButton)) return;
  band_->Drag(x, y);
}

void TfrmMain::Image1MouseUp(Qt::MouseButton button, Qt::MouseButtons, int x, int y) {
  if (button == Qt::LeftButton) band_->Hold(false);
  if (button != Qt::LeftButton || !ZoomEnabled) return;
  band_->End(x, y);
  if (deep_) {
    const deep::DeepView view{deepBounds_.Xmin,
                              deepBounds_.Xmax,
                              deepBounds_.Ymin,
                              deepBounds_.Ymax,
                              static_cast<std::int32_t>(MaxIterations),
                              Scheme()};
    const deep::DeepView zoomed =
        deep::ZoomDeepView(view, band_->X1(), band_->Y1(), band_->X2(), band_->Y2(),
                           ui_->PaintBox1->PixelWidth(), ui_->PaintBox1->PixelHeight());
    ShowDeepBounds({zoomed.Xmin, zoomed.Xmax, zoomed.Ymin, zoomed.Ymax});
    cmdStartClick();
    return;
  }
  SetView(ZoomBounds(Bounds(), band_->X1(), band_->Y1(), band_->X2(), band_->Y2(),
                     ui_->PaintBox1->PixelWidth(), ui_->PaintBox1->PixelHeight()));
  ShowValues();
  cmdStartClick();
}

void TfrmMain::ResetClick() {
  // A deep render draws the view it started with to its end: it is asked to
  // stop before the view goes.
  if (run_->DrawsDeep() && StartReadsCancel()) cmdStartClick();
  ResetView();
  const bool lowered = deep_ && ToSingleModel();
  ShowValues();
  keeper_->ViewReset();
  if (lowered) ShowStatus(texts::LimitLowered(MaxLimit));
}

// ---------------------------------------------------------------- the model

void TfrmMain::SwitchModel() {
  QString note;
  if (!deep_) {
    // The fields' texts stay; the view they give is read when the render starts.
    deep_ = true;
    ShowModel();
  } else {
    // Each field that reads as a single bound is rounded as the single model
    // reads it; a field that does not is left for the render to report.
    bool rounded = false;
    for (auto [field, bound] : {std::pair{ui_->txtXmin, &Xmin}, std::pair{ui_->txtXmax, &Xmax},
                                std::pair{ui_->txtYmin, &Ymin}, std::pair{ui_->txtYmax, &Ymax}}) {
      std::string text;
      float value = 0.0f;
      try {
        text = DeepTextOfField(field->text().toStdString(), separator_);
        value = ReadBound(field, separator_);
      } catch (const Exception &) {
        continue;
      }
      *bound = value;
      if (SingleShowsSame(text, value)) continue;
      rounded = true;
      WriteText(field, FormatBoundText(value, separator_));
    }
    const bool lowered = ToSingleModel();
    if (lowered) {
      const QSignalBlocker quiet(ui_->txtMaxIterations);
      ui_->UpDown1->SetPosition(MaxLimit);
      WriteText(ui_->txtMaxIterations, QString::number(MaxLimit));
    }
    if (rounded || lowered)
      note = rounded && lowered ? texts::RoundedAndLimitLowered(MaxLimit)
             : rounded          ? texts::RoundedToSingle
                                : texts::LimitLowered(MaxLimit);
  }
  run_->NoteWhenDone(note);
  if (Busy)
    // The running render stops after its row, and the view is drawn in the model chosen.
    run_->RedrawAfterRow();
  else
    cmdStartClick();
}

bool TfrmMain::ToSingleModel() {
  deep_ = false;
  ShowModel();
  if (MaxIterations <= static_cast<float>(MaxLimit)) return false;
  MaxIterations = static_cast<float>(MaxLimit);
  return true;
}

void TfrmMain::ShowModel() {
  ui_->UpDown1->SetRange(MinLimit, LimitCeiling(deep_));
  setWindowTitle(deep_ ? texts::ProductName + texts::DeepTitleSuffix : texts::ProductName);
  const int pixelsWide = ui_->PaintBox1->PixelWidth();
  const int pixelsHigh = ui_->PaintBox1->PixelHeight();
  ui_->StatusBar1->SetPanelText(0, deep_ ? texts::DeepPictureSize(pixelsWide, pixelsHigh)
                                         : texts::PictureSize(pixelsWide, pixelsHigh));
  for (QLineEdit *field : {ui_->txtXmin, ui_->txtXmax, ui_->txtYmin, ui_->txtYmax})
    field->setToolTip(deep_ ? QString::fromStdString(deep::ShortText(field->text().toStdString()))
                            : field->text());
  ui_->txtMaxIterations->setToolTip(deep_ ? ui_->txtMaxIterations->text() : QString());
  DescribeModel(*ui_, *this);
}

} // namespace vortelia

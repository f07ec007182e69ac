#include "main/render_run.h"

#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "core/extended.h"
#include "deep/deep_control.h"
#include "deep/deep_render.h"
#include "engine/fast/row_colors.h"
#include "engine/fast/rows_ahead.h"
#include "main/frm_main.h"
#include "main/rubber_band.h"
#include "main/view_keeper.h"
#include "main/window_texts.h"
#include "numbers/number_formats.h"
#include "platform/app_cursor.h"
#include "platform/application.h"
#include "platform/picture_box.h"
#include "platform/ticks.h"

namespace vortelia {

// A deep render's worker: the deep engine's counts of the whole picture, each
// row published as it is delivered. Ended by its Cancel flag; destroyed only
// after its thread is joined.
struct DeepWork {
  deep::DeepRequest Request;
  std::int32_t Threads = 1;
  std::vector<std::int32_t> Counts;
  std::atomic<bool> Cancel{false};
  std::atomic<std::int32_t> RowsReady{0};
  std::atomic<int> OrbitPercent{0};
  std::atomic<bool> Done{false};
  std::exception_ptr Failure; // written before Done
  std::mutex Mutex;
  std::condition_variable Wake;
  std::thread Thread;

  ~DeepWork() {
    Cancel.store(true);
    if (Thread.joinable()) Thread.join();
  }

  void Run() {
    deep::DeepControl control;
    control.Threads = Threads;
    control.Cancel = &Cancel;
    control.OrbitProgress = [this](double done) {
      OrbitPercent.store(static_cast<int>(done * 100.0), std::memory_order_relaxed);
    };
    try {
      deep::RenderDeepCounts(Request, control, [this](std::int32_t row, const std::int32_t *counts) {
        const auto width = static_cast<std::size_t>(Request.Width);
        std::copy_n(counts, width, Counts.data() + static_cast<std::size_t>(row) * width);
        {
          const std::lock_guard lock(Mutex);
          RowsReady.store(row + 1, std::memory_order_release);
        }
        Wake.notify_all();
      });
    } catch (...) {
      Failure = std::current_exception();
    }
    {
      const std::lock_guard lock(Mutex);
      Done.store(true, std::memory_order_release);
    }
    Wake.notify_all();
  }

  // Waits up to `time` for a row beyond `rows` or the end; true when there is one.
  bool WaitFor(std::int32_t rows, std::chrono::milliseconds time) {
    std::unique_lock lock(Mutex);
    return Wake.wait_for(lock, time, [&] {
      return RowsReady.load(std::memory_order_acquire) > rows || Done.load(std::memory_order_acquire);
    });
  }
};

namespace {

using platform::AppCursor;

constexpr int RefreshEveryRows = 10;
// How long the deep render waits for its worker before it dispatches events again.
constexpr std::chrono::milliseconds DeepWait{10};
// How long a stop waits for a deep worker to end before it lets it end on its own.
constexpr std::chrono::milliseconds DeepStopWait{50};

// Colours a row, counting its pixels into `total` as they are written, also
// those before a pixel whose reference count raises a fault. The count is kept
// in a local for the row: the pixel writes could alias the run's members.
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

} // namespace

RenderRun::RenderRun(TfrmMain &form, FormFlags flags, platform::PictureBox &picture, RubberBand &band,
                     ViewKeeper &keeper)
    : form_(form), flags_(flags), picture_(picture), band_(band), keeper_(keeper),
      // This thread computes rows too while it waits for one: a worker fewer than cores.
      rowsAhead_(std::make_unique<fast::RowsAhead>(
          static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()) - 1))) {}

RenderRun::~RenderRun() { JoinReleased(true); }

void RenderRun::Forget() {
  redraw_ = false;
  note_.clear();
  preview_ = QImage();
  previewFromRow_ = -1;
}

void RenderRun::Run() {
  EnterBusy();
  while (DrawView()) {
  }
}

bool RenderRun::DrawView() {
  const std::int32_t width = picture_.PixelWidth();
  const std::int32_t height = picture_.PixelHeight();
  // A render started by a notch shows the notch's preview instead of the black fill.
  const QImage preview = std::exchange(preview_, QImage());
  if (preview.width() == width && preview.height() == height) {
    picture_.ShowBitmap(preview);
    previewFromRow_ = 0;
  } else {
    picture_.Canvas().BrushColor = Qt::black;
    picture_.FillRect(0, 0, width, height);
  }
  form_.ShowStatus(texts::StatusWorking);
  width_ = width;
  height_ = height;
  drawsDeep_ = form_.IsDeep();

  QImage RenderBitmap(width, height, QImage::Format_BGR888);
  RenderBitmap.fill(0);
  try {
    form_.ReadBounds();
    if (drawsDeep_) {
      keeper_.RenderStarts(width, height);
      return RenderDeepRows(RenderBitmap, width, height);
    }
    steps_ = PixelSteps(form_.Bounds(), width, height);
    keeper_.RenderStarts(width, height);
    return RenderRows(RenderBitmap, width, height);
  } catch (...) {
    RenderBitmap = QImage();
    // The rows not drawn are black, as without a preview.
    if (previewFromRow_ >= 0) {
      picture_.Canvas().BrushColor = Qt::black;
      picture_.FillRect(0, previewFromRow_, width, height);
      previewFromRow_ = -1;
    }
    redraw_ = false;
    preview_ = QImage();
    flags_.ZoomEnabled = false;
    band_.Forget();
    ReturnToIdle(texts::StatusCancelled);
    throw;
  }
}

void RenderRun::EnterBusy() {
  form_.ShowStartCaption(texts::CaptionCancel);
  form_.EnableOtherButtons(false);
  AppCursor::SetHourGlass();
  flags_.ZoomEnabled = true;
  flags_.Busy = true;
}

bool RenderRun::RenderRows(QImage &RenderBitmap, std::int32_t width, std::int32_t height) {
  const std::uint32_t start = platform::GetTickCount();
  picture_.SetProgress(0, height);
  std::int32_t rowsDone = 0;
  std::int32_t rowsShown = 0;
  for (std::int32_t row = 0; row < height; ++row) {
    // The counts and colours of this row for the view, limit and scheme as
    // they stand now: they change only while events are dispatched, between
    // rows. Rows computed ahead for another limit or origin are computed
    // again; a reset during the render moves the remaining rows to the
    // default origin.
    const ViewBounds bounds = form_.Bounds();
    const fast::RowKey key = fast::MakeRowKey(steps_, bounds.Xmin, bounds.Ymin, form_.Limit(), width, height);
    const std::int32_t *counts = rowsAhead_->Row(key, row);
    keeper_.RowStarts();
    countColors_.Prepare(form_.Scheme(), static_cast<std::int32_t>(form_.Limit()));
    const fast::RowColoring coloring =
        ColorRowCounted(key, row, counts, countColors_, RenderBitmap.scanLine(row), pixelsComputed_);
    if (coloring.Stopped) {
      CancelRender(RenderBitmap);
      return false;
    }
    CountRowDone(RenderBitmap, rowsShown, rowsDone);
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

  FinishRender(RenderBitmap, rowsShown, height, start);
  return false;
}

bool RenderRun::RenderDeepRows(QImage &RenderBitmap, std::int32_t width, std::int32_t height) {
  const std::uint32_t start = platform::GetTickCount();
  picture_.SetProgress(0, height);
  // The view, the limit and the scheme as they stand now, for the whole render.
  const KeptView view = form_.CurrentKeptView();
  auto work = std::make_shared<DeepWork>();
  work->Request = {deep::DeepView{view.Deep->Xmin, view.Deep->Xmax, view.Deep->Ymin, view.Deep->Ymax,
                                  view.View.Limit, view.View.Scheme},
                   width, height};
  work->Threads = static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  work->Counts.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  JoinReleased(false);
  work->Thread = std::thread([raw = work.get()] { raw->Run(); });
  // However this render ends, its worker is asked to stop.
  const auto release = qScopeGuard([&] { Release(std::move(work)); });
  countColors_.Prepare(view.View.Scheme, view.View.Limit);
  // Only the width matters to ColorRow here: the deep engine gives every count.
  fast::RowKey key;
  key.Width = width;
  key.Height = height;

  int percentShown = 0;
  form_.ShowStatus(texts::StatusOrbit(percentShown));
  bool rowsStarted = false;
  std::int32_t rowsDone = 0;
  std::int32_t rowsShown = 0;
  while (rowsDone < height) {
    if (rowsDone < work->RowsReady.load(std::memory_order_acquire)) {
      if (!rowsStarted) {
        rowsStarted = true;
        form_.ShowStatus(texts::StatusWorking);
      }
      const fast::RowColoring coloring =
          ColorRowCounted(key, rowsDone, work->Counts.data() + static_cast<std::size_t>(rowsDone) * width,
                          countColors_, RenderBitmap.scanLine(rowsDone), pixelsComputed_);
      if (coloring.Stopped) {
        CancelRender(RenderBitmap);
        return false;
      }
      CountRowDone(RenderBitmap, rowsShown, rowsDone);
    } else if (work->Done.load(std::memory_order_acquire)) {
      if (work->Failure) std::rethrow_exception(work->Failure);
      throw std::logic_error("the deep engine ended before the picture's last row");
    } else {
      if (!rowsStarted) {
        const int percent = work->OrbitPercent.load(std::memory_order_relaxed);
        if (percent != percentShown) {
          percentShown = percent;
          form_.ShowStatus(texts::StatusOrbit(percent));
        }
      }
      work->WaitFor(rowsDone, DeepWait);
    }
    platform::Application::ProcessMessages();
    // A stop request, or a notch's view or a change of model to draw instead.
    if (CancelRequested) {
      CancelRender(RenderBitmap);
      return false;
    }
    if (redraw_) {
      redraw_ = false;
      RenderBitmap = QImage();
      return true;
    }
  }
  FinishRender(RenderBitmap, rowsShown, height, start);
  return false;
}

void RenderRun::CountRowDone(const QImage &RenderBitmap, std::int32_t &rowsShown, std::int32_t &rowsDone) {
  ++rowsDone;
  if (rowsDone % RefreshEveryRows == 0) {
    ShowRendered(RenderBitmap, rowsShown, rowsDone);
    rowsShown = rowsDone;
  }
}

void RenderRun::FinishRender(QImage &RenderBitmap, std::int32_t rowsShown, std::int32_t height,
                             std::uint32_t start) {
  ShowRendered(RenderBitmap, rowsShown, height);
  previewFromRow_ = -1;
  keeper_.RenderFinished(RenderBitmap);
  RenderBitmap = QImage();
  const std::uint32_t end = platform::GetTickCount();
  const Extended seconds = static_cast<Extended>(static_cast<std::uint32_t>(end - start)) * 0.001L;
  const QString note = std::exchange(note_, QString());
  // A stop request that came after the last row finds no pixel left: it is dropped.
  ReturnToIdle(note.isEmpty()
                   ? texts::StatusDone(QString::fromStdString(FormatSeconds(seconds, form_.Separator())))
                   : note);
}

void RenderRun::Release(std::shared_ptr<DeepWork> work) {
  if (!work) return;
  work->Cancel.store(true);
  const auto until = std::chrono::steady_clock::now() + DeepStopWait;
  while (!work->Done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
    work->WaitFor(std::numeric_limits<std::int32_t>::max(), DeepWait);
  // One that ended is joined as it goes; the others when they end.
  if (!work->Done.load(std::memory_order_acquire)) released_.push_back(std::move(work));
}

void RenderRun::JoinReleased(bool all) {
  std::erase_if(released_, [all](const std::shared_ptr<DeepWork> &work) {
    return all || work->Done.load(std::memory_order_acquire);
  });
}

void RenderRun::CancelRender(QImage &RenderBitmap) {
  RenderBitmap = QImage();
  form_.ResetView();
  ReturnToIdle(texts::StatusCancelled);
}

void RenderRun::ReturnToIdle(const QString &status) {
  rowsAhead_->Cancel();
  note_.clear();
  drawsDeep_ = false;
  CancelRequested = false;
  form_.ShowStartCaption(texts::CaptionStart);
  flags_.Busy = false;
  AppCursor::SetDefault();
  form_.EnableOtherButtons(true);
  form_.ShowStatus(status);
  if (closeWhenDone_) {
    closeWhenDone_ = false;
    QTimer::singleShot(0, &form_, [form = &form_] { form->close(); });
  }
}

// Shows the bitmap: only the rows drawn since the last refresh when the shown
// picture is untouched since then, the whole bitmap otherwise.
void RenderRun::ShowRendered(const QImage &RenderBitmap, std::int32_t firstRow, std::int32_t endRow) {
  ++refreshes_;
  picture_.SetProgress(endRow, RenderBitmap.height());
  if (!picture_.ShowRows(RenderBitmap, firstRow, endRow)) {
    picture_.ShowBitmap(RenderBitmap);
    previewFromRow_ = -1;
  } else if (previewFromRow_ >= 0) {
    previewFromRow_ = endRow;
  }
  // A band being dragged stays on the new picture, so that it can be undrawn.
  if (flags_.ZoomEnabled) band_.DrawAgain();
}

} // namespace vortelia

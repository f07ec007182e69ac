/*
 * Draws progress lines on standard error and estimates a movie's speed from its latest frames.
 * Both kinds of progress ask Due before drawing, which also records the time of the drawing that
 * Seconds then reports.
 */
#include "render/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace vortelia::render {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto Delay = std::chrono::milliseconds(500);
constexpr auto Interval = std::chrono::milliseconds(100);
constexpr int BarWidth = 40;
} // namespace

// lastDraw_ copies start_, which is declared, and so initialized, before it.
ProgressLine::ProgressLine(bool wanted)
    : enabled_(wanted && isatty(STDERR_FILENO) == 1), start_(Clock::now()), lastDraw_(start_) {}

ProgressLine::~ProgressLine() {
  // Erases only a line that was really drawn, so short runs leave standard error untouched.
  if (shown_) std::fputs("\r\033[K", stderr);
}

bool ProgressLine::Due(bool last) {
  if (!enabled_) return false;
  const auto now = Clock::now();
  if (now - start_ < Delay || (now - lastDraw_ < Interval && !last)) return false;
  lastDraw_ = now;
  shown_ = true;
  return true;
}

double ProgressLine::Seconds() const { return std::chrono::duration<double>(lastDraw_ - start_).count(); }

double ProgressLine::SecondsNow() const {
  return std::chrono::duration<double>(Clock::now() - start_).count();
}

ProgressBar::ProgressBar(std::int32_t totalRows) : ProgressLine(totalRows > 0), totalRows_(totalRows) {}

void ProgressBar::RowsDone(std::int32_t rows) {
  if (!Due(rows >= totalRows_)) return;
  // 120 of 480 rows give 120 * 40 / 480 = 10 marks. The product is taken in 64 bits, and
  // totalRows_ is above 0 here because Due refuses otherwise. `rows` must not exceed totalRows_.
  const int filled = static_cast<int>(static_cast<std::int64_t>(rows) * BarWidth / totalRows_);
  const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(BarWidth - filled), ' ');
  std::fprintf(stderr, "\r[%s] %d/%d rows", bar.c_str(), rows, totalRows_);
  std::fflush(stderr);
}

void RecentFrameRate::Finished(MovieMark finish) {
  finishes_.push_back(finish);
  // Eleven marks span ten frames.
  if (finishes_.size() > Recent + 1) finishes_.pop_front();
}

MovieRate RecentFrameRate::At(MovieMark now, std::int64_t total) const {
  // There is always a front: the deque starts with one mark and drops one only when it holds more
  // than eleven.
  const MovieMark since = finishes_.front();
  const double frames = now.Frames - since.Frames;
  const double seconds = now.Seconds - since.Seconds;
  if (!(frames > 0) || !(seconds > 0)) return {};
  const double perSecond = frames / seconds;
  // At 2 frames a second, 40 of 100 frames done leave 60 / 2 = 30 seconds.
  return {perSecond, std::max(static_cast<double>(total) - now.Frames, 0.0) / perSecond};
}

MovieProgress::MovieProgress(std::int64_t frames) : ProgressLine(true), frames_(frames) {}

void MovieProgress::Update(std::int64_t done, double part) {
  const double finished = static_cast<double>(done);
  // Recorded before Due, so finishes between two drawings count too; a repeated `done` adds no
  // mark.
  if (done > finished_) {
    finished_ = done;
    rate_.Finished({finished, SecondsNow()});
  }
  if (!Due(false)) return;
  const MovieRate rate = rate_.At({finished + part, Seconds()}, frames_);
  const double perSecond = rate.FramesPerSecond;
  // Rounded to whole seconds: 3725.4 becomes 3725, shown as 1:02:05.
  const auto whole = static_cast<long long>(rate.SecondsLeft + 0.5);
  std::fprintf(stderr, "\r\033[Kframe %lld/%lld, %.2f frames/s, %lld:%02lld:%02lld left",
               static_cast<long long>(done), static_cast<long long>(frames_), perSecond, whole / 3600,
               whole / 60 % 60, whole % 60);
  std::fflush(stderr);
}

} // namespace vortelia::render

#include "render/progress_bar.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace vortelia::render {

namespace {
constexpr auto Delay = std::chrono::milliseconds(500);
constexpr auto Interval = std::chrono::milliseconds(100);
constexpr int BarWidth = 40;
} // namespace

ProgressBar::ProgressBar(std::int32_t totalRows)
    : totalRows_(totalRows), enabled_(isatty(STDERR_FILENO) == 1 && totalRows > 0),
      start_(std::chrono::steady_clock::now()), lastDraw_(start_) {}

ProgressBar::~ProgressBar() {
  if (shown_) std::fputs("\r\033[K", stderr);
}

void ProgressBar::RowsDone(std::int32_t rows) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < Delay || (now - lastDraw_ < Interval && rows < totalRows_)) return;
  lastDraw_ = now;
  shown_ = true;
  const int filled = static_cast<int>(static_cast<std::int64_t>(rows) * BarWidth / totalRows_);
  const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(BarWidth - filled), ' ');
  std::fprintf(stderr, "\r[%s] %d/%d rows", bar.c_str(), rows, totalRows_);
  std::fflush(stderr);
}

} // namespace vortelia::render

#pragma once
// A progress bar on standard error, shown only on a terminal and only once a
// render has taken more than a moment.

#include <chrono>
#include <cstdint>

namespace vortelia::render {

class ProgressBar {
public:
  explicit ProgressBar(std::int32_t totalRows);
  ~ProgressBar();
  ProgressBar(const ProgressBar &) = delete;
  ProgressBar &operator=(const ProgressBar &) = delete;

  void RowsDone(std::int32_t rows);

private:
  std::int32_t totalRows_;
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
};

} // namespace vortelia::render

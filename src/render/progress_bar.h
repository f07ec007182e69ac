#pragma once
// Progress on standard error: shown only on a terminal, only once a run has
// taken more than a moment, redrawn at most ten times a second and erased
// when it is done. A picture shows its rows, a movie its frames.

#include <chrono>
#include <cstdint>

namespace vortelia::render {

// When a line of progress is drawn, and its erasing.
class ProgressLine {
public:
  ~ProgressLine();
  ProgressLine(const ProgressLine &) = delete;
  ProgressLine &operator=(const ProgressLine &) = delete;

protected:
  explicit ProgressLine(bool wanted);
  // Whether to draw it now (then it counts as drawn); `last` is drawn even
  // within the interval, not within the first moment.
  bool Due(bool last);
  // Since the line was made.
  double Seconds() const;

private:
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_, lastDraw_;
};

// A picture's bar of rows: "[####    ] 120/480 rows".
class ProgressBar : ProgressLine {
public:
  explicit ProgressBar(std::int32_t totalRows);
  void RowsDone(std::int32_t rows);

private:
  std::int32_t totalRows_;
};

// A movie's frames done, frames a second and the time left.
class MovieProgress : ProgressLine {
public:
  explicit MovieProgress(std::int64_t frames);
  // `done` frames and `part` of the next one.
  void Update(std::int64_t done, double part);

private:
  std::int64_t frames_;
};

} // namespace vortelia::render

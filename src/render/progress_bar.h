#pragma once
// Progress on standard error: shown only on a terminal, only once a run has
// taken more than a moment, redrawn at most ten times a second and erased
// when it is done. A picture shows its rows, a movie its frames.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>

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
  // Since the line was made, at its last drawing, and now.
  double Seconds() const;
  double SecondsNow() const;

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

// A movie's progress at one moment: the frames done (with the part of the
// next) and the seconds since its start.
struct MovieMark {
  double Frames = 0;
  double Seconds = 0;
};

// The rate of a movie's recent frames, and the time its frames left take at it.
struct MovieRate {
  double FramesPerSecond = 0; // 0: none yet
  double SecondsLeft = 0;
};

// A movie's rate over its last Recent frames (and the part of the next), not
// over the whole run: a zoom's frames grow slower as it goes deeper, and the
// run's average would promise too little time. No clock of its own.
class RecentFrameRate {
public:
  static constexpr std::size_t Recent = 10;

  // A frame finished: `finish` is the frames done then.
  void Finished(MovieMark finish);
  // At `now`, of a movie of `total` frames.
  MovieRate At(MovieMark now, std::int64_t total) const;

private:
  // The marks of the last Recent + 1 finishes, oldest first; the start counts as one.
  std::deque<MovieMark> finishes_{MovieMark{}};
};

// A movie's frames done, frames a second and the time left.
class MovieProgress : ProgressLine {
public:
  explicit MovieProgress(std::int64_t frames);
  // `done` frames and `part` of the next one.
  void Update(std::int64_t done, double part);

private:
  std::int64_t frames_;
  std::int64_t finished_ = 0; // the frames whose finish the rate holds
  RecentFrameRate rate_;
};

} // namespace vortelia::render

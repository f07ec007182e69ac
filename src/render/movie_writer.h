#pragma once
// The writer of a movie's frames: a thread of its own that writes (encodes,
// compresses) each frame while the next one is drawn. Frames are handed over
// through a few buffers of a whole frame each, so the memory is that of a few
// frames whatever the movie's length.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/picture_request.h"

namespace vortelia::render {

// One frame, drawn.
struct MovieFrame {
  std::int64_t Number = 0;          // k, its number in the whole movie
  PictureRequest Picture;           // what it is drawn from
  std::vector<std::uint8_t> Pixels; // Height rows of 3 x Width bytes: blue, green, red
};

// Where the frames go: an MP4 encoder, PNG files, or nowhere.
class FrameSink {
public:
  virtual ~FrameSink() = default;
  // Each frame, in order, on the writer's thread; throws when it cannot.
  virtual void Write(const MovieFrame &frame) = 0;
  // After the last frame, on the writer's thread.
  virtual void Finish() = 0;
};

class MovieWriter {
public:
  // `buffers` frames of `frameBytes` bytes: one is drawn while the others wait
  // for the writer or are being written.
  MovieWriter(FrameSink &sink, std::size_t frameBytes, std::int32_t buffers = 3);
  // Without Finish (a failure or an interrupt): the frame being written is
  // finished, the frames waiting are dropped, and the sink is not finished.
  ~MovieWriter();
  MovieWriter(const MovieWriter &) = delete;
  MovieWriter &operator=(const MovieWriter &) = delete;

  // A frame to draw into; waits while every buffer is held. Rethrows the
  // writer's failure.
  MovieFrame &Next();
  // Hands the frame from Next() to the writer. Rethrows the writer's failure.
  void Submit(MovieFrame &frame);
  // Waits until every frame is written and the sink is finished; rethrows the
  // writer's failure.
  void Finish();

  // The CPU time of the writer's thread (after Finish), and the time Next waited.
  double WriterCpuSeconds() const;
  double WaitSeconds() const { return waitSeconds_; }

private:
  void Work();
  void RethrowFailure(); // with the lock held

  FrameSink &sink_;
  std::vector<MovieFrame> frames_;
  std::deque<MovieFrame *> free_, queued_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool finishing_ = false;
  bool stopping_ = false;
  std::exception_ptr failure_;
  double writerCpuSeconds_ = 0;
  double waitSeconds_ = 0;
  std::thread thread_;
};

// A sink that keeps nothing: the frames are drawn and forgotten.
class NoFrameSink : public FrameSink {
public:
  void Write(const MovieFrame &) override {}
  void Finish() override {}
};

} // namespace vortelia::render

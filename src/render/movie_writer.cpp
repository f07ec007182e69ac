/*
 * Passes drawn frames to a sink on a second thread, through a fixed set of buffers that circulate
 * between two lists. Next takes a buffer from free_, Submit puts it on queued_, and Work writes it
 * and gives it back. A failure in the sink is kept and thrown again in the drawing thread.
 */
#include "render/movie_writer.h"

#include <time.h>

#include <algorithm>
#include <chrono>

namespace vortelia::render {

namespace {

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace

MovieWriter::MovieWriter(FrameSink &sink, std::size_t frameBytes, std::int32_t buffers)
    : sink_(sink), frames_(static_cast<std::size_t>(std::max(buffers, 2))) {
  // free_ holds pointers into frames_, which must not be resized from here on. Asking for 1 buffer
  // still gives 2.
  for (MovieFrame &frame : frames_) {
    frame.Pixels.resize(frameBytes);
    free_.push_back(&frame);
  }
  thread_ = std::thread([this] { Work(); });
}

MovieWriter::~MovieWriter() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void MovieWriter::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || finishing_ || !queued_.empty(); });
    if (stopping_) break;
    // Reached with nothing queued only when finishing_ is set, so Finish lets the queue drain
    // first, while stopping_, tested above, drops it.
    if (queued_.empty()) {
      lock.unlock();
      try {
        sink_.Finish();
      } catch (...) {
        lock.lock();
        failure_ = std::current_exception();
        break;
      }
      lock.lock();
      break;
    }
    MovieFrame *frame = queued_.front();
    // The sink works without the lock, so Next and Submit are not held up by a slow write.
    lock.unlock();
    try {
      sink_.Write(*frame);
    } catch (...) {
      lock.lock();
      failure_ = std::current_exception();
      break;
    }
    lock.lock();
    queued_.pop_front();
    free_.push_back(frame);
    changed_.notify_all();
  }
  // The clock is the calling thread's, so it is read here, with the lock held on each way out of
  // the loop.
  writerCpuSeconds_ = ThreadCpuSeconds();
  // Whoever waits for a buffer learns of the failure.
  changed_.notify_all();
}

void MovieWriter::RethrowFailure() {
  if (failure_) std::rethrow_exception(failure_);
}

MovieFrame &MovieWriter::Next() {
  const auto start = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return failure_ || !free_.empty(); });
  waitSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RethrowFailure();
  MovieFrame *frame = free_.front();
  free_.pop_front();
  return *frame;
}

void MovieWriter::Submit(MovieFrame &frame) {
  {
    std::lock_guard lock(mutex_);
    RethrowFailure();
    queued_.push_back(&frame);
  }
  changed_.notify_all();
}

void MovieWriter::Finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  changed_.notify_all();
  thread_.join();
  RethrowFailure();
}

double MovieWriter::WriterCpuSeconds() const {
  std::lock_guard lock(mutex_);
  return writerCpuSeconds_;
}

} // namespace vortelia::render

/*
 * Computes rows on worker threads into a ring of row buffers and delivers them in order on the
 * calling thread. RunRows waits for a row, delivers it and releases its slot, which lets the
 * workers go further ahead. One mutex guards the counters, flags and stored exception, and one
 * condition variable wakes both sides.
 */
#include "deep/row_pool.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>
#include <xmmintrin.h>

#include "deep/deep_memory.h"

namespace vortelia::deep {

// MXCSR belongs to a thread, so a call affects only the thread that makes it.
void SetDeepFloatingPointModes() {
  // MXCSR: bit 15 flush-to-zero, bit 6 denormals-are-zero, bits 13-14 rounding (00: to nearest).
  constexpr unsigned int cleared = (1u << 15) | (1u << 6) | (3u << 13);
  _mm_setcsr(_mm_getcsr() & ~cleared);
}

namespace {

class Pool {
public:
  Pool(std::int32_t threads, std::int32_t width, std::int32_t height, const ComputeRow &compute)
      : width_(width), height_(height), window_(RowsInFlightPerThread * threads), compute_(compute),
        ready_(static_cast<std::size_t>(window_), false),
        counts_(static_cast<std::size_t>(window_) * static_cast<std::size_t>(width)) {
    for (std::int32_t i = 0; i < threads; ++i)
      workers_.emplace_back([this] { Work(); });
  }

  // Leaving RunRows by any path ends here; joining waits for rows still being computed, since
  // compute_ and the buffers must outlive them.
  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (auto &worker : workers_)
      worker.join();
  }

  // Waits for `row`; nullptr when the pool stopped first (a cancel or a worker's exception).
  const std::int32_t *WaitFor(std::int32_t row) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ready_[Slot(row)] || stop_; });
    // A stored exception goes first, even when this row is ready.
    if (failure_) std::rethrow_exception(failure_);
    if (!ready_[Slot(row)]) return nullptr;
    // The caller reads this buffer without the lock; it stays untouched until Release, because no
    // worker may take row + window_ before then.
    return counts_.data() + Slot(row) * static_cast<std::size_t>(width_);
  }

  void Release(std::int32_t row) {
    {
      std::lock_guard lock(mutex_);
      ready_[Slot(row)] = false;
      delivered_ = row + 1;
    }
    changed_.notify_all();
  }

private:
  // With a window of 8, rows 3 and 11 share slot 3; row 11 can start only once delivered_ reaches
  // 4, which Release(3) sets.
  std::size_t Slot(std::int32_t row) const { return static_cast<std::size_t>(row % window_); }

  void Work() {
    SetDeepFloatingPointModes();
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stop_ || next_ >= height_ || next_ < delivered_ + window_; });
      if (stop_ || next_ >= height_) return;
      const std::int32_t row = next_++;
      std::int32_t *counts = counts_.data() + Slot(row) * static_cast<std::size_t>(width_);
      // Rows are computed outside the lock, so workers run in parallel, each in its own slot.
      lock.unlock();
      bool finished = false;
      std::exception_ptr failure;
      // An exception leaving a thread's function would end the program, so it is kept for WaitFor
      // to rethrow.
      try {
        finished = compute_(row, counts);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      if (failure && !failure_) failure_ = failure;
      if (!finished || failure) {
        stop_ = true;
      } else {
        ready_[Slot(row)] = true;
      }
      changed_.notify_all();
    }
  }

  const std::int32_t width_;
  const std::int32_t height_;
  // Must stay declared before ready_ and counts_, whose sizes are initialised from it.
  const std::int32_t window_;
  const ComputeRow &compute_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<bool> ready_;
  std::vector<std::int32_t> counts_;
  std::int32_t next_ = 0;
  std::int32_t delivered_ = 0;
  bool stop_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> workers_;
};

} // namespace

bool RunRows(std::int32_t threads, std::int32_t width, std::int32_t height, const ComputeRow &compute,
             const DeliverRow &deliver, const std::atomic<bool> *cancel) {
  Pool pool(threads > 0 ? threads : 1, width, height, compute);
  for (std::int32_t row = 0; row < height; ++row) {
    const std::int32_t *counts = pool.WaitFor(row);
    if (counts == nullptr) return false;
    // Checked after the wait, so a row finished in the meantime is not delivered once the cancel
    // is seen.
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return false;
    deliver(row, counts);
    pool.Release(row);
  }
  return true;
}

} // namespace vortelia::deep

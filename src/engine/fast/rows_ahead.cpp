#include "engine/fast/rows_ahead.h"

#include <algorithm>
#include <bit>

#include "engine/fast/row_kernel.h"

namespace vortelia::fast {

bool RowKey::SameAs(const RowKey &other) const {
  auto same = [](float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
  };
  return same(StepX, other.StepX) && same(StepY, other.StepY) && same(Xmin, other.Xmin) &&
         same(Ymin, other.Ymin) && same(Limit, other.Limit) && Width == other.Width && Height == other.Height;
}

RowsAhead::RowsAhead(std::int32_t workers, std::int32_t depth, std::int32_t chunk)
    : depth_(depth > 0 ? depth : std::max(chunk, 1) * (std::max(workers, 0) + 2)),
      chunk_(std::max(chunk, 1)) {
  // One slot more than the depth: the consumer's row stays put while workers fill the others.
  slots_.resize(static_cast<std::size_t>(depth_) + 1);
  for (std::int32_t i = 0; i < workers; ++i)
    threads_.emplace_back([this] { Work(); });
}

RowsAhead::~RowsAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    generation_.fetch_add(1);
  }
  workReady_.notify_all();
  for (std::thread &thread : threads_)
    thread.join();
}

bool RowsAhead::Stale(const void *context) {
  const auto *stop = static_cast<const StopContext *>(context);
  return stop->Owner->generation_.load(std::memory_order_relaxed) != stop->Generation;
}

void RowsAhead::Restart(const RowKey &key, std::int32_t row) {
  generation_.fetch_add(1);
  key_ = key;
  hasKey_ = true;
  for (Slot &slot : slots_) {
    if (slot.State != SlotState::Empty) ++discarded_;
    slot.Row = -1;
    slot.State = SlotState::Empty;
  }
  cursor_ = row - 1;
  nextClaim_ = row;
}

void RowsAhead::Cancel() {
  {
    std::lock_guard lock(mutex_);
    generation_.fetch_add(1);
    hasKey_ = false;
    for (Slot &slot : slots_) {
      if (slot.State != SlotState::Empty) ++discarded_;
      slot.Row = -1;
      slot.State = SlotState::Empty;
    }
  }
  workReady_.notify_all();
}

const std::int32_t *RowsAhead::Row(const RowKey &key, std::int32_t row) {
  std::unique_lock lock(mutex_);
  // Another key, or a row before the last one: everything in flight is void.
  if (!hasKey_ || !key_.SameAs(key) || row <= cursor_) Restart(key, row);
  cursor_ = row;
  if (nextClaim_ < row) nextClaim_ = row; // rows skipped over are nobody's business
  workReady_.notify_all();                // room for more rows ahead

  const std::uint64_t generation = generation_.load();
  Slot &slot = SlotOf(row);
  const auto ready = [&] {
    return slot.Row == row && slot.Generation == generation && slot.State == SlotState::Ready;
  };
  // Until the row is ready, this thread computes the next unclaimed rows (its
  // own row first when no worker has taken it yet) and only waits when every
  // row it may take is taken: so the cores stay busy with as many computing
  // threads as there are cores, and none of them is left to the consumer's own
  // work between rows. The key cannot change meanwhile: only this thread
  // changes it.
  while (!ready()) {
    if (threads_.empty() || nextClaim_ <= row || CanClaim()) {
      const std::int32_t first = nextClaim_;
      const std::int32_t rows = Claim(generation);
      lock.unlock();
      Compute(key, first, rows, consumerCounts_, nullptr);
      lock.lock();
      computedByConsumer_ += rows;
      Deliver(first, rows, generation, consumerCounts_);
    } else {
      rowReady_.wait(lock);
    }
  }
  return slot.Counts.data();
}

bool RowsAhead::CanClaim() const {
  return hasKey_ && nextClaim_ < key_.Height && nextClaim_ <= cursor_ + depth_;
}

std::int32_t RowsAhead::Claim(std::uint64_t generation) {
  const std::int32_t first = nextClaim_;
  const std::int32_t last = std::min({first + chunk_ - 1, cursor_ + depth_, key_.Height - 1});
  const std::int32_t rows = std::max(last - first + 1, 1);
  for (std::int32_t row = first; row < first + rows; ++row) {
    Slot &slot = SlotOf(row);
    slot.Row = row;
    slot.Generation = generation;
    slot.State = SlotState::Computing;
  }
  nextClaim_ = first + rows;
  return rows;
}

bool RowsAhead::Compute(const RowKey &key, std::int32_t first, std::int32_t rows,
                        std::vector<std::int32_t> &counts, const void *stopContext) {
  const auto width = static_cast<std::size_t>(std::max(key.Width, 0));
  counts.resize(width * static_cast<std::size_t>(rows));
  std::vector<float> ims(static_cast<std::size_t>(rows));
  // A row whose Im c overflows gets an infinite one: counts 0, the reference raises.
  for (std::int32_t i = 0; i < rows; ++i)
    RowImaginary(first + i, key.StepY, key.Ymin, ims[static_cast<std::size_t>(i)]);
  StopCheck stop;
  if (stopContext != nullptr) {
    stop.ShouldStop = &RowsAhead::Stale;
    stop.Context = stopContext;
  }
  RowStats stats;
  const bool done = EscapeCountsRows(BestKernel(), key.StepX, key.Xmin, ims.data(), rows, key.Width,
                                     key.Limit, counts.data(), stop, &stats);
  executed_ += stats.VectorSteps;
  return done;
}

void RowsAhead::Deliver(std::int32_t first, std::int32_t rows, std::uint64_t generation,
                        const std::vector<std::int32_t> &counts) {
  const std::size_t width = rows > 0 ? counts.size() / static_cast<std::size_t>(rows) : 0;
  bool delivered = false;
  for (std::int32_t i = 0; i < rows; ++i) {
    Slot &slot = SlotOf(first + i);
    if (slot.Row != first + i || slot.Generation != generation || generation_.load() != generation) {
      ++discarded_;
      continue;
    }
    const auto begin = counts.begin() + static_cast<std::ptrdiff_t>(width * static_cast<std::size_t>(i));
    slot.Counts.assign(begin, begin + static_cast<std::ptrdiff_t>(width));
    slot.State = SlotState::Ready;
    delivered = true;
  }
  if (delivered) rowReady_.notify_all();
}

void RowsAhead::Work() {
  std::vector<std::int32_t> counts;
  std::unique_lock lock(mutex_);
  for (;;) {
    workReady_.wait(lock, [&] { return stopping_ || CanClaim(); });
    if (stopping_) return;
    const RowKey key = key_;
    const std::uint64_t generation = generation_.load();
    const std::int32_t first = nextClaim_;
    const std::int32_t rows = Claim(generation);
    lock.unlock();
    const StopContext stop{this, generation};
    const bool finished = Compute(key, first, rows, counts, &stop);
    lock.lock();
    if (finished) {
      Deliver(first, rows, generation, counts);
    } else {
      discarded_ += rows;
    }
  }
}

std::int64_t RowsAhead::RowsComputedByConsumer() const {
  std::lock_guard lock(mutex_);
  return computedByConsumer_;
}

std::int64_t RowsAhead::RowsDiscarded() const {
  std::lock_guard lock(mutex_);
  return discarded_;
}

} // namespace vortelia::fast

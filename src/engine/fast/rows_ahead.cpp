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

bool ComputeRowCounts(const RowKey &key, std::int32_t row, std::int32_t *counts,
                      bool (*shouldStop)(const void *), const void *context) {
  float im = 0.0f;
  if (!RowImaginary(row, key.StepY, key.Ymin, im)) {
    std::fill(counts, counts + key.Width, 0);
    return true;
  }
  StopCheck stop;
  stop.ShouldStop = shouldStop;
  stop.Context = context;
  return EscapeCountsRow(key.StepX, key.Xmin, im, key.Width, key.Limit, counts, stop);
}

RowsAhead::RowsAhead(std::int32_t workers, std::int32_t depth)
    : depth_(depth > 0 ? depth : 2 * std::max(workers, 1) + 2) {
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
  if (nextClaim_ <= row) nextClaim_ = row + 1; // nobody else computes this row now
  workReady_.notify_all();                     // room for one more row ahead

  const std::uint64_t generation = generation_.load();
  Slot &slot = SlotOf(row);
  if (slot.Row == row && slot.Generation == generation && slot.State != SlotState::Empty) {
    rowReady_.wait(lock, [&] { return slot.State == SlotState::Ready; });
    return slot.Counts.data();
  }
  // Not started by any worker: compute it here, for the key asked for.
  lock.unlock();
  consumerCounts_.resize(static_cast<std::size_t>(std::max(key.Width, 0)));
  ComputeRowCounts(key, row, consumerCounts_.data());
  lock.lock();
  ++computedByConsumer_;
  return consumerCounts_.data();
}

void RowsAhead::Work() {
  std::vector<std::int32_t> counts;
  std::unique_lock lock(mutex_);
  for (;;) {
    workReady_.wait(lock, [&] {
      return stopping_ || (hasKey_ && nextClaim_ < key_.Height && nextClaim_ <= cursor_ + depth_);
    });
    if (stopping_) return;
    const std::int32_t row = nextClaim_++;
    const RowKey key = key_;
    const std::uint64_t generation = generation_.load();
    {
      Slot &slot = SlotOf(row);
      slot.Row = row;
      slot.Generation = generation;
      slot.State = SlotState::Computing;
    }
    lock.unlock();
    counts.resize(static_cast<std::size_t>(std::max(key.Width, 0)));
    const StopContext stop{this, generation};
    const bool finished = ComputeRowCounts(key, row, counts.data(), &RowsAhead::Stale, &stop);
    lock.lock();
    Slot &slot = SlotOf(row);
    if (finished && slot.Row == row && slot.Generation == generation && generation_.load() == generation) {
      slot.Counts.swap(counts);
      slot.State = SlotState::Ready;
      rowReady_.notify_all();
    } else {
      ++discarded_;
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

#pragma once
// Rows ahead: worker threads compute the escape counts of the rows that a
// consumer will ask for next, while the consumer colours the rows it has.
//
// The consumer (one thread) asks for the rows of a picture one by one, each
// time with the key it holds at that moment. Counts computed for another key
// (a limit or an origin that has changed in between) are never handed out:
// they are thrown away, and the row is computed again for the key asked for.
// Rows are taken in order, a chunk at a time, by the workers and by the
// consumer alike: while the row it asks for is not ready, the consumer takes
// the next rows itself, and it waits only when every row it may take is taken.
// So the consumer plus n workers are n + 1 computing threads, and the work the
// consumer does between rows never competes with a worker for a core.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/pixel_mapping.h"

namespace vortelia::fast {

// Everything the counts of a row depend on.
struct RowKey {
  float StepX = 0.0f;
  float StepY = 0.0f;
  float Xmin = 0.0f;
  float Ymin = 0.0f;
  float Limit = 0.0f;
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  // Bit for bit: a key that differs even in the sign of a zero is another key.
  bool SameAs(const RowKey &other) const;
};

// The key of the rows of a width x height picture with these steps, origin and limit.
inline RowKey MakeRowKey(const Steps &steps, float xmin, float ymin, float limit, std::int32_t width,
                         std::int32_t height) {
  return RowKey{steps.StepX, steps.StepY, xmin, ymin, limit, width, height};
}

class RowsAhead {
public:
  // Rows a worker takes at a time by default. The kernel keeps its lanes busy
  // across the rows of a chunk, but they idle at its end while the last long
  // orbits finish: more rows make that tail rarer, until the chunk's arrays no
  // longer fit in the cache.
  static constexpr std::int32_t DefaultChunk = 24;

  // `workers` threads and the consumer compute up to `depth` rows ahead of the
  // consumer (depth 0: a default from the number of workers), taking `chunk`
  // rows at a time. With no workers the consumer computes every row, `chunk`
  // at a time, when they are asked for.
  explicit RowsAhead(std::int32_t workers, std::int32_t depth = 0, std::int32_t chunk = DefaultChunk);
  ~RowsAhead();
  RowsAhead(const RowsAhead &) = delete;
  RowsAhead &operator=(const RowsAhead &) = delete;

  // The key.Width counts of `row` (0 <= row < key.Height) under `key`, with the
  // contract of EscapeCountsRow (0: the caller asks the reference), valid until
  // the next call of Row or Cancel. Asking for the rows in ascending order keeps
  // the workers busy on the rows that follow. Row, Cancel and the destructor
  // belong to the consumer's thread.
  const std::int32_t *Row(const RowKey &key, std::int32_t row);

  // Throws away every row in flight; the workers stop their rows promptly and
  // rest until the next call of Row.
  void Cancel();

  std::int32_t Workers() const { return static_cast<std::int32_t>(threads_.size()); }

  // Rows computed on the consumer's thread and rows thrown away, since construction.
  std::int64_t RowsComputedByConsumer() const;
  std::int64_t RowsDiscarded() const;
  // Steps the kernels' vector lanes took for all rows computed since construction
  // (RowStats::VectorSteps), stale rows included.
  std::uint64_t StepsExecuted() const { return executed_.load(); }

private:
  enum class SlotState { Empty, Computing, Ready };
  struct Slot {
    std::int32_t Row = -1;
    std::uint64_t Generation = 0;
    SlotState State = SlotState::Empty;
    std::vector<std::int32_t> Counts;
  };

  void Work();
  void Restart(const RowKey &key, std::int32_t row); // with the lock held
  // Whether a row may be taken now: there is one left and it is within the depth; with the lock held.
  bool CanClaim() const;
  // Claims the rows from nextClaim_ on, as many as may be taken now (at least one);
  // with the lock held. Returns the number of rows.
  std::int32_t Claim(std::uint64_t generation);
  // Computes `rows` rows from `first` into `counts` without the lock.
  bool Compute(const RowKey &key, std::int32_t first, std::int32_t rows, std::vector<std::int32_t> &counts,
               const void *stopContext);
  // Hands computed rows to their slots unless they went stale; with the lock held.
  void Deliver(std::int32_t first, std::int32_t rows, std::uint64_t generation,
               const std::vector<std::int32_t> &counts);
  Slot &SlotOf(std::int32_t row) { return slots_[static_cast<std::size_t>(row) % slots_.size()]; }
  static bool Stale(const void *context);

  struct StopContext {
    const RowsAhead *Owner;
    std::uint64_t Generation;
  };

  const std::int32_t depth_;
  const std::int32_t chunk_;
  mutable std::mutex mutex_;
  std::condition_variable workReady_; // workers wait here for rows to compute
  std::condition_variable rowReady_;  // the consumer waits here for a row a worker computes
  std::vector<Slot> slots_;
  RowKey key_;
  bool hasKey_ = false;
  bool stopping_ = false;
  std::atomic<std::uint64_t> generation_{0}; // changes with every key and every cancel
  std::atomic<std::uint64_t> executed_{0};
  std::int32_t cursor_ = -1;   // the row the consumer asked for last
  std::int32_t nextClaim_ = 0; // the next row a worker may take
  std::vector<std::int32_t> consumerCounts_;
  std::int64_t computedByConsumer_ = 0;
  std::int64_t discarded_ = 0;
  std::vector<std::thread> threads_;
};

} // namespace vortelia::fast

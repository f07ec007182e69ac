#pragma once
// Rows ahead: worker threads compute the escape counts of the rows that a
// consumer will ask for next, while the consumer colours the rows it has.
//
// The consumer (one thread) asks for the rows of a picture one by one, each
// time with the key it holds at that moment. Counts computed for another key
// (a limit or an origin that has changed in between) are never handed out:
// they are thrown away, and the row is computed again for the key asked for.
// A row that no worker has started yet is computed on the consumer's thread,
// so that the consumer never waits for a row nobody is computing.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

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

// The counts of one row under a key, with the contract of EscapeCountsRow
// (0: the caller asks the reference). Returns false only when `stop` said so.
bool ComputeRowCounts(const RowKey &key, std::int32_t row, std::int32_t *counts,
                      bool (*shouldStop)(const void *) = nullptr, const void *context = nullptr);

class RowsAhead {
public:
  // `workers` threads compute up to `depth` rows ahead of the consumer (depth 0:
  // a default from the number of workers). With no workers every row is
  // computed on the consumer's thread when it is asked for.
  explicit RowsAhead(std::int32_t workers, std::int32_t depth = 0);
  ~RowsAhead();
  RowsAhead(const RowsAhead &) = delete;
  RowsAhead &operator=(const RowsAhead &) = delete;

  // The key.Width counts of `row` (0 <= row < key.Height) under `key`, valid
  // until the next call of Row or Cancel. Asking for the rows in ascending order
  // keeps the workers busy on the rows that follow.
  const std::int32_t *Row(const RowKey &key, std::int32_t row);

  // Throws away every row in flight; the workers stop their rows promptly and
  // rest until the next call of Row.
  void Cancel();

  std::int32_t Workers() const { return static_cast<std::int32_t>(threads_.size()); }

  // Rows computed on the consumer's thread and rows thrown away, since construction.
  std::int64_t RowsComputedByConsumer() const;
  std::int64_t RowsDiscarded() const;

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
  Slot &SlotOf(std::int32_t row) { return slots_[static_cast<std::size_t>(row) % slots_.size()]; }
  static bool Stale(const void *context);

  struct StopContext {
    const RowsAhead *Owner;
    std::uint64_t Generation;
  };

  const std::int32_t depth_;
  mutable std::mutex mutex_;
  std::condition_variable workReady_; // workers wait here for rows to compute
  std::condition_variable rowReady_;  // the consumer waits here for a row a worker computes
  std::vector<Slot> slots_;
  RowKey key_;
  bool hasKey_ = false;
  bool stopping_ = false;
  std::atomic<std::uint64_t> generation_{0}; // changes with every key and every cancel
  std::int32_t cursor_ = -1;                 // the row the consumer asked for last
  std::int32_t nextClaim_ = 0;               // the next row a worker may take
  std::vector<std::int32_t> consumerCounts_;
  std::int64_t computedByConsumer_ = 0;
  std::int64_t discarded_ = 0;
  std::vector<std::thread> threads_;
};

} // namespace vortelia::fast

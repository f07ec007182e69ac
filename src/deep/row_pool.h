#pragma once
// A small pool that computes a picture's rows on worker threads and hands
// them to the caller in row order. Workers take the next row in order, at most
// a window of rows ahead of the caller; which worker takes which row changes
// nothing in a row. Each worker sets its own floating-point modes first: round
// to nearest, no flush-to-zero, no denormals-are-zero.

#include <atomic>
#include <cstdint>
#include <functional>

namespace vortelia::deep {

// Computes the counts of `row` into counts[0..width); false when it stopped for a cancel.
using ComputeRow = std::function<bool(std::int32_t row, std::int32_t *counts)>;
// Takes a finished row on the calling thread, rows 0, 1, 2, ... in order.
using DeliverRow = std::function<void(std::int32_t row, const std::int32_t *counts)>;

// Runs every row through `threads` workers (at least 1). Returns false when
// cancelled; an exception from either function stops every worker and leaves
// on the calling thread.
bool RunRows(std::int32_t threads, std::int32_t width, std::int32_t height, const ComputeRow &compute,
             const DeliverRow &deliver, const std::atomic<bool> *cancel);

// Sets this thread's SSE modes as the deep model needs them (see above).
void SetDeepFloatingPointModes();

} // namespace vortelia::deep

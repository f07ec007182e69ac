#pragma once
// The views the window has drawn, to go back and forward through as a
// browser does: each distinct view once, in the order it was first drawn
// from where the user stood; a new view drops the views ahead.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "engine/view_bounds.h"

namespace vortelia {

// What a render draws: the bounds as stored, the limit and the scheme.
struct KeptView {
  ViewBounds Bounds = DefaultBounds;
  float Limit = DefaultMaxIterations;
  std::int32_t Scheme = 0;

  friend bool operator==(const KeptView &, const KeptView &) = default;
};

class ViewHistory {
public:
  static constexpr std::size_t Capacity = 1000;

  // A view drawn or chosen: nothing when it is the current view; otherwise
  // the views ahead are dropped and it becomes the current, last view. The
  // oldest view goes when the history is full.
  void Record(const KeptView &view) {
    if (!views_.empty() && views_[current_] == view) return;
    if (!views_.empty())
      views_.erase(views_.begin() + static_cast<std::ptrdiff_t>(current_) + 1, views_.end());
    views_.push_back(view);
    if (views_.size() > Capacity) views_.pop_front();
    current_ = views_.size() - 1;
  }

  // The view before (after) the current one, which becomes current; none at the start (end).
  std::optional<KeptView> Back() {
    if (views_.empty() || current_ == 0) return std::nullopt;
    return views_[--current_];
  }
  std::optional<KeptView> Forward() {
    if (current_ + 1 >= views_.size()) return std::nullopt;
    return views_[++current_];
  }

  std::size_t Size() const { return views_.size(); }
  std::size_t Current() const { return current_; }

private:
  std::deque<KeptView> views_;
  std::size_t current_ = 0;
};

} // namespace vortelia

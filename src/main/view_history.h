#pragma once
// The views the window has drawn, to go back and forward through as a
// browser does: each distinct view once, in the order it was first drawn
// from where the user stood; a new view drops the views ahead.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "engine/view.h"

namespace vortelia {

class ViewHistory {
public:
  static constexpr std::size_t Capacity = 1000;

  // A view drawn or chosen: nothing when it is the current view; otherwise
  // the views ahead are dropped and it becomes the current, last view. The
  // oldest view goes when the history is full.
  void Record(const View &view) {
    if (!views_.empty() && views_[current_] == view) return;
    if (!views_.empty())
      views_.erase(views_.begin() + static_cast<std::ptrdiff_t>(current_) + 1, views_.end());
    views_.push_back(view);
    if (views_.size() > Capacity) views_.pop_front();
    current_ = views_.size() - 1;
  }

  // The view before (after) the current one, which becomes current; none at the start (end).
  std::optional<View> Back() {
    if (views_.empty() || current_ == 0) return std::nullopt;
    return views_[--current_];
  }
  std::optional<View> Forward() {
    if (current_ + 1 >= views_.size()) return std::nullopt;
    return views_[++current_];
  }

  std::size_t Size() const { return views_.size(); }
  std::size_t Current() const { return current_; }

private:
  std::deque<View> views_;
  std::size_t current_ = 0;
};

} // namespace vortelia

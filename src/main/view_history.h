#pragma once
// The views the window has drawn, to go back and forward through as a
// browser does: each distinct view once, in the order it was first drawn
// from where the user stood; a new view drops the views ahead. A spin of the
// wheel is one step: the view it ends on. The window keeps KeptViews, which
// carry their model; the single model's View is the plain case.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "engine/view.h"

namespace vortelia {

template <class ViewType> class BasicViewHistory {
public:
  static constexpr std::size_t Capacity = 1000;

  // A view drawn or chosen: nothing when it is the current view; otherwise
  // the views ahead are dropped and it becomes the current, last view. The
  // oldest view goes when the history is full. True when it was added.
  bool Record(const ViewType &view) {
    if (!views_.empty() && views_[current_] == view) return false;
    DropAhead();
    views_.push_back(view);
    if (views_.size() > Capacity) views_.pop_front();
    current_ = views_.size() - 1;
    return true;
  }

  // The current view becomes `view` in its place, the views ahead dropped:
  // one spin of the wheel is one step, the view it has reached. When `view` is
  // the view before it, the two are one step and that one is current. True
  // when the replaced step is still there.
  bool Replace(const ViewType &view) {
    if (views_.empty()) return Record(view);
    DropAhead();
    if (current_ > 0 && views_[current_ - 1] == view) {
      views_.pop_back();
      --current_;
      return false;
    }
    views_[current_] = view;
    return true;
  }

  // The view before (after) the current one, which becomes current; none at the start (end).
  std::optional<ViewType> Back() {
    if (views_.empty() || current_ == 0) return std::nullopt;
    return views_[--current_];
  }
  std::optional<ViewType> Forward() {
    if (current_ + 1 >= views_.size()) return std::nullopt;
    return views_[++current_];
  }

  std::size_t Size() const { return views_.size(); }
  std::size_t Current() const { return current_; }

private:
  void DropAhead() {
    if (!views_.empty())
      views_.erase(views_.begin() + static_cast<std::ptrdiff_t>(current_) + 1, views_.end());
  }

  std::deque<ViewType> views_;
  std::size_t current_ = 0;
};

using ViewHistory = BasicViewHistory<View>;

} // namespace vortelia

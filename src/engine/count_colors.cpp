#include "engine/count_colors.h"

namespace vortelia {

void CountColors::Prepare(std::int32_t scheme, std::int32_t limit) {
  if (scheme == scheme_ && limit == limit_) return;
  scheme_ = scheme;
  limit_ = limit;
  colors_.assign(limit >= MinLimit && limit <= MaxLimit ? static_cast<std::size_t>(limit) + 2 : 0, -1);
  // Resolved colours are never negative, so -1 is free to mark the counts that draw.
  for (std::int32_t n = 1; n < static_cast<std::int32_t>(colors_.size()); ++n)
    if (!SchemeDraws(scheme, n, limit))
      colors_[static_cast<std::size_t>(n)] = ResolveColor(SchemeColor(scheme, n, limit));
}

} // namespace vortelia

#pragma once
// PNG filters of rows given as blue, green, red (as the renderer fills them).
// Each writes the filter type byte, then the filtered row in red, green, blue
// order: `size` + 1 bytes, where `size` is 3 a pixel.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vortelia {

// Filter None: the row as it is.
void FilterNone(const std::uint8_t *bgr, std::size_t size, std::uint8_t *out);

// Filter Sub: each byte less the same byte of the pixel to its left.
void FilterSub(const std::uint8_t *bgr, std::size_t size, std::uint8_t *out);

// Each row takes the filter (None, Sub, Up, Average or Paeth) whose output has
// the smallest sum of magnitudes, as libpng chooses.
class AdaptiveFilter {
public:
  explicit AdaptiveFilter(std::size_t size);
  // `bgrAbove`: the row above, zeros above the first row.
  void Filter(const std::uint8_t *bgr, const std::uint8_t *bgrAbove, std::uint8_t *out);

private:
  std::size_t size_;
  std::vector<std::uint8_t> sub_, up_, average_, paeth_;
};

} // namespace vortelia

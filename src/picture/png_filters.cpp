#include "picture/png_filters.h"

#include <algorithm>
#include <cstdlib>

// The loops below are written for the compiler to vectorise. Moving the bytes
// of 3-byte pixels takes byte shuffles, which SSE2 lacks: each such loop is
// built for AVX2 too, and the one the processor runs is picked at load time.
#define VORTELIA_VECTOR_LOOP __attribute__((target_clones("avx2", "default")))

namespace vortelia {

namespace {

using Byte = std::uint8_t;

// A pixel's blue, green, red as red, green, blue.
VORTELIA_VECTOR_LOOP void ToRgb(const Byte *__restrict bgr, std::size_t size, Byte *__restrict rgb) {
  for (std::size_t i = 0; i < size; i += 3) {
    rgb[i] = bgr[i + 2];
    rgb[i + 1] = bgr[i + 1];
    rgb[i + 2] = bgr[i];
  }
}

VORTELIA_VECTOR_LOOP void SubToRgb(const Byte *__restrict bgr, std::size_t size, Byte *__restrict rgb) {
  if (size < 3) return;
  rgb[0] = bgr[2];
  rgb[1] = bgr[1];
  rgb[2] = bgr[0];
  for (std::size_t i = 3; i < size; i += 3) {
    rgb[i] = static_cast<Byte>(bgr[i + 2] - bgr[i - 1]);
    rgb[i + 1] = static_cast<Byte>(bgr[i + 1] - bgr[i - 2]);
    rgb[i + 2] = static_cast<Byte>(bgr[i] - bgr[i - 3]);
  }
}

// A filtered byte taken as signed, the filter's cost.
inline unsigned Magnitude(Byte value) { return value < 128 ? value : 256u - value; }

struct Filtered {
  Byte Sub, Up, Average, Paeth;
};

// The filters of byte `x`, with `left` its left neighbour, `up` the one above
// and `upLeft` above the left one.
inline Filtered FilterByte(int x, int left, int up, int upLeft) {
  const int toLeft = std::abs(up - upLeft), toUp = std::abs(left - upLeft),
            toUpLeft = std::abs(left + up - 2 * upLeft);
  const int paeth = toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
  return {static_cast<Byte>(x - left), static_cast<Byte>(x - up), static_cast<Byte>(x - (left + up) / 2),
          static_cast<Byte>(x - paeth)};
}

// The bytes [begin, end) of each filter, begin at least 3; adds the costs of
// None, Sub, Up, Average and Paeth to `cost`. The sums of at most 2^24 bytes
// fit 32 bits.
VORTELIA_VECTOR_LOOP void FilterBytes(const Byte *__restrict row, const Byte *__restrict above,
                                      std::size_t begin, std::size_t end, Byte *__restrict sub,
                                      Byte *__restrict up, Byte *__restrict average, Byte *__restrict paeth,
                                      std::uint64_t cost[5]) {
  std::uint32_t none = 0, subCost = 0, upCost = 0, averageCost = 0, paethCost = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const Filtered f = FilterByte(row[i], row[i - 3], above[i], above[i - 3]);
    sub[i] = f.Sub;
    up[i] = f.Up;
    average[i] = f.Average;
    paeth[i] = f.Paeth;
    none += Magnitude(row[i]);
    subCost += Magnitude(f.Sub);
    upCost += Magnitude(f.Up);
    averageCost += Magnitude(f.Average);
    paethCost += Magnitude(f.Paeth);
  }
  cost[0] += none;
  cost[1] += subCost;
  cost[2] += upCost;
  cost[3] += averageCost;
  cost[4] += paethCost;
}

constexpr std::size_t Piece = std::size_t{1} << 24;

} // namespace

void FilterNone(const std::uint8_t *bgr, std::size_t size, std::uint8_t *out) {
  out[0] = 0;
  ToRgb(bgr, size, out + 1);
}

void FilterSub(const std::uint8_t *bgr, std::size_t size, std::uint8_t *out) {
  out[0] = 1;
  SubToRgb(bgr, size, out + 1);
}

AdaptiveFilter::AdaptiveFilter(std::size_t size)
    : size_(size), sub_(size), up_(size), average_(size), paeth_(size) {}

// Each filter takes a byte and the same bytes of the pixels left, above and
// above left: filtering the blue, green, red row and then moving the chosen
// row's bytes gives the red, green, blue row's filters, at the same costs.
void AdaptiveFilter::Filter(const std::uint8_t *bgr, const std::uint8_t *bgrAbove, std::uint8_t *out) {
  std::uint64_t cost[5] = {};
  // The first pixel has zeros on its left.
  for (std::size_t i = 0; i < std::min<std::size_t>(3, size_); ++i) {
    const Filtered f = FilterByte(bgr[i], 0, bgrAbove[i], 0);
    sub_[i] = f.Sub;
    up_[i] = f.Up;
    average_[i] = f.Average;
    paeth_[i] = f.Paeth;
    cost[0] += Magnitude(bgr[i]);
    cost[1] += Magnitude(f.Sub);
    cost[2] += Magnitude(f.Up);
    cost[3] += Magnitude(f.Average);
    cost[4] += Magnitude(f.Paeth);
  }
  for (std::size_t begin = 3; begin < size_; begin += Piece)
    FilterBytes(bgr, bgrAbove, begin, std::min(size_, begin + Piece), sub_.data(), up_.data(),
                average_.data(), paeth_.data(), cost);
  // The first of the cheapest, None first.
  const int type = static_cast<int>(std::min_element(cost, cost + 5) - cost);
  const Byte *const filtered[5] = {bgr, sub_.data(), up_.data(), average_.data(), paeth_.data()};
  out[0] = static_cast<Byte>(type);
  ToRgb(filtered[type], size_, out + 1);
}

} // namespace vortelia

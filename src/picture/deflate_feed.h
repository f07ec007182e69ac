#pragma once
// The loop both deflaters run: zlib's and igzip's streams count their input
// and output in 32 bits and name their fields alike, so the input goes to
// them in pieces they can count and the output buffer doubles whenever they
// fill it; each library's own step says when all its data is out.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vortelia {

// The most bytes handed to a library in one call, well inside its counters.
inline constexpr std::size_t MaxDeflateCall = std::size_t{1} << 30;

// Feeds `size` bytes at `data` to `stream` and gives it room in `out` from
// `at` on, calling `step(moreInput)` (whether input beyond the piece handed
// over is still to come) until it returns true; returns where the data ends.
template <class Stream, class Step>
std::size_t FeedAndGrow(Stream &stream, const std::uint8_t *data, std::size_t size,
                        std::vector<std::uint8_t> &out, std::size_t at, Step step) {
  stream.next_in = const_cast<std::uint8_t *>(data);
  stream.avail_in = 0;
  std::size_t left = size, end = at;
  for (;;) {
    if (stream.avail_in == 0) {
      const std::size_t piece = std::min(left, MaxDeflateCall);
      stream.avail_in = static_cast<decltype(stream.avail_in)>(piece);
      left -= piece;
    }
    if (end == out.size()) out.resize(2 * out.size());
    stream.next_out = out.data() + end;
    stream.avail_out = static_cast<decltype(stream.avail_out)>(std::min(out.size() - end, MaxDeflateCall));
    const bool done = step(left > 0);
    end = static_cast<std::size_t>(stream.next_out - out.data());
    if (done) return end;
  }
}

} // namespace vortelia

#pragma once
// Raw deflate data of one band of a PNG's image data. The data of a band that
// is not the last ends on a byte boundary with a sync flush and no final
// block, so that the next band's data, compressed on its own, can follow it;
// the last band's data ends the stream. No band refers back to the band before.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vortelia {

class Deflater {
public:
  virtual ~Deflater() = default;
  // Compresses `size` bytes into `out` from `at` on, growing `out` when it is
  // short (never shrinking it); returns where the data ends.
  virtual std::size_t Deflate(const std::uint8_t *data, std::size_t size, bool last,
                              std::vector<std::uint8_t> &out, std::size_t at) = 0;
};

// zlib's deflate at `level` 0 (stored) to 9.
std::unique_ptr<Deflater> MakeZlibDeflater(std::int32_t level);
// ISA-L's igzip at `level` 1 to 3: several times faster than zlib's level 1.
std::unique_ptr<Deflater> MakeIsalDeflater(std::int32_t level);

} // namespace vortelia

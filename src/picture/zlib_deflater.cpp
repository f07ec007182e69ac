/*
 * Compresses blocks into raw deflate data with one zlib stream, set up once and reset for each
 * block, so no block refers back to an earlier one. A block that is not the last ends on a byte
 * boundary, so the outputs can be joined in order.
 */
#include <zlib.h>

#include <algorithm>
#include <new>

#include "core/errors.h"
#include "picture/deflate_feed.h"
#include "picture/deflater.h"

namespace vortelia {

namespace {

class ZlibDeflater final : public Deflater {
public:
  explicit ZlibDeflater(std::int32_t level) {
    // Negative window bits give a 32 KiB window with no zlib header or checksum; the caller adds
    // any wrapper.
    if (deflateInit2(&stream_, static_cast<int>(level), Z_DEFLATED, -15, 8,
                     level == 0 ? Z_DEFAULT_STRATEGY : Z_FILTERED) != Z_OK)
      throw std::bad_alloc();
  }
  ~ZlibDeflater() override { deflateEnd(&stream_); }
  ZlibDeflater(const ZlibDeflater &) = delete;
  ZlibDeflater &operator=(const ZlibDeflater &) = delete;

  std::size_t Deflate(const std::uint8_t *data, std::size_t size, bool last, std::vector<std::uint8_t> &out,
                      std::size_t at) override {
    if (deflateReset(&stream_) != Z_OK) throw Exception("zlib: cannot reset the compressor");
    // The bound leaves out the sync flush's empty block.
    out.resize(std::max(out.size(), at + deflateBound(&stream_, size) + 64));
    return FeedAndGrow(stream_, data, size, out, at, [&](bool moreInput) {
      // The closing flush waits until no input is left to feed, since Z_FINISH allows no further
      // input.
      const int flush = moreInput ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
      const int result = deflate(&stream_, flush);
      if (result == Z_STREAM_END) return true;
      // Z_BUF_ERROR is not fatal: zlib made no progress for want of input or output space.
      if (result != Z_OK && result != Z_BUF_ERROR) throw Exception("zlib: cannot compress");
      // A sync flush is complete when it leaves room in the output.
      return flush == Z_SYNC_FLUSH && stream_.avail_in == 0 && stream_.avail_out > 0;
    });
  }

private:
  z_stream stream_{};
};

} // namespace

std::unique_ptr<Deflater> MakeZlibDeflater(std::int32_t level) {
  return std::make_unique<ZlibDeflater>(level);
}

} // namespace vortelia

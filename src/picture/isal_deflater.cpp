#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <stdexcept>

#include "core/errors.h"
#include "picture/deflate_feed.h"
#include "picture/deflater.h"

namespace vortelia {

namespace {

// The working memory igzip asks for at each level above 0.
std::uint32_t LevelBufferSize(std::int32_t level) {
  switch (level) {
  case 1: return ISAL_DEF_LVL1_DEFAULT;
  case 2: return ISAL_DEF_LVL2_DEFAULT;
  case 3: return ISAL_DEF_LVL3_DEFAULT;
  default: throw std::invalid_argument("igzip's compression level out of 1..3");
  }
}

class IsalDeflater final : public Deflater {
public:
  explicit IsalDeflater(std::int32_t level) : level_(level), levelBuffer_(LevelBufferSize(level)) {}

  std::size_t Deflate(const std::uint8_t *data, std::size_t size, bool last, std::vector<std::uint8_t> &out,
                      std::size_t at) override {
    isal_deflate_init(&stream_);
    stream_.level = static_cast<std::uint32_t>(level_);
    stream_.level_buf = levelBuffer_.data();
    stream_.level_buf_size = static_cast<std::uint32_t>(levelBuffer_.size());
    stream_.gzip_flag = IGZIP_DEFLATE;
    // Pictures shrink to a few hundredths: a buffer too short for noise grows,
    // and stays grown for the next band.
    out.resize(std::max(out.size(), at + size / 2 + 1024));
    return FeedAndGrow(stream_, data, size, out, at, [&](bool moreInput) {
      stream_.flush = moreInput || last ? NO_FLUSH : SYNC_FLUSH;
      stream_.end_of_stream = !moreInput && last;
      if (isal_deflate(&stream_) != COMP_OK) throw Exception("igzip: cannot compress");
      // All input is out once the stream has ended, or a sync flush leaves room in the output.
      return !moreInput && stream_.avail_in == 0 &&
             (last ? stream_.internal_state.state == ZSTATE_END : stream_.avail_out > 0);
    });
  }

private:
  std::int32_t level_;
  std::vector<std::uint8_t> levelBuffer_;
  isal_zstream stream_{};
};

} // namespace

std::unique_ptr<Deflater> MakeIsalDeflater(std::int32_t level) {
  return std::make_unique<IsalDeflater>(level);
}

} // namespace vortelia

#include "picture/png_stream.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "picture/deflater.h"
#include "picture/png_filters.h"

namespace vortelia {

namespace {

constexpr std::size_t BandBytes = std::size_t{1} << 20;
// IDAT chunks of at most this many bytes (PNG allows up to 2^31 - 1).
constexpr std::size_t MaxChunk = std::size_t{1} << 30;

void PutBig32(std::uint8_t *at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 24);
  at[1] = static_cast<std::uint8_t>(value >> 16);
  at[2] = static_cast<std::uint8_t>(value >> 8);
  at[3] = static_cast<std::uint8_t>(value);
}

void WriteOrThrow(const ByteWriter &out, const std::uint8_t *data, std::size_t size) {
  if (size == 0) return;
  errno = 0;
  if (!out(data, size)) throw FileWriteError("picture", "cannot write", errno != 0 ? errno : EIO);
}

// One chunk: length, type, data and the CRC of type and data.
void WriteChunk(const ByteWriter &out, const char *type, const std::uint8_t *data, std::size_t size) {
  std::uint8_t head[8];
  PutBig32(head, static_cast<std::uint32_t>(size));
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32(0L, head + 4, 4);
  if (size > 0) crc = crc32_z(crc, data, size);
  std::uint8_t tail[4];
  PutBig32(tail, static_cast<std::uint32_t>(crc));
  WriteOrThrow(out, head, sizeof head);
  WriteOrThrow(out, data, size);
  WriteOrThrow(out, tail, sizeof tail);
}

// The two bytes in front of the deflate data (window 32 KiB, the level's class).
void ZlibHeader(std::int32_t level, std::uint8_t header[2]) {
  const int levelClass = level <= 1 ? 0 : level <= 5 ? 1 : level == 6 ? 2 : 3;
  header[0] = 0x78;
  const int flags = levelClass << 6;
  header[1] = static_cast<std::uint8_t>(flags + (31 - (0x78 * 256 + flags) % 31));
}

enum class BandState { Free, Filling, Queued, Compressing, Done };

struct Band {
  // The row above the band (zeros above the first row), then the band's rows;
  // blue, green, red as they are filled.
  std::vector<std::uint8_t> Pixels;
  std::int32_t Rows = 0;
  std::int64_t Index = 0;
  bool Last = false;
  BandState State = BandState::Free;
  // The band's deflate data (the first band's after the zlib header) and room
  // for the check value after the last band's; kept at its size between bands.
  std::vector<std::uint8_t> Deflated;
  std::size_t DeflatedSize = 0;
  uLong Adler = 1;
  std::size_t FilteredSize = 0;
  std::exception_ptr Error;
};

// Each level's compressor. igzip's levels 1 and 2 give files about as small as
// zlib's level 1 in an eighth of its time; its level 3 takes nine times longer
// than its level 2 for a larger file of the default view, and zlib's levels
// from 3 on are smaller. Both of igzip's levels filter with Sub: with the
// adaptive filters its level 2 wrote a larger 1920x1080 default view than
// its level 1.
std::unique_ptr<Deflater> DeflaterOfLevel(std::int32_t level) {
  return level == 1 || level == 2 ? MakeIsalDeflater(level) : MakeZlibDeflater(level);
}

// What one compressing thread (or the caller's, without threads) keeps between bands.
class Compressor {
public:
  Compressor(std::int32_t width, std::int32_t level)
      : rowBytes_(3 * static_cast<std::size_t>(width)), level_(level), adaptive_(rowBytes_),
        deflater_(DeflaterOfLevel(level)) {}

  void Compress(Band &band) {
    const std::size_t filteredRow = rowBytes_ + 1;
    filtered_.resize(filteredRow * static_cast<std::size_t>(band.Rows));
    // Level 0: filter None; levels 1 and 2: filter Sub; above: the filter of
    // each row that suits it best, which needs the row above (the first in Pixels).
    for (std::int32_t r = 0; r < band.Rows; ++r) {
      const std::uint8_t *row = band.Pixels.data() + rowBytes_ * static_cast<std::size_t>(r + 1);
      std::uint8_t *out = filtered_.data() + filteredRow * static_cast<std::size_t>(r);
      if (level_ == 0)
        FilterNone(row, rowBytes_, out);
      else if (level_ <= 2)
        FilterSub(row, rowBytes_, out);
      else
        adaptive_.Filter(row, row - rowBytes_, out);
    }
    band.FilteredSize = filtered_.size();
    band.Adler = isal_adler32(1, filtered_.data(), filtered_.size());

    std::size_t at = 0;
    if (band.Index == 0) {
      if (band.Deflated.size() < 2) band.Deflated.resize(2);
      ZlibHeader(level_, band.Deflated.data());
      at = 2;
    }
    band.DeflatedSize = deflater_->Deflate(filtered_.data(), filtered_.size(), band.Last, band.Deflated, at);
    if (band.Last && band.Deflated.size() < band.DeflatedSize + 4)
      band.Deflated.resize(band.DeflatedSize + 4);
  }

private:
  std::size_t rowBytes_;
  std::int32_t level_;
  AdaptiveFilter adaptive_;
  std::unique_ptr<Deflater> deflater_;
  std::vector<std::uint8_t> filtered_;
};

} // namespace

struct PngStream::State {
  std::int32_t Width, Height, Level;
  std::size_t RowBytes;
  std::int32_t BandRows;
  ByteWriter Out;

  std::vector<Band> Bands;
  Band *Filling = nullptr;
  std::int64_t NextBand = 0;  // the index of the next band to fill
  std::int64_t NextWrite = 0; // the index of the next band to write
  std::int32_t RowsDone = 0;
  std::vector<std::uint8_t> LastRow; // the last row of the band filled before
  uLong Adler = 1;
  bool Finished = false;

  std::unique_ptr<Compressor> Inline; // without threads
  std::mutex Mutex;
  std::condition_variable WorkReady, BandDone;
  std::deque<Band *> Queue;
  bool Stopping = false;
  std::vector<std::thread> Threads;

  Band &SlotOf(std::int64_t index) { return Bands[static_cast<std::size_t>(index % std::ssize(Bands))]; }

  void Work() {
    std::unique_ptr<Compressor> compressor;
    std::unique_lock lock(Mutex);
    for (;;) {
      WorkReady.wait(lock, [&] { return Stopping || !Queue.empty(); });
      if (Stopping) return;
      Band *band = Queue.front();
      Queue.pop_front();
      band->State = BandState::Compressing;
      lock.unlock();
      try {
        if (!compressor) compressor = std::make_unique<Compressor>(Width, Level);
        compressor->Compress(*band);
      } catch (...) {
        band->Error = std::current_exception();
      }
      lock.lock();
      band->State = BandState::Done;
      BandDone.notify_all();
    }
  }

  // Writes the band NextWrite once it is compressed; waits for it when `wait`.
  bool WriteNext(bool wait) {
    Band &band = SlotOf(NextWrite);
    {
      std::unique_lock lock(Mutex);
      if (band.Index != NextWrite || band.State == BandState::Free || band.State == BandState::Filling)
        return false;
      if (!wait && band.State != BandState::Done) return false;
      BandDone.wait(lock, [&] { return band.State == BandState::Done; });
    }
    if (band.Error) std::rethrow_exception(band.Error);
    Adler = adler32_combine(Adler, band.Adler, static_cast<z_off_t>(band.FilteredSize));
    std::size_t size = band.DeflatedSize;
    if (band.Last) {
      // The check value of the whole stream closes the last band's data.
      PutBig32(band.Deflated.data() + size, static_cast<std::uint32_t>(Adler));
      size += 4;
    }
    WriteIdat(band.Deflated.data(), size);
    {
      std::lock_guard lock(Mutex);
      band.State = BandState::Free;
    }
    ++NextWrite;
    return true;
  }

  void WriteIdat(const std::uint8_t *data, std::size_t size) {
    do {
      const std::size_t piece = std::min(size, MaxChunk);
      WriteChunk(Out, "IDAT", data, piece);
      data += piece;
      size -= piece;
    } while (size > 0);
  }

  void Submit(Band &band) {
    if (Threads.empty()) {
      band.State = BandState::Compressing;
      try {
        Inline->Compress(band);
      } catch (...) {
        band.Error = std::current_exception();
      }
      band.State = BandState::Done;
    } else {
      {
        std::lock_guard lock(Mutex);
        band.State = BandState::Queued;
        Queue.push_back(&band);
      }
      WorkReady.notify_one();
    }
    // Whatever is ready goes to the file now, in order.
    while (WriteNext(false)) {
    }
  }
};

PngStream::PngStream(std::int32_t width, std::int32_t height, const ViewTexts &texts, const ByteWriter &out,
                     const PngStreamOptions &options)
    : state_(std::make_unique<State>()) {
  if (width < 1 || height < 1) throw std::invalid_argument("a PNG needs at least one row and one column");
  if (options.Level < 0 || options.Level > 9) throw std::invalid_argument("compression level out of 0..9");
  State &s = *state_;
  s.Width = width;
  s.Height = height;
  s.Level = options.Level;
  s.RowBytes = 3 * static_cast<std::size_t>(width);
  s.Out = out;
  s.BandRows = options.BandRows > 0
                   ? options.BandRows
                   : static_cast<std::int32_t>(std::max<std::size_t>(1, BandBytes / s.RowBytes));
  s.BandRows = std::min(s.BandRows, height);
  const std::int32_t threads = std::max(options.Threads, 0);
  const std::int32_t bands = options.Bands > 0 ? options.Bands : threads == 0 ? 1 : 2 * threads + 2;
  s.Bands.resize(static_cast<std::size_t>(std::max(bands, 1)));
  for (Band &band : s.Bands)
    band.Pixels.resize(s.RowBytes * static_cast<std::size_t>(s.BandRows + 1));
  s.LastRow.assign(s.RowBytes, 0);

  static constexpr std::uint8_t Signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  WriteOrThrow(s.Out, Signature, sizeof Signature);
  std::uint8_t header[13];
  PutBig32(header, static_cast<std::uint32_t>(width));
  PutBig32(header + 4, static_cast<std::uint32_t>(height));
  header[8] = 8;  // bits per sample
  header[9] = 2;  // red, green, blue
  header[10] = 0; // deflate
  header[11] = 0; // adaptive filtering
  header[12] = 0; // not interlaced
  WriteChunk(s.Out, "IHDR", header, sizeof header);
  for (const auto &[key, value] : texts) {
    std::string chunk = Latin1OfUtf8(key);
    chunk += '\0';
    chunk += Latin1OfUtf8(value);
    WriteChunk(s.Out, "tEXt", reinterpret_cast<const std::uint8_t *>(chunk.data()), chunk.size());
  }

  if (threads == 0) {
    s.Inline = std::make_unique<Compressor>(width, s.Level);
  } else {
    for (std::int32_t i = 0; i < threads; ++i)
      s.Threads.emplace_back([&s] { s.Work(); });
  }
}

PngStream::~PngStream() {
  State &s = *state_;
  {
    std::lock_guard lock(s.Mutex);
    s.Stopping = true;
  }
  s.WorkReady.notify_all();
  for (std::thread &thread : s.Threads)
    thread.join();
}

std::uint8_t *PngStream::Row() {
  State &s = *state_;
  if (s.RowsDone >= s.Height) throw std::logic_error("PngStream: more rows than the picture has");
  if (s.Filling == nullptr) {
    // The slot of this band held the band that many bands before: written first.
    while (s.NextWrite + std::ssize(s.Bands) <= s.NextBand)
      s.WriteNext(true);
    Band &band = s.SlotOf(s.NextBand);
    band.Index = s.NextBand;
    band.Rows = 0;
    band.Last = false;
    band.Error = nullptr;
    band.State = BandState::Filling;
    std::memcpy(band.Pixels.data(), s.LastRow.data(), s.RowBytes);
    s.Filling = &band;
  }
  return s.Filling->Pixels.data() + s.RowBytes * static_cast<std::size_t>(s.Filling->Rows + 1);
}

void PngStream::RowDone() {
  State &s = *state_;
  if (s.Filling == nullptr) throw std::logic_error("PngStream: RowDone without Row");
  Band &band = *s.Filling;
  ++band.Rows;
  ++s.RowsDone;
  if (band.Rows < s.BandRows && s.RowsDone < s.Height) return;
  band.Last = s.RowsDone == s.Height;
  std::memcpy(s.LastRow.data(), band.Pixels.data() + s.RowBytes * static_cast<std::size_t>(band.Rows),
              s.RowBytes);
  s.Filling = nullptr;
  ++s.NextBand;
  s.Submit(band);
}

void PngStream::Finish() {
  State &s = *state_;
  if (s.RowsDone != s.Height) throw std::logic_error("PngStream: Finish before the last row");
  if (s.Finished) return;
  while (s.NextWrite < s.NextBand)
    s.WriteNext(true);
  WriteChunk(s.Out, "IEND", nullptr, 0);
  s.Finished = true;
}

std::int32_t PngStream::BandRows() const { return state_->BandRows; }

std::int32_t PngStream::RowsHeld() const {
  return static_cast<std::int32_t>(std::ssize(state_->Bands)) * (state_->BandRows + 1) + 1;
}

} // namespace vortelia

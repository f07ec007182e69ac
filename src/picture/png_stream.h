#pragma once
// A PNG written row by row in memory independent of the picture's height.
//
// Rows are gathered into bands of a few rows. Each band is filtered and
// compressed (with ISA-L's igzip at levels 1 and 2, zlib at the others) as a
// deflate stream of its own that ends on a byte boundary (a sync flush), so
// that the bands joined in order make one zlib stream, as parallel gzip tools
// do; the check value of the whole stream is combined from the bands' values.
// Bands are compressed on threads of their own while the caller fills the
// next ones, and written as IDAT chunks in row order on the caller's thread.
// At most `Bands` bands are held at once: the caller waits when the oldest one
// is not written yet.
//
// The chunks before and after the image data (signature, IHDR, the tEXt
// chunks in the order given, IEND) are the bytes libpng writes for the same
// picture and texts; only the compressed data differs, never the pixels.

#include <cstdint>
#include <memory>

#include "picture/atomic_file.h"
#include "picture/view_png.h"

namespace vortelia {

struct PngStreamOptions {
  std::int32_t Level = 1;    // compression level, 0 (stored), 1 (fastest) to 9 (smallest)
  std::int32_t Threads = 0;  // compressing threads; 0 compresses on the caller's thread
  std::int32_t BandRows = 0; // rows in a band; 0: about a mebibyte of pixels
  std::int32_t Bands = 0;    // bands held at most; 0: two per thread and two more
};

class PngStream {
public:
  // Writes the signature, IHDR and the texts through `out` (which throws on a
  // failed write, as WriteFileAtomically's writer does; a writer that returns
  // false gets a FileWriteError of EIO); a text that Latin-1 cannot hold is an
  // Exception (see Latin1OfUtf8). Width and height must be at least 1.
  PngStream(std::int32_t width, std::int32_t height, const ViewTexts &texts, const ByteWriter &out,
            const PngStreamOptions &options = {});
  // Without Finish: stops the threads and drops the bands in flight.
  ~PngStream();
  PngStream(const PngStream &) = delete;
  PngStream &operator=(const PngStream &) = delete;

  // The 3 x width bytes (blue, green, red) of the next row, to be filled
  // before RowDone. Waits while every band is held.
  std::uint8_t *Row();
  // The row from Row() is complete.
  void RowDone();
  // After the last row: writes the rest of the image data and IEND.
  void Finish();

  std::int32_t BandRows() const;
  // The rows of pixels this stream holds at most: its bands and the row above them.
  std::int32_t RowsHeld() const;

private:
  struct State;
  std::unique_ptr<State> state_;
};

} // namespace vortelia

#pragma once
// A 24-bit picture (rows of blue, green, red) written as binary PPM row by row.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/errors.h"

namespace vortelia::render {

// A writer that said it failed (standard output closed or full).
class WriteError : public Exception {
public:
  using Exception::Exception;
};

// A binary PPM written row by row through `out` (false: the write failed, errno
// says why), gathered into pieces of about a mebibyte. Nothing is written
// before the first row is done.
class PpmStream {
public:
  using Writer = std::function<bool(const std::uint8_t *data, std::size_t size)>;
  PpmStream(std::int32_t width, std::int32_t height, Writer out);

  // The 3 x width bytes (blue, green, red) of the next row, to be filled before RowDone.
  std::uint8_t *Row() { return row_.data(); }
  void RowDone();
  // After the last row: writes what is left.
  void Finish();

private:
  void Header();
  void Flush();

  std::int32_t width_, height_;
  Writer out_;
  bool headerWritten_ = false;
  std::vector<std::uint8_t> row_, pending_;
};

} // namespace vortelia::render

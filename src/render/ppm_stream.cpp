/*
 * Turns rows of blue, green, red into binary PPM and passes them on in large pieces. The caller
 * fills Row(), calls RowDone() for each row and Finish() once at the end; either call writes the
 * header if it is still due.
 */
#include "render/ppm_stream.h"

#include <algorithm>
#include <string>
#include <utility>

namespace vortelia::render {

PpmStream::PpmStream(std::int32_t width, std::int32_t height, Writer out)
    : width_(width), height_(height), out_(std::move(out)), row_(3 * static_cast<std::size_t>(width)) {
  // RowDone flushes at a mebibyte, so less than that plus one row is ever held and the buffer need
  // not grow.
  pending_.reserve(std::max<std::size_t>(std::size_t{1} << 20, row_.size()) + row_.size());
}

void PpmStream::Header() {
  if (headerWritten_) return;
  headerWritten_ = true;
  const std::string header = "P6\n" + std::to_string(width_) + ' ' + std::to_string(height_) + "\n255\n";
  pending_.insert(pending_.end(), header.begin(), header.end());
}

void PpmStream::Flush() {
  if (!pending_.empty() && !out_(pending_.data(), pending_.size()))
    throw WriteError("could not write the picture");
  pending_.clear();
}

void PpmStream::RowDone() {
  Header();
  // Blue, green, red to red, green, blue, written in place: this runs for every pixel.
  const std::size_t at = pending_.size();
  pending_.resize(at + row_.size());
  std::uint8_t *out = pending_.data() + at;
  for (std::size_t i = 0; i + 2 < row_.size(); i += 3) {
    out[i] = row_[i + 2];
    out[i + 1] = row_[i + 1];
    out[i + 2] = row_[i];
  }
  if (pending_.size() >= (std::size_t{1} << 20)) Flush();
}

void PpmStream::Finish() {
  // Without any row the header is still due here.
  Header();
  Flush();
}

} // namespace vortelia::render

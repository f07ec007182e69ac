/*
 * Encodes rows of blue, green, red bytes, either a whole picture as PNG through libpng or a stream
 * of rows as binary PPM. PpmStream converts one row at a time into a pending buffer and passes
 * that on in blocks of about 1 MiB. Finish has to come last, as it sends what is still pending.
 */
#include "render/image_writer.h"

#include <png.h>

#include <algorithm>
#include <utility>

namespace vortelia::render {

void WritePng(const BgrPicture &picture, const std::string &path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.Width);
  image.height = static_cast<png_uint_32>(picture.Height);
  image.format = PNG_FORMAT_BGR;
  const auto stride = static_cast<png_int_32>(3 * picture.Width);
  if (!png_image_write_to_file(&image, path.c_str(), 0, picture.Bytes.data(), stride, nullptr)) {
    const std::string reason = image.message;
    png_image_free(&image);
    throw WriteError("could not write " + path + ": " + reason);
  }
}

PpmStream::PpmStream(std::int32_t width, std::int32_t height, Writer out)
    : width_(width), height_(height), out_(std::move(out)), row_(3 * static_cast<std::size_t>(width)) {
  // Less than 1 MiB is pending before a row is added, so this room holds the threshold plus one
  // row without reallocating.
  pending_.reserve(std::max<std::size_t>(std::size_t{1} << 20, row_.size()) + row_.size());
}

void PpmStream::Header() {
  // Finish calls this too, so a picture without rows still gets its header, and one with rows gets
  // it once.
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
  Header();
  Flush();
}

} // namespace vortelia::render

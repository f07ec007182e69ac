#pragma once
// The tEXt chunks of a PNG file's bytes, read without a PNG library, so that a
// test sees exactly what the file holds.

#include <cstddef>
#include <string>

namespace vortelia::testing {

// "key=value" a line, in the file's order, values as stored (Latin-1).
inline std::string TextChunks(const std::string &png) {
  std::string texts;
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const std::size_t length = (std::size_t{static_cast<unsigned char>(png[at])} << 24) |
                               (std::size_t{static_cast<unsigned char>(png[at + 1])} << 16) |
                               (std::size_t{static_cast<unsigned char>(png[at + 2])} << 8) |
                               static_cast<unsigned char>(png[at + 3]);
    if (png.compare(at + 4, 4, "tEXt") == 0) {
      std::string chunk = png.substr(at + 8, length);
      chunk[chunk.find('\0')] = '=';
      texts += chunk + "\n";
    }
    at += 12 + length;
  }
  return texts;
}

} // namespace vortelia::testing

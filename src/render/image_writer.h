#pragma once
// Writes a 24-bit picture (rows of blue, green, red) as PNG or binary PPM.

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vortelia::render {

struct BgrPicture {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint8_t> Bytes; // Height rows of 3 x Width bytes

  std::uint8_t *Row(std::int32_t row) {
    return Bytes.data() + static_cast<std::size_t>(row) * 3 * static_cast<std::size_t>(Width);
  }
  const std::uint8_t *Row(std::int32_t row) const {
    return Bytes.data() + static_cast<std::size_t>(row) * 3 * static_cast<std::size_t>(Width);
  }
};

class WriteError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

void WritePpm(const BgrPicture &picture, std::ostream &out);
void WritePng(const BgrPicture &picture, const std::string &path);
// By the path's ending: ".png" or ".ppm"; "-" writes PPM to standard output.
void WritePicture(const BgrPicture &picture, const std::string &path);

} // namespace vortelia::render

#include "render/image_writer.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

namespace vortelia::render {

void WritePpm(const BgrPicture &picture, std::ostream &out) {
  out << "P6\n" << picture.Width << ' ' << picture.Height << "\n255\n";
  std::vector<char> rgb(static_cast<std::size_t>(picture.Width) * 3);
  for (std::int32_t row = 0; row < picture.Height; ++row) {
    const std::uint8_t *bgr = picture.Row(row);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
      rgb[i] = static_cast<char>(bgr[i + 2]);
      rgb[i + 1] = static_cast<char>(bgr[i + 1]);
      rgb[i + 2] = static_cast<char>(bgr[i]);
    }
    out.write(rgb.data(), static_cast<std::streamsize>(rgb.size()));
  }
  out.flush();
  if (!out) throw WriteError("could not write the picture");
}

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

void WritePicture(const BgrPicture &picture, const std::string &path) {
  if (path == "-") {
    WritePpm(picture, std::cout);
    return;
  }
  if (path.ends_with(".png") || path.ends_with(".PNG")) {
    WritePng(picture, path);
  } else if (path.ends_with(".ppm") || path.ends_with(".PPM")) {
    std::ofstream file(path, std::ios::binary);
    if (!file) throw WriteError("could not open " + path + " for writing");
    WritePpm(picture, file);
  } else {
    throw WriteError("unknown picture format of " + path + ": use .png, .ppm or -");
  }
}

} // namespace vortelia::render

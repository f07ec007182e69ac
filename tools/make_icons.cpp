// vortelia-make-icons: renders the application icon, a spiral in the seahorse
// valley of the Mandelbrot set in fire colours (black, red, orange, yellow),
// at every hicolor size, with the engine's own EscapeCount.
//
// The committed icons under data/icons/hicolor were made, from the top of the
// source tree, with:
//
//   bash scripts/make-icons.sh
//
// which runs exactly:
//
//   cmake -S . -B build-icons -DVORTELIA_BUILD_WINDOW=OFF -DVORTELIA_BUILD_TESTS=OFF
//   -DVORTELIA_BUILD_BENCHMARKS=OFF cmake --build build-icons --target vortelia-make-icons --parallel 2
//   build-icons/tools/vortelia-make-icons data/icons/hicolor
//
// The pictures depend only on this file and on EscapeCount; the files are
// written by PngStream at level 9, as the renderer writes its pictures, without texts.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/escape_count.h"
#include "picture/atomic_file.h"
#include "picture/png_stream.h"

namespace {

constexpr const char *AppId = "org.vortelia.Vortelia";
constexpr std::array<std::int32_t, 8> Sizes{16, 22, 24, 32, 48, 64, 128, 256};

// The square detail: its centre and side in the complex plane. Row 0 is the
// smallest Im c, as in the window's pictures.
constexpr double CentreRe = -0.7451614;
constexpr double CentreIm = 0.112548;
constexpr double Side = 0.0014;
constexpr float Limit = 1500.0f;

// Counts up to Floor (the plain background around the spiral) are black; the
// shade rises linearly to full yellow at Floor + Span.
constexpr double Floor = 50;
constexpr double Span = 300;

// Rows of blue, green, red.
struct Icon {
  std::int32_t Side = 0;
  std::vector<std::uint8_t> Bytes;

  std::uint8_t *Row(std::int32_t row) { return Bytes.data() + static_cast<std::size_t>(row) * 3 * Side; }
};

struct Rgb {
  double R, G, B; // linear light, 0..1
};

double ToLinear(double srgb) {
  return srgb <= 0.04045 ? srgb / 12.92 : std::pow((srgb + 0.055) / 1.055, 2.4);
}

std::uint8_t ToSrgbByte(double linear) {
  const double c = std::clamp(linear, 0.0, 1.0);
  const double srgb = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(srgb * 255.0));
}

// Fire: black, deep red, red, orange, yellow, light yellow (sRGB stops).
struct Stop {
  double At;
  double R, G, B;
};
constexpr std::array<Stop, 6> Fire{{{0.00, 0, 0, 0},
                                    {0.12, 110, 0, 0},
                                    {0.30, 220, 30, 0},
                                    {0.50, 255, 130, 0},
                                    {0.75, 255, 215, 30},
                                    {1.00, 255, 240, 90}}};

Rgb FireColour(double shade) {
  const double t = std::clamp(shade, 0.0, 1.0);
  std::size_t i = 1;
  while (i + 1 < Fire.size() && t > Fire[i].At)
    ++i;
  const Stop &a = Fire[i - 1];
  const Stop &b = Fire[i];
  const double f = (t - a.At) / (b.At - a.At);
  auto mix = [f](double x, double y) { return ToLinear((x + (y - x) * f) / 255.0); };
  return {mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B)};
}

// The shade of one point: -1 inside the set (no escape within the limit),
// otherwise 0..1 by the count.
double PointShade(double re, double im) {
  const std::int32_t n = vortelia::EscapeCount(static_cast<float>(re), static_cast<float>(im), Limit);
  if (static_cast<float>(n) > Limit) return -1;
  return std::clamp((n - Floor) / Span, 0.0, 1.0);
}

// Supersampled: the shades of the escaping samples are averaged before they
// are coloured, which keeps the colours saturated at small sizes; the pixel
// is then darkened by the share of its samples that lie in the set.
Icon RenderIcon(std::int32_t size) {
  const std::int32_t samples = std::clamp(1024 / size, 4, 16); // per side of a pixel
  const double step = Side / (static_cast<double>(size) * samples);
  const double left = CentreRe - Side / 2;
  const double top = CentreIm - Side / 2;
  Icon picture;
  picture.Side = size;
  picture.Bytes.assign(static_cast<std::size_t>(size) * size * 3, 0);
  for (std::int32_t row = 0; row < size; ++row) {
    std::uint8_t *bgr = picture.Row(row);
    for (std::int32_t column = 0; column < size; ++column) {
      double shades = 0;
      std::int32_t outside = 0;
      for (std::int32_t sy = 0; sy < samples; ++sy) {
        for (std::int32_t sx = 0; sx < samples; ++sx) {
          const double re = left + ((column * samples + sx) + 0.5) * step;
          const double im = top + ((row * samples + sy) + 0.5) * step;
          const double shade = PointShade(re, im);
          if (shade >= 0) {
            shades += shade;
            ++outside;
          }
        }
      }
      const double cover = outside / (static_cast<double>(samples) * samples);
      const Rgb c = outside > 0 ? FireColour(shades / outside) : Rgb{0, 0, 0};
      bgr[3 * column] = ToSrgbByte(c.B * cover);
      bgr[3 * column + 1] = ToSrgbByte(c.G * cover);
      bgr[3 * column + 2] = ToSrgbByte(c.R * cover);
    }
  }
  return picture;
}

void WriteIcon(Icon icon, const std::string &path) {
  vortelia::WriteFileAtomically(path, [&](const vortelia::ByteWriter &write) {
    vortelia::PngStreamOptions options;
    options.Level = 9;
    vortelia::PngStream stream(icon.Side, icon.Side, {}, write, options);
    for (std::int32_t row = 0; row < icon.Side; ++row) {
      std::copy_n(icon.Row(row), 3 * static_cast<std::size_t>(icon.Side), stream.Row());
      stream.RowDone();
    }
    stream.Finish();
  });
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::cerr << "Usage: vortelia-make-icons DIR\n"
                 "Writes DIR/<N>x<N>/apps/"
              << AppId << ".png for N = 16, 22, 24, 32, 48, 64, 128 and 256.\n";
    return 2;
  }
  try {
    for (const std::int32_t size : Sizes) {
      const std::string name = std::to_string(size) + "x" + std::to_string(size);
      const std::filesystem::path dir = std::filesystem::path(argv[1]) / name / "apps";
      std::filesystem::create_directories(dir);
      const std::filesystem::path file = dir / (std::string(AppId) + ".png");
      WriteIcon(RenderIcon(size), file.string());
      std::cout << file.string() << '\n';
    }
  } catch (const std::exception &error) {
    std::cerr << "vortelia-make-icons: " << error.what() << '\n';
    return 1;
  }
  return 0;
}

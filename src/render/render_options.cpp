#include "render/render_options.h"

#include <charconv>
#include <cstdint>

#include "core/errors.h"
#include "engine/color_schemes.h"
#include "numbers/number_formats.h"

namespace vortelia::render {

namespace {

constexpr std::int32_t MaxSide = 65536;

std::int32_t ParseWhole(const std::string &text, const std::string &what) {
  std::int32_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size())
    throw UsageError(what + ": '" + text + "' is not a whole number");
  return value;
}

void ParseSize(const std::string &text, RenderOptions &options) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos) throw UsageError("--size: expected WxH, got '" + text + "'");
  options.Width = ParseWhole(text.substr(0, x), "--size");
  options.Height = ParseWhole(text.substr(x + 1), "--size");
  options.SizeGiven = true;
  if (options.Width < 0 || options.Height < 0 || options.Width > MaxSide || options.Height > MaxSide)
    throw UsageError("--size: each side must be from 0 to " + std::to_string(MaxSide));
}

// Lower case of ASCII letters and of the Swedish letters of the scheme names.
std::string Folded(const std::string &text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (c == 0xC3 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[++i]);
      out += static_cast<char>(c);
      // U+00C0..U+00DE (except U+00D7) are the capitals of U+00E0..U+00FE.
      out += static_cast<char>(next >= 0x80 && next <= 0x9E && next != 0x97 ? next + 0x20 : next);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::int32_t ParseScheme(const std::string &text) {
  const std::int32_t scheme = SchemeOfText(text);
  if (scheme >= 0) return scheme;
  std::string names;
  for (const SchemeEntry &entry : SchemeTable)
    names += " \"" + std::string(entry.Name) + "\"";
  throw UsageError("--scheme: '" + text + "' is neither " + SchemeRangeText() + " nor one of" + names);
}

std::uint64_t ParseNoiseState(const std::string &text) {
  std::uint64_t state = 0;
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  const char *first = text.data() + (hex ? 2 : 0);
  const char *last = text.data() + text.size();
  const auto result = std::from_chars(first, last, state, hex ? 16 : 10);
  if (first == last || *first == '-' || *first == '+' || result.ec != std::errc() || result.ptr != last)
    throw UsageError("--noise-state: '" + text + "' is no whole number from 0 to 2^64 - 1");
  return state;
}

} // namespace

std::int32_t SchemeOfText(const std::string &text) {
  for (std::int32_t i = 0; i < SchemeCount; ++i)
    if (Folded(text) == Folded(std::string(SchemeName(i))) ||
        text == std::to_string(i))
      return i;
  return -1;
}

namespace {

ZoomBand ParseZoom(const std::string &text) {
  ZoomBand band{};
  std::int32_t *corners[] = {&band.X1, &band.Y1, &band.X2, &band.Y2};
  std::size_t start = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t comma = text.find(',', start);
    const bool last = i == 3;
    if (last != (comma == std::string::npos))
      throw UsageError("--zoom: expected X1,Y1,X2,Y2, got '" + text + "'");
    *corners[i] = ParseWhole(text.substr(start, last ? std::string::npos : comma - start), "--zoom");
    start = comma + 1;
  }
  return band;
}

} // namespace

RenderOptions ParseRenderOptions(const std::vector<std::string> &arguments) {
  RenderOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> inlineValue;
    if (name.starts_with("--") && name.find('=') != std::string::npos) {
      inlineValue = name.substr(name.find('=') + 1);
      name = name.substr(0, name.find('='));
    }
    auto value = [&]() -> std::string {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= arguments.size()) throw UsageError(name + " needs a value");
      return arguments[++i];
    };
    if (name == "--xmin")
      options.XminText = value();
    else if (name == "--xmax")
      options.XmaxText = value();
    else if (name == "--ymin")
      options.YminText = value();
    else if (name == "--ymax")
      options.YmaxText = value();
    else if (name == "--size")
      ParseSize(value(), options);
    else if (name == "--limit")
      options.LimitText = value();
    else if (name == "--scheme")
      options.Scheme = ParseScheme(value());
    else if (name == "--view")
      options.ViewFile = value();
    else if (name == "--noise-state")
      options.NoiseState = ParseNoiseState(value());
    else if (name == "--zoom")
      options.Zooms.push_back(ParseZoom(value()));
    else if (name == "--repeat") {
      options.Repeat = ParseWhole(value(), "--repeat");
      if (options.Repeat < 1) throw UsageError("--repeat: must be 1 or more");
    } else if (name == "--engine") {
      const std::string engine = value();
      if (engine == "reference")
        options.Engine = RenderEngine::Reference;
      else if (engine == "fast")
        options.Engine = RenderEngine::Fast;
      else
        throw UsageError("--engine: expected reference or fast, got '" + engine + "'");
    } else if (name == "--kernel") {
      const std::string kernel = value();
      if (kernel != "portable" && kernel != "avx2" && kernel != "avx512")
        throw UsageError("--kernel: expected portable, avx2 or avx512, got '" + kernel + "'");
      options.Kernel = kernel;
    } else if (name == "--threads") {
      options.Threads = ParseWhole(value(), "--threads");
      if (options.Threads < 1 || options.Threads > 256) throw UsageError("--threads: must be from 1 to 256");
    } else if (name == "--png-level") {
      options.PngLevel = ParseWhole(value(), "--png-level");
      if (options.PngLevel < 0 || options.PngLevel > 9) throw UsageError("--png-level: must be from 0 to 9");
    } else if (name == "--print-bounds")
      options.PrintBounds = true;
    else if (name == "--stats")
      options.Stats = true;
    else if (name == "-o" || name == "--output")
      options.Output = value();
    else if (name == "-h" || name == "--help")
      options.Help = true;
    else if (name == "--version")
      options.Version = true;
    else
      throw UsageError("unknown option '" + arguments[i] + "'");
  }
  return options;
}

std::string UsageText() {
  return "Usage: vortelia-render [--view FILE.png] [--xmin T] [--xmax T] [--ymin T] [--ymax T]\n"
         "                       [--size WxH] [--limit N] [--scheme 0..4|NAME] [--noise-state S]\n"
         "                       [--zoom X1,Y1,X2,Y2]... [--repeat K] [--engine reference|fast]\n"
         "                       [--threads N] [--kernel K] [--png-level L] [--print-bounds] [--stats]\n"
         "                       [-o FILE.png|FILE.ppm|-]\n"
         "\n"
         "Renders one view of the Mandelbrot set exactly as the Vortelia window draws it.\n"
         "\n"
         "  --view FILE.png    start from the view of a picture saved by Vortelia or vortelia-render:\n"
         "                     its bounds, limit, scheme, size and noise state; other options override\n"
         "  --xmin, --xmax T   Re c of the left edge and of the right edge (default -2 and 1.25)\n"
         "  --ymin, --ymax T   Im c of the top edge and of the bottom edge (default -1.25 and 1.25)\n"
         "                     Written like the window's bound fields, with \".\" as the decimal separator.\n"
         "  --size WxH         picture size in pixels (default 380x239)\n"
         "  --limit N          iteration limit, a whole number from 1 to 32767 (default 512)\n"
         "  --scheme S         colour scheme: 0 Pastell, 1 R\u00f6d-svart, 2 Bl\u00e5-gr\u00f6n, 3 "
         "Bl\u00e5-r\u00f6d, 4 Weirdo\n"
         "                     (names in any case)\n"
         "  --noise-state S    the state of the noise of Bl\u00e5-r\u00f6d and Weirdo before the first "
         "render,\n"
         "                     a whole number below 2^64, decimal or 0x hexadecimal (default 1)\n"
         "  --zoom X1,Y1,X2,Y2 zoom as a rubber band from (X1,Y1) to (X2,Y2) would; may be repeated\n"
         "  --repeat K         render K times in this process and keep the last picture\n"
         "  --engine E         reference: the plain scalar loop; fast (default): vector kernels and\n"
         "                     threads. Both give the same picture, byte for byte\n"
         "  --threads N        threads computing counts with the fast engine (default: one per\n"
         "                     hardware thread), which also compress the PNG; colouring stays on one\n"
         "                     thread\n"
         "  --kernel K         the fast engine's kernel: portable, avx2 or avx512 (default: the\n"
         "                     fastest this processor runs); all give the same picture\n"
         "  --png-level L      PNG compression: 1 (default) the fastest, up to 9 the smallest files,\n"
         "                     0 stored uncompressed; the pixels are the same at every level\n"
         "  --print-bounds     print the bounds Xmin Xmax Ymin Ymax after the zooms\n"
         "  --stats            print the time, the iteration steps and steps per second, the time\n"
         "                     writing took beyond the render, and the peak resident memory\n"
         "  -o FILE            write the picture: FILE.png (with its view in text chunks), FILE.ppm,\n"
         "                     or - for PPM on standard output. Rows are written as they are done; a file\n"
         "                     appears under its name only when complete (an interrupt removes it)\n"
         "  -h, --help         show this help and exit\n"
         "  --version          show the version and exit\n"
         "\n"
         "Exit status: 0 on success, 1 when the view fails (a conversion error, a floating-point\n"
         "fault, a --view file that cannot be read) or the picture cannot be written, 2 on a usage error.\n";
}

} // namespace vortelia::render

#include "engine/color_schemes.h"

#include <iterator>

#include "engine/noise_source.h"

namespace vortelia {

namespace {

// Each channel is reduced mod 256 by itself (two's complement low byte).
constexpr ColorValue Rgb(std::int32_t r, std::int32_t g, std::int32_t b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

ColorValue Pastell(std::int32_t n, std::int32_t m) {
  if (n <= 5) return Rgb(5 * n, 5 * n, m - 20 * n);
  if (n <= 10) return Rgb(m - 25 * n, 10 * n, m - 15 * n);
  if (n <= 15) return Rgb(m - 3 * n, 5 * n, 5 * n);
  if (n <= 30) return Rgb(3 * n, m - 3 * n, 3 * n);
  if (n <= 40) return Rgb(7 * n, m - 2 * n, 2 * n);
  if (n <= 100) return Rgb(m - n, 2 * n, m - n);
  if (n <= 180) return Rgb(m, m - n, m - n);
  if (n <= 250) return Rgb(n, n - 100, m - n);
  if (n <= m) return Rgb(m, n, m - n);
  return 0;
}

// One integer, not assembled from bytes: 256 and more carries into green,
// and a negative value is a system-colour reference.
ColorValue RodSvart(std::int32_t n, std::int32_t m) {
  if (n <= 5) return m - 20 * n;
  if (n <= 10) return m - 15 * n;
  if (n <= 15) return 5 * n;
  if (n <= 30) return 3 * n;
  if (n <= 40) return 2 * n;
  // Up to 250 the limit is not consulted: with M from 40 to 249 a point of the
  // set (n = M + 1) gives -1. Only from 251 on is a count above M black.
  if (n <= 250) return m - n;
  if (n <= m) return m - n;
  return 0;
}

ColorValue BlaGron(std::int32_t n, std::int32_t m) {
  if (n > m) return 0;
  return Rgb(n, m / n, 7 * n);
}

ColorValue BlaRod(std::int32_t n, std::int32_t m) {
  if (n > m) return 0;
  const std::int32_t r = 5 * n;
  const std::int32_t g = NoiseBelow(n);
  return Rgb(r, g, m / n);
}

ColorValue Weirdo(std::int32_t n, std::int32_t m) {
  if (3 * n >= m) return Rgb(5 * n, 8 * n, m / n);
  const std::int32_t r = 5 * n;
  const std::int32_t g = 8 * NoiseBelow(n);
  return Rgb(r, g, 3 * m / n);
}

// The counts for which the noisy schemes draw (NoiseBelow(n) draws for every n >= 1).
bool BlaRodDraws(std::int32_t n, std::int32_t m) { return n <= m; }
bool WeirdoDraws(std::int32_t n, std::int32_t m) { return 3 * n < m; }

// Lower case of ASCII letters and of the Latin-1 letters of the scheme names (UTF-8).
std::string Folded(std::string_view text) {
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

// A new scheme is a row here (and SchemeCount one more): the window's list,
// --scheme, --help and the saved pictures take it from this table.
constexpr SchemeEntry SchemeRows[] = {
    {"Pastell", Pastell, nullptr},
    {"R\u00f6d-svart", RodSvart, nullptr},
    {"Bl\u00e5-gr\u00f6n", BlaGron, nullptr},
    {"Bl\u00e5-r\u00f6d", BlaRod, BlaRodDraws},
    {"Weirdo", Weirdo, WeirdoDraws},
};
// std::array would fill missing rows with empty ones.
static_assert(std::size(SchemeRows) == SchemeCount, "SchemeCount is the number of rows");

} // namespace

constinit const std::array<SchemeEntry, SchemeCount> SchemeTable = std::to_array(SchemeRows);

ColorValue SchemeColor(std::int32_t scheme, std::int32_t n, std::int32_t limit) {
  if (!IsScheme(scheme)) return 0;
  return SchemeTable[static_cast<std::size_t>(scheme)].Color(n, limit);
}

bool SchemeDraws(std::int32_t scheme, std::int32_t n, std::int32_t limit) {
  if (!IsScheme(scheme)) return false;
  const auto draws = SchemeTable[static_cast<std::size_t>(scheme)].Draws;
  return draws != nullptr && draws(n, limit);
}

std::string SchemeListText() {
  std::string text;
  for (std::int32_t i = 0; i < SchemeCount; ++i)
    text += (i > 0 ? ", " : "") + std::to_string(i) + ' ' + std::string(SchemeName(i));
  return text;
}

std::string SchemeRangeText() { return "0.." + std::to_string(SchemeCount - 1); }

std::int32_t SchemeOfText(std::string_view text) {
  const std::string folded = Folded(text);
  for (std::int32_t i = 0; i < SchemeCount; ++i)
    if (folded == Folded(SchemeName(i)) || text == std::to_string(i)) return i;
  return -1;
}

} // namespace vortelia

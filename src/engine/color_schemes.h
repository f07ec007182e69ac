#pragma once
// The colour schemes, the resolution of colour values and the layout of one
// pixel of the 24-bit picture. `SchemeTable` is the one list of the schemes:
// the window's list, the renderer's --scheme, the saved pictures' names and
// whether a picture needs its noise state to be drawn again all come from it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vortelia {

// Red in bits 0-7, green 8-15, blue 16-23; negative: a system-colour reference.
using ColorValue = std::int32_t;

// One colour scheme: its name in the list (UTF-8), the colour of count n
// (1..M+1) under limit M (1..32767), and, for a scheme that draws from the
// process's noise source, for which counts it draws (none: it never draws).
struct SchemeEntry {
  std::string_view Name;
  ColorValue (*Color)(std::int32_t n, std::int32_t limit);
  bool (*Draws)(std::int32_t n, std::int32_t limit);
};

inline constexpr std::int32_t SchemeCount = 5;

// The schemes in the order of their indexes.
extern const std::array<SchemeEntry, SchemeCount> SchemeTable;

// The schemes by index, for code and tests that name one.
enum class Scheme : std::int32_t { Pastell = 0, RodSvart = 1, BlaGron = 2, BlaRod = 3, Weirdo = 4 };

inline bool IsScheme(std::int32_t scheme) { return scheme >= 0 && scheme < SchemeCount; }
inline std::string_view SchemeName(std::int32_t scheme) {
  return SchemeTable.at(static_cast<std::size_t>(scheme)).Name;
}

// The colour of count n under limit M in a scheme; some draw noise.
ColorValue SchemeColor(std::int32_t scheme, std::int32_t n, std::int32_t limit);

// Whether SchemeColor draws noise for this count, without drawing.
bool SchemeDraws(std::int32_t scheme, std::int32_t n, std::int32_t limit);

// Whether a scheme draws noise at all: its pictures then depend on the noise
// source's state when their render starts, which a saved picture must keep.
inline bool SchemeHasNoise(std::int32_t scheme) {
  return SchemeTable.at(static_cast<std::size_t>(scheme)).Draws != nullptr;
}

// "0 Pastell, 1 Röd-svart, ..." and "0..4": the schemes as help texts list them.
std::string SchemeListText();
std::string SchemeRangeText();

// A scheme by its index ("3") or its name in any case ("BLÅ-RÖD"); -1 when it
// is neither. Case is folded for ASCII letters and the Latin-1 letters of the
// names (À..Þ), so a new scheme's name needs no other letters than these.
std::int32_t SchemeOfText(std::string_view text);

// A plain colour is returned unchanged. A negative value names a system colour
// by its low byte; the schemes only produce low bytes 115..255, which name no
// system colour, and this platform has no such table: every reference is black.
inline constexpr ColorValue ResolveColor(ColorValue value) { return value >= 0 ? value : 0; }

// Writes a resolved colour as the bytes blue, green, red; bits 24-31 are dropped.
inline void PackPixel(std::uint8_t *pixel, ColorValue value) {
  pixel[0] = static_cast<std::uint8_t>(value >> 16);
  pixel[1] = static_cast<std::uint8_t>(value >> 8);
  pixel[2] = static_cast<std::uint8_t>(value);
}

} // namespace vortelia

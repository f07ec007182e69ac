#pragma once
// The five colour schemes, the resolution of colour values and the layout of
// one pixel of the 24-bit picture.

#include <array>
#include <cstdint>
#include <string_view>

namespace vortelia {

// Red in bits 0-7, green 8-15, blue 16-23; negative: a system-colour reference.
using ColorValue = std::int32_t;

enum class Scheme : std::int32_t { Pastell = 0, RodSvart = 1, BlaGron = 2, BlaRod = 3, Weirdo = 4 };

inline constexpr std::int32_t SchemeCount = 5;

// The entries of the scheme list, in the order of their indexes (UTF-8).
inline constexpr std::array<std::string_view, SchemeCount> SchemeNames{
    "Pastell", "R\u00f6d-svart", "Bl\u00e5-gr\u00f6n", "Bl\u00e5-r\u00f6d", "Weirdo"};

// The colour of count n (1..M+1) under limit M (1..32767). "Blå-röd" and
// "Weirdo" draw from the process's noise source for some counts.
ColorValue SchemeColor(std::int32_t scheme, std::int32_t n, std::int32_t limit);

// Whether SchemeColor draws noise for this count, without drawing.
bool SchemeDraws(std::int32_t scheme, std::int32_t n, std::int32_t limit);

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

/*
 * Joins the two ends of a long text, which cannot overlap: cutting starts at 65 characters and the
 * ends take 56.
 */
#include "deep/short_text.h"

namespace vortelia::deep {

std::string ShortText(std::string_view text) {
  constexpr std::size_t head = 40;
  constexpr std::size_t tail = 16;
  constexpr std::size_t longest = 64;
  if (text.size() <= longest) return std::string(text);
  return std::string(text.substr(0, head)) + " \u2026 " + std::string(text.substr(text.size() - tail)) +
         " (" + std::to_string(text.size()) + " characters)";
}

} // namespace vortelia::deep

#pragma once
// Long texts in messages: a bound may have 20,000 characters, a message shows
// its start, its end and its length.

#include <string>
#include <string_view>

namespace vortelia::deep {

// The text itself when it has at most 64 characters; otherwise its first 40
// characters, " … ", its last 16 and " (N characters)".
std::string ShortText(std::string_view text);

} // namespace vortelia::deep

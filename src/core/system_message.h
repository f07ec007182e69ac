#pragma once
// The system's message for an error number, in English whatever the locale
// (as the other messages of the program are), e.g. "No such file or directory".

#include <cstring>

#include <string>

namespace vortelia {

// The number itself when the system has no message for it.
inline std::string SystemErrorMessage(int error) {
  const char *message = ::strerrordesc_np(error);
  return message != nullptr ? std::string(message) : std::to_string(error);
}

} // namespace vortelia

#pragma once
// The message of the exception that a call raises, for comparing whole texts.

#include <string>

namespace vortelia::testing {

inline const std::string NoError = "(no error)";

// Runs `call`; the message of an `Error` it raises, NoError when it raises none.
// Any other exception passes through.
template <class Error, class Call> std::string MessageOf(const Call &call) {
  try {
    call();
  } catch (const Error &error) {
    return error.what();
  }
  return NoError;
}

} // namespace vortelia::testing

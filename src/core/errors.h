#pragma once
// The failures of the system. Every failure is an exception of the `Exception`
// family carrying the exact text that the user sees in the error box.

#include <stdexcept>
#include <string>

namespace vortelia {

class Exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Arithmetic faults: overflow, division by zero and invalid operation are
// trapped; underflow, denormals and inexact results are not.
class FloatingPointError : public Exception {
public:
  using Exception::Exception;
};

class OverflowError : public FloatingPointError {
public:
  OverflowError() : FloatingPointError("Floating point overflow") {}
};

class ZeroDivideError : public FloatingPointError {
public:
  ZeroDivideError() : FloatingPointError("Floating point division by zero") {}
};

class InvalidOperationError : public FloatingPointError {
public:
  InvalidOperationError() : FloatingPointError("Invalid floating point operation") {}
};

// A text that is no number of the expected kind.
class ConvertError : public Exception {
public:
  using Exception::Exception;
};

} // namespace vortelia

#pragma once
// The deep model's failures, in the program's error family.

#include "core/errors.h"

namespace vortelia::deep {

// A deep view that cannot be drawn: a bound over the depth cap or beyond
// +/-2^64, a limit or scheme out of range. (A text outside the grammar is a
// ConvertError, as for the fields.)
class DeepViewError : public Exception {
public:
  using Exception::Exception;
};

// A deep picture that would need more memory than the budget.
class DeepMemoryError : public Exception {
public:
  using Exception::Exception;
};

} // namespace vortelia::deep

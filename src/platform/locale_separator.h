#pragma once
// The user's decimal separator, read from the system locale.

#include "numbers/decimal_separator.h"

namespace vortelia::platform {

DecimalSeparator SystemDecimalSeparator();

} // namespace vortelia::platform

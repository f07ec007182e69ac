#pragma once
// A deep view given by its centre and its width, as vortelia-render's
// --center RE,IM --width W takes it: Xmin and Xmax are RE -/+ W / 2 exactly;
// the height follows the picture's aspect, W x height / width, and Ymin and
// Ymax, IM -/+ half of it, are rounded as a derived view's bounds are (to the
// nearest multiple of 10^-k, ties to even, k the least whole number with
// 10^-k <= s / 1000, s = W / width the pixel spacing), written without
// exponent and trailing zeros.

#include <cstdint>
#include <string_view>

#include "deep/deep_view.h"

namespace vortelia::deep {

// `names` start the messages of the three texts ("--center", "--width").
// Throws ConvertError for a text outside the grammar, DeepViewError for a
// width that is not above 0 and for bounds over the caps (CheckDeepView).
DeepView CenteredDeepView(std::string_view re, std::string_view im, std::string_view width,
                          std::int32_t pixelsWide, std::int32_t pixelsHigh, std::int32_t limit,
                          std::int32_t scheme);

} // namespace vortelia::deep

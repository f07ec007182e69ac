#pragma once
// A deep view: the four bounds as decimal texts, every digit kept, with the
// meaning and orientation of ViewBounds (Xmin is Re c of column 0, Ymin Im c
// of the top row; mirrored and zero extents allowed), the limit and the scheme.

#include <cstdint>
#include <string>
#include <string_view>

#include "deep/deep_text.h"

namespace vortelia::deep {

struct DeepView {
  std::string Xmin;
  std::string Xmax;
  std::string Ymin;
  std::string Ymax;
  std::int32_t Limit = 512;
  std::int32_t Scheme = 0;

  friend bool operator==(const DeepView &, const DeepView &) = default;
};

// The default view of the single model as a deep view.
DeepView DefaultDeepView();

// Reads one bound: the grammar (ConvertError), then the caps (DeepViewError):
// at most MaxTextLength characters as given and as written without exponent,
// and at most 2^64 in magnitude. `name` ("Xmin", ...) starts the message.
DecimalParts CheckBoundText(std::string_view name, std::string_view text);

// Every bound as above, the limit within MinDeepLimit..MaxDeepLimit and a scheme that exists.
void CheckDeepView(const DeepView &view);

// |Xmax - Xmin| / |Ymax - Ymin| from the exact extents, near enough for a
// note; 0 when either extent is 0 (a line or a point has no aspect).
double DeepViewAspect(const DeepView &view);

} // namespace vortelia::deep

#pragma once
// One whole render, in the order the window draws it: rows from the top, each
// row from the left, the origin and the limit as they stand at every pixel.

#include <cstdint>
#include <functional>

#include "engine/color_schemes.h"
#include "engine/picture_request.h"
#include "engine/pixel_mapping.h"

namespace vortelia {

struct RenderTotals {
  std::uint64_t Steps = 0; // iteration steps carried out, the sum of the counts
};

// Gives the writable bytes of one row: 3 x width bytes, blue, green, red.
using RowAccess = std::function<std::uint8_t *(std::int32_t row)>;
// Told after each completed row (1-based count).
using RowDone = std::function<void(std::int32_t rowsDone)>;

// Colours and packs every pixel with the reference engine, drawing noise from
// the noise source as it stands (the request's NoiseState records that state;
// setting it is the caller's). Floating-point faults leave as exceptions.
RenderTotals RenderPicture(const PictureRequest &request, const RowAccess &rowAt,
                           const RowDone &rowDone = {});

} // namespace vortelia

#pragma once
// A whole render with the fast engine: the same picture, byte for byte, as
// RenderPicture draws, and the same draws from the noise source in the same
// order. Only the escape counts come from elsewhere (rows computed ahead);
// colouring and packing run on the calling thread, row by row from the top,
// pixel by pixel from the left.

#include "engine/fast/rows_ahead.h"
#include "engine/picture_render.h"

namespace vortelia::fast {

// Floating-point faults leave as exceptions at the same pixel as in
// RenderPicture: a pixel whose count the fast engine does not give is computed
// by the reference, which raises the error.
RenderTotals RenderPictureFast(const PictureRequest &request, RowsAhead &rows, const RowAccess &rowAt,
                               const RowDone &rowDone = {});

} // namespace vortelia::fast

// The outline of a rectangle with rounded corners, as a 1-pixel line without
// anti-aliasing, drawn into premultiplied pixels.
#pragma once
#include <cstdint>

#include "uikit/format/pixels.h"

namespace qv {

// The outline of (x, y, w, h) with its corners rounded on d x d ellipses:
// the straight sides and four quarter arcs, each pixel covered once, in
// `argb` (straight alpha) over what is there. Pixels outside the buffer are
// left out.
void strokeRoundedRect(PixelBuffer& target, int x, int y, int w, int h, int d, uint32_t argb);

} // namespace qv

// The window skin's prepared background: the photo over its average colour
// with the fades, squeezed into the frame, with the two frame lines.
#pragma once
#include <windows.h>

#include <cstdint>

#include "uikit/win/pictures.h"

namespace qv::ui {

// The photo over its average colour (made for w x h) with both fades,
// squeezed by two pixels each way into a transparent frame, and the two
// frame lines over it: everything a repaint of a w x h skin starts from.
PixelBuffer prepareBackground(PhotoOverAverage photo, int w, int h, uint32_t outerBorder,
                              uint32_t innerBorder);

} // namespace qv::ui

// An icon made from the bytes of a .ICO file, for the window's icons and the
// tray icon's picture.
#pragma once
#include <windows.h>
#include <cstddef>
#include "runtime/win/handles.h"

namespace qv {

// A picture of the first image of the preferred width (16 or 32); when there
// is no such image, or it makes no picture, of the first image of the other
// of the two widths. Empty when no icon can be made.
IconHandle iconFromIco(const void* data, size_t size, int preferredWidth);

} // namespace qv

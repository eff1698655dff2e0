// The window region of the window's `shape`.
#pragma once
#include <cstdint>
#include "runtime/win/handles.h"

namespace qv {

// The region for a window of w x h pixels, in window coordinates; empty for
// the rectangle (the window keeps no region) and for the shapes not built.
//
// Built: 1 the ellipse filling the window, 2 the rectangle with corners
// rounded by 20 pixels, 3 the ring: that ellipse less a concentric one of
// half its width and height. Not built: the outlines 4 to 29, whose forms no
// template of this program uses; such a window stays rectangular.
RegionHandle windowShapeRegion(int32_t shape, int w, int h);

} // namespace qv

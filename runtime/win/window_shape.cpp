/*
 * Builds the region that gives a w x h window its ellipse, rounded or ring outline; any other
 * shape code, or a failed region call, yields an empty handle.
 */
#include "runtime/win/window_shape.h"
#include "runtime/format/window_properties.h"

namespace qv {

RegionHandle windowShapeRegion(int32_t shape, int w, int h) {
    switch (shape) {
    case window_shape::Ellipse:
        return RegionHandle(CreateEllipticRgn(0, 0, w, h));
    case window_shape::RoundedRectangle:
        return RegionHandle(CreateRoundRectRgn(0, 0, w, h, 20, 20));
    case window_shape::Ring: {
        RegionHandle outer(CreateEllipticRgn(0, 0, w, h));
        // For 200 x 100 the hole spans (50,25) to (150,75).
        RegionHandle hole(CreateEllipticRgn(w / 4, h / 4, w - w / 4, h - h / 4));
        if (!outer || !hole || CombineRgn(outer.get(), outer.get(), hole.get(), RGN_DIFF) == ERROR)
            return {};
        return outer;
    }
    }
    return {};
}

} // namespace qv

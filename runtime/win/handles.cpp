/*
 * Applies a region to a window, giving up ownership only when SetWindowRgn accepts it.
 */
#include "runtime/win/handles.h"
#include "runtime/win/check.h"

namespace qv {

bool RegionHandle::applyTo(HWND window, bool redraw) {
    if (!get()) return false;
    if (!QV_CHECK(SetWindowRgn(window, get(), redraw ? TRUE : FALSE))) return false;
    release();
    return true;
}

} // namespace qv

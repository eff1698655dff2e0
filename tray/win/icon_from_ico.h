#pragma once
#include <windows.h>
#include <cstddef>

namespace qv::tray {

// A picture made from the first image of the wanted width (16 or 32) in the
// bytes of a .ICO file, or nullptr. The caller owns it (DestroyIcon).
HICON iconFromIcoBytes(const void* data, size_t size, int wantedWidth);

} // namespace qv::tray

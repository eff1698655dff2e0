// Window classes of this program, registered on their first use.
#pragma once
#include <windows.h>

namespace qv {

// Registers `wc` unless a class of its name is known to the program already
// (its own or the system's). False when there is none and it could not be
// registered. Callers wrap it in QV_CHECK, as they would RegisterClassA.
inline bool ensureWindowClass(const WNDCLASSA& wc) {
    WNDCLASSA known;
    return GetClassInfoA(wc.hInstance, wc.lpszClassName, &known) || RegisterClassA(&wc) != 0;
}

} // namespace qv

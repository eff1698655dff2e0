// The Windows tests' own window classes, registered on first use.
#pragma once
#include <windows.h>

#include "runtime/win/window_class.h"

// Registers the class `name` of this program unless it is there already;
// answers the name, for CreateWindowExA.
inline const char* testWindowClass(const char* name, WNDPROC proc, UINT style = 0,
                                   HCURSOR cursor = nullptr) {
    WNDCLASSA wc = {};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = cursor;
    wc.lpszClassName = name;
    qv::ensureWindowClass(wc);
    return name;
}

// The Windows tests' own window classes, registered on first use.
#pragma once
#include <windows.h>

// Registers the class `name` of this program unless it is there already;
// answers the name, for CreateWindowExA.
inline const char* testWindowClass(const char* name, WNDPROC proc, UINT style = 0,
                                   HCURSOR cursor = nullptr) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA known;
    if (!GetClassInfoA(instance, name, &known)) {
        WNDCLASSA wc = {};
        wc.style = style;
        wc.lpfnWndProc = proc;
        wc.hInstance = instance;
        wc.hCursor = cursor;
        wc.lpszClassName = name;
        RegisterClassA(&wc);
    }
    return name;
}

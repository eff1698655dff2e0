// The character of a WM_IME_CHAR, for the kit's windows.
#pragma once
#include <windows.h>

namespace qv::ui {

// The UTF-16 code units of a WM_IME_CHAR's character (the lead byte of a
// double-byte character is in the high byte when the window is not Unicode).
int imeCharUnits(HWND window, WPARAM wp, wchar_t units[2]);

} // namespace qv::ui

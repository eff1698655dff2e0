// What every unit of the kit has in common on Windows.
#pragma once
#include <windows.h>
#include "runtime/win/component.h"

namespace qv::ui {

// The unit's own child window: a child of the given parent at the record's
// place, with the control id the framework assigned, never shown. The class
// is registered on first use, with double clicks and the given cursor.
HWND createUnitWindow(const CreateParams& params, const char* className, WNDPROC proc,
                      LPCSTR cursor = nullptr);

// The UTF-16 code units of a WM_IME_CHAR's character (the lead byte of a
// double-byte character is in the high byte when the window is not Unicode).
int imeCharUnits(HWND window, WPARAM wp, wchar_t units[2]);

} // namespace qv::ui

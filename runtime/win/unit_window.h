// The system window of a component's unit.
#pragma once
#include <windows.h>
#include "runtime/win/component.h"

namespace qv {

// The unit's own child window: a child of the given parent at the record's
// place, with the control id the framework assigned, never shown. The class
// is registered on first use, with double clicks and the given cursor.
HWND createUnitWindow(const CreateParams& params, const char* className, WNDPROC proc,
                      LPCSTR cursor = nullptr);

} // namespace qv

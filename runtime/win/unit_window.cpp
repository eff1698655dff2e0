/*
 * Registers a unit's window class on first use and creates its child window, hidden.
 */
#include "runtime/win/unit_window.h"

#include "runtime/win/check.h"
#include "runtime/win/window_class.h"

namespace qv {

HWND createUnitWindow(const CreateParams& params, const char* className, WNDPROC proc,
                      LPCSTR cursor) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = cursor ? LoadCursorA(nullptr, cursor) : nullptr;
    wc.lpszClassName = className;
    if (!QV_CHECK(ensureWindowClass(wc))) return nullptr;
    // WS_VISIBLE is cleared whatever the caller passes, so showing is left until later;
    // WS_CLIPSIBLINGS keeps overlapping units from painting over each other.
    const DWORD style = (params.style | WS_CHILD | WS_CLIPSIBLINGS) & ~WS_VISIBLE;
    return QV_CHECK(CreateWindowExA(
        0, className, "", style, params.left, params.top, params.width, params.height,
        params.parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(params.controlId)), instance,
        nullptr));
}

} // namespace qv

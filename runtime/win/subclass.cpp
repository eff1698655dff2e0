/*
 * Hooks a window's procedure and unhooks it, keeping the procedure underneath in a window property
 * under the hook's key, so that passOn can forward each message to it.
 */
#include "runtime/win/subclass.h"
#include <utility>

#include "runtime/win/window_object.h"

namespace qv {

bool Subclass::attach(HWND h) {
    if (window_ || !h || !IsWindow(h)) return false;
    // The way back is kept first: a hook without it could pass nothing on.
    const LONG_PTR previous = GetWindowLongPtrA(h, GWLP_WNDPROC);
    if (!previous || !property::set(h, key_, reinterpret_cast<HANDLE>(previous))) return false;
    // SetWindowLongPtrA answers the old, non-zero procedure, so zero means failure; the property
    // is withdrawn to leave the window as it was.
    if (!SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook_))) {
        property::remove(h, key_);
        return false;
    }
    window_ = h;
    return true;
}

void Subclass::detach() {
    HWND h = std::exchange(window_, nullptr);
    if (!h || !IsWindow(h)) return;
    if (GetWindowLongPtrA(h, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(hook_)) return;
    const auto previous = reinterpret_cast<LONG_PTR>(property::get(h, key_));
    if (previous) SetWindowLongPtrA(h, GWLP_WNDPROC, previous);
    property::remove(h, key_);
}

LRESULT Subclass::passOn(const char* key, HWND h, UINT m, WPARAM w, LPARAM l) {
    // Called from the hook, inside h's own procedure.
    const auto previous = reinterpret_cast<WNDPROC>(property::getInProcedure(h, key));
    // WM_NCDESTROY is the window's last message, so the property goes now, while this message
    // still reaches the procedure underneath.
    if (m == WM_NCDESTROY) property::remove(h, key);
    return previous ? CallWindowProcA(previous, h, m, w, l) : DefWindowProcA(h, m, w, l);
}

} // namespace qv

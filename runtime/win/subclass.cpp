#include "runtime/win/subclass.h"
#include <utility>

namespace qv {

bool Subclass::attach(HWND h) {
    if (window_ || !h || !IsWindow(h)) return false;
    const LONG_PTR previous = SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook_));
    if (!previous) return false;
    SetPropA(h, key_, reinterpret_cast<HANDLE>(previous));
    window_ = h;
    return true;
}

void Subclass::detach() {
    HWND h = std::exchange(window_, nullptr);
    if (!h || !IsWindow(h)) return;
    if (GetWindowLongPtrA(h, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(hook_)) return;
    const auto previous = reinterpret_cast<LONG_PTR>(GetPropA(h, key_));
    if (previous) SetWindowLongPtrA(h, GWLP_WNDPROC, previous);
    RemovePropA(h, key_);
}

LRESULT Subclass::passOn(const char* key, HWND h, UINT m, WPARAM w, LPARAM l) {
    const auto previous = reinterpret_cast<WNDPROC>(GetPropA(h, key));
    if (m == WM_NCDESTROY) RemovePropA(h, key);
    return previous ? CallWindowProcA(previous, h, m, w, l) : DefWindowProcA(h, m, w, l);
}

} // namespace qv

// From a system window to the object that answers its messages: one window
// property per kind of object, named by the kind. A property serves alike for
// windows of our own classes and for windows of other classes that we hook,
// and leaves GWLP_USERDATA to the class that owns the window.
//
//   bindWindowObject(h, "QvFrameWindow", this);   at WM_NCCREATE or hooking
//   auto* w = windowObject<FrameWindow>(h, "QvFrameWindow");
//   unbindWindowObject(h, "QvFrameWindow");       at WM_NCDESTROY or unhooking
#pragma once
#include <windows.h>

namespace qv {

inline void bindWindowObject(HWND h, const char* kind, void* object) {
    SetPropA(h, kind, object);
}
inline void unbindWindowObject(HWND h, const char* kind) {
    RemovePropA(h, kind);
}
template <class T> T* windowObject(HWND h, const char* kind) {
    return h ? static_cast<T*>(GetPropA(h, kind)) : nullptr;
}

// In the window procedure of a class of our own: the object passed as the
// creation parameter is bound at WM_NCCREATE; answers the bound object.
template <class T> T* windowObjectOnCreate(HWND h, UINT message, LPARAM l, const char* kind) {
    if (message == WM_NCCREATE) {
        if (void* object = reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams)
            bindWindowObject(h, kind, object);
    }
    return windowObject<T>(h, kind);
}

} // namespace qv

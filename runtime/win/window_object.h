// From a system window to the object that answers its messages: one window
// property per kind of object, named by the kind. A property serves alike for
// windows of our own classes and for windows of other classes that we hook,
// and leaves GWLP_USERDATA to the class that owns the window.
//
//   bindWindowObject(h, "QvFrameWindow", this);   at WM_NCCREATE or hooking
//   auto* w = windowObject<FrameWindow>(h, "QvFrameWindow");
//   unbindWindowObject(h, "QvFrameWindow");       at WM_NCDESTROY or unhooking
//
// The properties are set, read and removed through the functions here (the
// subclass helper's too), which remember the last few answers, a window that
// has none included: a window's procedure looks up its object on every
// message, the message loop asks each message's window and its parents, and
// under Wine each look-up in the system is a request to its server.
#pragma once
#include <windows.h>

#include <cstring>

namespace qv {

namespace property {

namespace detail {

struct Entry {
    HWND window = nullptr;
    char name[32] = {};
    HANDLE value = nullptr;
};

struct Cache {
    Entry entries[8];
    unsigned next = 0; // the entry a new pair takes
};

inline Cache g_cache;

inline bool fits(const char* name) {
    return std::strlen(name) < sizeof Entry{}.name;
}

inline Entry* find(HWND h, const char* name) {
    for (Entry& e : g_cache.entries)
        if (e.window == h && std::strcmp(e.name, name) == 0) return &e;
    return nullptr;
}

// Remembers h's property `name` as `value` (null: h has none).
inline void remember(HWND h, const char* name, HANDLE value) {
    if (!h || !fits(name)) return;
    Entry* e = find(h, name);
    if (!e) {
        e = &g_cache.entries[g_cache.next];
        g_cache.next = (g_cache.next + 1) % (sizeof g_cache.entries / sizeof *g_cache.entries);
        e->window = h;
        std::strcpy(e->name, name);
    }
    e->value = value;
}

} // namespace detail

// SetPropA, remembered.
inline bool set(HWND h, const char* name, HANDLE value) {
    if (!SetPropA(h, name, value)) return false;
    detail::remember(h, name, value);
    return true;
}

// RemovePropA, forgotten.
inline HANDLE remove(HWND h, const char* name) {
    detail::remember(h, name, nullptr);
    return RemovePropA(h, name);
}

namespace detail {

// GetPropA, remembered; `live`: h is known to exist, so that a remembered
// answer needs no check.
inline HANDLE get(HWND h, const char* name, bool live) {
    if (!h) return nullptr;
    if (fits(name)) {
        if (const Entry* e = find(h, name)) {
            const HANDLE value = e->value;
            if (!value || live || IsWindow(h)) return value;
            remember(h, name, nullptr); // gone with its window
            return nullptr;
        }
    }
    HANDLE value = GetPropA(h, name);
    remember(h, name, value);
    return value;
}

} // namespace detail

// GetPropA; a remembered answer serves while the window exists (IsWindow asks
// the server only about windows that are not the process's own live ones).
// "None" needs no such check: a window that is gone has none either.
inline HANDLE get(HWND h, const char* name) {
    return detail::get(h, name, false);
}

// GetPropA from inside h's own window procedure: h exists while its message
// is handled, and the procedure runs for every message, each timer tick
// included, so a remembered answer is taken as it is.
inline HANDLE getInProcedure(HWND h, const char* name) {
    return detail::get(h, name, true);
}

} // namespace property

inline void bindWindowObject(HWND h, const char* kind, void* object) {
    property::set(h, kind, object);
}
inline void unbindWindowObject(HWND h, const char* kind) {
    property::remove(h, kind);
}
template <class T> T* windowObject(HWND h, const char* kind) {
    return static_cast<T*>(property::get(h, kind));
}
// The same, from inside h's own window procedure (see property::getInProcedure).
template <class T> T* windowObjectInProcedure(HWND h, const char* kind) {
    return static_cast<T*>(property::getInProcedure(h, kind));
}

// In the window procedure of a class of our own: the object passed as the
// creation parameter is bound at WM_NCCREATE; answers the bound object.
template <class T> T* windowObjectOnCreate(HWND h, UINT message, LPARAM l, const char* kind) {
    if (message == WM_NCCREATE) {
        if (void* object = reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams)
            bindWindowObject(h, kind, object);
    }
    return windowObjectInProcedure<T>(h, kind);
}

} // namespace qv

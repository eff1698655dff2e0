// A window procedure put on top of a window's own one (subclassing).
//
// The procedure underneath is kept in a window property named by the hook's
// key, so the hook can pass every message on for as long as it sits in the
// chain, even after its owner is gone. Unhooking takes the hook off only
// while it is still the top procedure: someone who hooked the window after us
// holds our procedure as theirs, and pulling it from under them would cut
// them off. A hook left in the chain then just passes everything on, and the
// property goes with the window (passOn removes it at WM_NCDESTROY).
//
//   Subclass hook_{"QvUiScene.next", &Scene::hookProc};
//   hook_.attach(host);                                  // put on top
//   return Subclass::passOn("QvUiScene.next", h, m, w, l); // inside hookProc
//   hook_.detach();                                       // at the end
#pragma once
#include <windows.h>

namespace qv {

class Subclass {
  public:
    Subclass(const char* key, WNDPROC hook) : key_(key), hook_(hook) {}
    Subclass(const Subclass&) = delete;
    Subclass& operator=(const Subclass&) = delete;
    ~Subclass() { detach(); }

    // Puts the hook on top of h's procedure; false, with the window left as
    // it was, when the window has none to give (it is gone), when the
    // procedure underneath cannot be kept (the window property is refused)
    // or when this object hooks a window already.
    bool attach(HWND h);
    // Takes the hook off if it is still on top; otherwise leaves it passing
    // messages on. Either way this object lets go of the window.
    void detach();
    HWND window() const { return window_; }

    // The message passed to the procedure underneath the hook named `key`
    // (the default processing when there is none).
    static LRESULT passOn(const char* key, HWND h, UINT m, WPARAM w, LPARAM l);

  private:
    const char* key_;
    WNDPROC hook_;
    HWND window_ = nullptr;
};

} // namespace qv

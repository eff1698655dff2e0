// Owners for the system handles the framework and the components make:
// each is move-only and releases its handle in its destructor, so that a
// failure return in the middle of building something leaks nothing.
//
//   MenuHandle   an HMENU, DestroyMenu
//   IconHandle   an HICON, DestroyIcon
//   RegionHandle an HRGN, DeleteObject; applyTo() hands it to a window
//   BitmapHandle an HBITMAP, DeleteObject
//   AcceleratorHandle an HACCEL, DestroyAcceleratorTable
//   EventHold    the framework's event hold, resumed when the scope ends
#pragma once
#include <windows.h>
#include <utility>
#include "runtime/notify.h"

namespace qv {

namespace handle_release {
inline void menu(HMENU h) {
    DestroyMenu(h);
}
inline void icon(HICON h) {
    DestroyIcon(h);
}
inline void region(HRGN h) {
    DeleteObject(h);
}
inline void accelerators(HACCEL h) {
    DestroyAcceleratorTable(h);
}
inline void bitmap(HBITMAP h) {
    DeleteObject(h);
}
} // namespace handle_release

// One handle of type H, released with Release unless it was given away.
template <class H, void (*Release)(H)> class OwnedHandle {
  public:
    OwnedHandle() = default;
    explicit OwnedHandle(H h) : h_(h) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    OwnedHandle(OwnedHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& o) noexcept {
        if (this != &o) reset(std::exchange(o.h_, nullptr));
        return *this;
    }
    ~OwnedHandle() { reset(); }

    H get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    // Gives the handle away: the caller (or the system) owns it from now on.
    H release() { return std::exchange(h_, nullptr); }
    void reset(H h = nullptr) {
        if (h_ && h_ != h) Release(h_);
        h_ = h;
    }

  private:
    H h_ = nullptr;
};

using MenuHandle = OwnedHandle<HMENU, handle_release::menu>;
using IconHandle = OwnedHandle<HICON, handle_release::icon>;
using AcceleratorHandle = OwnedHandle<HACCEL, handle_release::accelerators>;
using BitmapHandle = OwnedHandle<HBITMAP, handle_release::bitmap>;

class RegionHandle : public OwnedHandle<HRGN, handle_release::region> {
  public:
    using OwnedHandle::OwnedHandle;
    // Sets the region as the window's. The system owns a region it accepted,
    // so ownership passes only when SetWindowRgn succeeds; a refused region
    // is still ours and is deleted with this owner.
    bool applyTo(HWND window, bool redraw);
};

// The framework's event hold: hold on construction, resume when the scope
// ends (or earlier, with resume()). Both dispatch the waiting messages.
class EventHold {
  public:
    explicit EventHold(NotifyFn notify) : notify_(notify) {
        if (notify_) notify_(notify::HoldEvents, 0, 0);
    }
    EventHold(const EventHold&) = delete;
    EventHold& operator=(const EventHold&) = delete;
    ~EventHold() { resume(); }
    void resume() {
        if (notify_) std::exchange(notify_, nullptr)(notify::ResumeEvents, 0, 0);
    }

  private:
    NotifyFn notify_;
};

} // namespace qv

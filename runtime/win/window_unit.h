// The framework's window unit: the window's own unit of every template window.
#pragma once
#include <windows.h>
#include <optional>
#include "runtime/format/window_properties.h"
#include "runtime/win/back_picture.h"
#include "runtime/win/component.h"
#include "runtime/win/handles.h"
#include "runtime/win/subclass.h"
#include "runtime/notify_link.h"
#include "runtime/win/framework.h"

namespace qv {

// The client area's place (WM_MOVE's lParam) and size (WM_SIZE's wParam and
// lParam) as last seen; each setter answers whether the value changed.
class ClientGeometry {
  public:
    bool move(LPARAM place) { return update(place_, place); }
    bool size(WPARAM kind, LPARAM size) { return update(kind_, kind) | update(size_, size); }

  private:
    template <class T> static bool update(std::optional<T>& seen, T now) {
        const bool changed = !seen || *seen != now;
        seen = now;
        return changed;
    }
    std::optional<LPARAM> place_, size_;
    std::optional<WPARAM> kind_;
};

// The window's own unit. create() owns the object until it hands over a
// complete window; from then on the window does, and its final destroy
// deletes the object. A creation that fails on the way, even after the
// window has taken the object and been destroyed, leaves it to create().
class FrameWindow : public UnitObject {
  public:
    HWND hwnd() const override { return hwnd_; }
    uint32_t windowId() const { return windowId_; }
    const WindowProperties& properties() const { return props_; }

    // The deferred destroy of the framework's destroy command.
    void markClosing() { closing_ = true; }
    bool closing() const { return closing_; }
    void setLoaded() { loaded_ = true; }
    // Notes the window's present place and size as told to the handlers (by
    // the Moved and Resized that its creation raises).
    void noteGeometry();

    // The window's accelerator table; the earlier one is destroyed.
    void setAccelerators(AcceleratorHandle table) { accelerators_ = std::move(table); }

    // Key pre-translation before dispatch; true when the message is consumed.
    bool preTranslate(const MSG& m);
    // Whether preTranslate can consume a message of this kind (key presses).
    static bool translates(UINT message) {
        return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    }

    static UnitObject* create(const CreateParams& p);
    static FrameWindow* fromHwnd(HWND h);
    // Shows a created window as its start position says.
    void show();

  private:
    static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l);
    LRESULT handle(UINT m, WPARAM w, LPARAM l);
    // handle() by family of messages.
    LRESULT onClosing(UINT m, WPARAM w, LPARAM l);
    LRESULT onPlacement(UINT m, WPARAM w, LPARAM l);
    LRESULT onActivation(UINT m, WPARAM w, LPARAM l);
    LRESULT onPaint(UINT m, WPARAM w);
    LRESULT onSetCursor(WPARAM w, LPARAM l);
    LRESULT onInput(UINT m, WPARAM w, LPARAM l);
    // Raises an event of the window's own unit; true when a handler answered false.
    template <class... Args> bool raise(int32_t event, Args... args) {
        return raiseEvent(&NotifySystem, windowId_, 0, event, args...).refused();
    }
    void setIcons();
    void paintClient(HDC dc, const RECT& area);
    // Whether the focused unit's window asks for this key itself (WM_GETDLGCODE).
    bool unitWantsKey(const MSG& m) const;
    void moveFocus(HWND from, bool backwards);
    // Whether h is a control inside this window, of this process: the only
    // windows a command's notification goes back to. Anyone may send the
    // window a command naming any window; named back to itself, it would
    // send the command to itself without end.
    bool isOwnControl(HWND h) const;
    void finalDestroy();

    HWND hwnd_ = nullptr;
    uint32_t windowId_ = 0;
    uint32_t unitId_ = 0;
    WindowProperties props_;
    bool closing_ = false;
    bool activatedOnce_ = false;
    bool loaded_ = false;
    bool ownedByWindow_ = false; // create() handed the object over
    bool destroying_ = false;    // from WM_DESTROY on
    bool helpOpened_ = false;    // F1 opened the help file: it is closed with the window
    ClientGeometry geometry_;
    IconHandle bigIcon_, smallIcon_; // empty when the shared default icons are shown
    MenuHandle menuBar_;
    AcceleratorHandle accelerators_;
    BackPicture backPicture_;
    Subclass hook_{"QvFrameWindow.next", &FrameWindow::proc}; // a class of another's making
};

// The program's "DEFAULT_ICON" at 32 x 32 and 16 x 16, loaded once per process.
HICON defaultIcon(bool big);
void destroyDefaultIcons();

// Framework internals used by the window unit.
namespace framework_internal {
bool loopEntered();
bool anyWindowAlive();
HWND hiddenOwner();
void windowGone(uint32_t windowId);
bool handleMenuCommand(uint32_t windowId, uint32_t commandId); // false: pass on
int holdCount();
// The cursor of the unit whose window that is, or nullptr.
HCURSOR unitCursor(uint32_t windowId, HWND unitWindow);
} // namespace framework_internal

} // namespace qv

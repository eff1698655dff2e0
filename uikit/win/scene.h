// The element scene of a host window: a back buffer of the window's size into
// which a root element and its child elements are composed, and the routing
// of the window's input to them.
//
// Elements draw into their own surface whenever they like and then call
// redraw(). A 30 ms timer on the host recomposes the back buffer when an
// element asked for it and no composition is running: clear to black, the
// root (constant alpha = its opacity, per-pixel alpha), the root's content
// clip, each visible child in order (the same blend with its own opacity),
// then the window is invalidated and updated; WM_PAINT copies the back buffer.
//
// The scene hooks the host's window procedure (calling the previous one for
// whatever it does not end itself) and unhooks at WM_NCDESTROY, after the
// previous procedure handled it (a hook put on after ours keeps it in the
// chain, passing everything on); the scene then deletes itself. Elements are
// owned by their units, never by the scene.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/win/subclass.h"
#include "uikit/format/scene_math.h"
#include "uikit/win/surface.h"

namespace qv::ui {

class Scene;

enum class MouseAction {
    Move,
    LeftDown,
    LeftUp,
    LeftDouble,
    RightDown,
    RightUp,
    RightDouble,
    Wheel,
    Enter, // the pointer came over the element
    Leave, // the pointer left it (or left the host window)
};

struct MouseInput {
    MouseAction action = MouseAction::Move;
    Point at;          // element coordinates (for Enter and Leave: the last known)
    WPARAM wParam = 0; // the message's wParam: buttons, the wheel delta in the high word
};

class Element {
  public:
    Element() = default;
    virtual ~Element(); // leaves the scene
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    Scene* scene() const { return scene_; }
    // Place and size in the host's client coordinates (the root: the client area).
    const RECT& rect() const { return rect_; }
    int width() const { return rect_.right - rect_.left; }
    int height() const { return rect_.bottom - rect_.top; }
    uint8_t opacity() const { return opacity_; }
    bool visible() const { return visible_; }
    bool disabled() const { return disabled_; }
    // The surface the scene handed over: the element's size; empty outside a scene.
    Surface& surface() { return surface_; }

    void setOpacity(uint8_t opacity);
    void setVisible(bool visible); // tells visibilityChanged()
    void setDisabled(bool disabled);
    void setRect(const RECT& rect); // a new size brings a new surface
    // Asks the scene to compose this element's surface again.
    void redraw();

    // ---- what the element does; the defaults do nothing ----
    // A new surface of the element's size: on joining the scene and after
    // each change of size. The element draws into it.
    virtual void surfaceReady() {}
    // Input routed to the element. Answer true to end the host's message
    // there, false to let the host's previous window procedure see it too.
    virtual bool mouse(const MouseInput&) { return false; }
    // Whether the element, while under the pointer, must hear the pointer
    // leave the host (MouseAction::Leave). The system learns of a leave by
    // watching the pointer for as long as it rests on the host, so the scene
    // asks for that only while the element under it listens.
    virtual bool hearsLeave() const { return true; }
    // WM_KEYDOWN, WM_KEYUP and WM_CHAR to the focused element.
    virtual bool key(UINT, WPARAM, LPARAM) { return false; }
    // A committed IME string, as UTF-16 code units.
    virtual bool imeResult(const wchar_t*, size_t) { return false; }
    virtual void focusChanged(bool) {}
    virtual void visibilityChanged(bool) {}
    // The host window is going away: the element is no longer in a scene.
    virtual void leftScene() {}

  private:
    friend class Scene;
    Scene* scene_ = nullptr;
    RECT rect_ = {};
    uint8_t opacity_ = 255;
    bool visible_ = true;
    bool disabled_ = false;
    Surface surface_;
};

// The top-level element: it covers the host's client area, is drawn first,
// and decides what its children may draw on and which positions are theirs.
class RootElement : public Element {
  public:
    // The rectangle (client coordinates) that children are clipped to;
    // false: no clip.
    virtual bool contentClip(RECT&) const { return false; }
    // Whether a mouse position (client coordinates) may go to a child.
    virtual bool mouseBelongsToChildren(Point) const { return true; }
    // Sees every host message before the scene does; answer true to end it
    // with `result`.
    virtual bool hostMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&) { return false; }
};

class Scene {
  public:
    static constexpr UINT kTimerMs = 30;

    // The scene of a host window, or null.
    static Scene* of(HWND host);
    // The host's scene, made on the first call. `root` becomes its root
    // element; null keeps the current one, and a new scene then gets a plain
    // root that paints the host class's background brush, if any.
    static Scene* attach(HWND host, RootElement* root = nullptr);

    HWND host() const { return host_; }
    RootElement* root() const { return root_; }
    // A new root (null: the plain one); it takes the client area's size.
    void setRoot(RootElement* root);

    // Joins `e` as the last child at `rect`; it gets its surface at once.
    void add(Element* e, const RECT& rect);
    // Takes `e` out (the root: the plain root takes its place).
    void remove(Element* e);
    const std::vector<Element*>& children() const { return children_; }

    void markDirty() { dirty_ = true; }
    bool dirty() const { return dirty_; }
    // The timer's work: compose when marked and not composing already.
    void tick();
    // Starts the timer again from now, so that another timer of the same
    // period started just before fires with it: one wake-up for both.
    void alignTick();
    // One full composition now, then invalidate and update the host.
    void compose();
    const Surface& backBuffer() const { return back_; }
    unsigned compositions() const { return compositions_; }

    // The mouse capture for an element (the host window takes the system's capture).
    void capture(Element* e);
    void release(Element* e);
    Element* captured() const { return capture_; }
    // The element that takes keys, characters and IME strings.
    void focus(Element* e);
    Element* focused() const { return focus_; }

  private:
    friend class Element;
    class PlainRoot;
    // Names the host's window procedure underneath the scene's hook.
    static constexpr char kHookKey[] = "QvUiScene.next";
    explicit Scene(HWND host);
    ~Scene();
    static LRESULT CALLBACK hookProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT passOn(UINT msg, WPARAM wp, LPARAM lp);
    void sizeToClient();
    void giveSurface(Element* e);
    void composeBuffer();
    void paint();
    Element* hit(Point at) const;
    LRESULT routeMouse(MouseAction action, Point at, UINT msg, WPARAM wp, LPARAM lp);
    void setHover(Element* e, Point at);
    bool routeIme(const wchar_t* units, size_t count);
    // The scene's input messages; true when an element ended the message.
    bool input(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    bool imeResultTaken(LPARAM lp);
    void unhook();

    HWND host_;
    Subclass hook_;
    PlainRoot* plain_;
    RootElement* root_;
    std::vector<Element*> children_;
    Surface back_;
    bool dirty_ = true;
    bool composing_ = false;
    unsigned compositions_ = 0;
    Element* capture_ = nullptr;
    Element* focus_ = nullptr;
    Element* hover_ = nullptr;
    bool trackingLeave_ = false;
};

} // namespace qv::ui

/*
 * Builds and runs the element scene of a host window. Scene::attach makes one Scene per host,
 * binds it to the window under kSceneKind, hooks its procedure and starts the timer; elements join
 * through add or setRoot, and giveSurface hands each one a surface of its size and calls
 * surfaceReady. Element setters only mark the scene dirty: tick (on WM_TIMER) or paint composes
 * the root and children into back_, and paint copies the invalid rectangle to the window. At
 * WM_NCDESTROY the scene passes the message on, detaches every element in unhook and deletes
 * itself, so elements that outlive their host hold a null scene.
 */
#include "uikit/win/scene.h"

#include <algorithm>
#include <cstring>

#include "runtime/win/window_object.h"

#include "runtime/win/startup_trace.h"

namespace qv::ui {

namespace {

// The kind under which a scene is bound to its host, and found again by Scene::of and hookProc.
constexpr char kSceneKind[] = "QvUiScene";

// The scene's timer on the host takes the host's handle as its id.
UINT_PTR timerId(HWND host) {
    // One scene per host, so the handle is a unique id among the host's timers; handle() compares
    // WM_TIMER's wParam against it.
    return reinterpret_cast<UINT_PTR>(host);
}

// COLORREF is 0x00BBGGRR; this repacks it as opaque ARGB, e.g. RGB(0x11, 0x22, 0x33) gives
// 0xFF112233.
uint32_t opaque(COLORREF c) {
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) |
           (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// The host class's background brush as one colour: a system colour index + 1
// or a solid brush. False when the class has none (or a patterned one).
bool classBackground(HWND host, COLORREF& colour) {
    const uintptr_t value = static_cast<uintptr_t>(GetClassLongPtrA(host, GCLP_HBRBACKGROUND));
    if (!value) return false;
    // Small values are a system colour index plus one, so a value of 6 means COLOR_WINDOW (5);
    // anything larger is taken as a brush handle.
    if (value <= COLOR_MENUBAR + 1) {
        colour = GetSysColor(static_cast<int>(value) - 1);
        return true;
    }
    LOGBRUSH lb = {};
    // GetObject must fill the whole LOGBRUSH and the brush must be solid: a hatched or pattern
    // brush has no single colour.
    if (GetObjectA(reinterpret_cast<HBRUSH>(value), sizeof lb, &lb) != sizeof lb ||
        lb.lbStyle != BS_SOLID)
        return false;
    colour = lb.lbColor;
    return true;
}

} // namespace

// ---- Element ----------------------------------------------------------------

Element::~Element() {
    // A dying element takes itself out, so the scene never keeps a dangling pointer; a dying root
    // is replaced by the plain root.
    if (scene_) scene_->remove(this);
}

void Element::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    redraw();
}

void Element::setVisible(bool visible) {
    // The same value changes nothing: no recomposition and no visibilityChanged call.
    if (visible_ == visible) return;
    visible_ = visible;
    redraw();
    visibilityChanged(visible);
}

void Element::setDisabled(bool disabled) {
    // No redraw: disabled_ only changes hit testing, which needs no recomposition.
    disabled_ = disabled;
}

void Element::setRect(const RECT& rect) {
    // Compared before rect_ changes: a pure move keeps the surface and its drawing; only a new
    // size replaces it, and surfaceReady lets the element draw again. Outside a scene only rect_
    // is stored.
    const bool resized = rect.right - rect.left != width() || rect.bottom - rect.top != height();
    rect_ = rect;
    if (!scene_) return;
    if (resized) scene_->giveSurface(this);
    redraw();
}

void Element::redraw() {
    if (scene_) scene_->markDirty();
}

// ---- the plain root -----------------------------------------------------------

// The root of a host without a skin: the client area in the class's
// background colour, or transparent (the scene's black) without one.
class Scene::PlainRoot final : public RootElement {
  public:
    explicit PlainRoot(HWND host) : host_(host) {}
    void surfaceReady() override {
        COLORREF colour = 0;
        // Without a single-colour class brush the surface stays as created.
        if (classBackground(host_, colour)) surface().fill(opaque(colour));
        redraw();
    }

  private:
    HWND host_;
};

// ---- Scene --------------------------------------------------------------------

Scene* Scene::of(HWND host) {
    return windowObject<Scene>(host, kSceneKind);
}

Scene* Scene::attach(HWND host, RootElement* root) {
    // A null or destroyed handle gets no scene.
    if (!host || !IsWindow(host)) return nullptr;
    Scene* scene = of(host);
    if (!scene) {
        scene = new Scene(host);
        // With a root given, setRoot sizes it, so the back buffer is made once either way.
        if (!root) scene->sizeToClient(); // the plain root gets its surface
    }
    if (root) scene->setRoot(root);
    return scene;
}

Scene::Scene(HWND host)
    : host_(host), hook_(kHookKey, &Scene::hookProc), plain_(new PlainRoot(host)), root_(plain_) {
    plain_->scene_ = this;
    bindWindowObject(host_, kSceneKind, this);
    hook_.attach(host_);
    // SetTimer with an existing id replaces that timer; alignTick relies on this to restart the
    // period from now.
    SetTimer(host_, timerId(host_), kTimerMs, nullptr);
}

void Scene::alignTick() {
    SetTimer(host_, timerId(host_), kTimerMs, nullptr);
}

Scene::~Scene() {
    plain_->scene_ = nullptr;
    delete plain_;
}

void Scene::unhook() {
    KillTimer(host_, timerId(host_));
    hook_.detach(); // only while still on top: a later hook keeps its way on
    unbindWindowObject(host_, kSceneKind);
    capture_ = focus_ = hover_ = nullptr;
    // Each element's scene_ is cleared before leftScene, so a later destructor does not call
    // remove on the deleted scene.
    std::vector<Element*> gone = children_;
    if (root_ != plain_) gone.push_back(root_);
    children_.clear();
    root_ = plain_;
    for (Element* e : gone) {
        e->scene_ = nullptr;
        e->surface_.reset();
        e->leftScene();
    }
}

void Scene::sizeToClient() {
    RECT rc = {};
    GetClientRect(host_, &rc);
    // A zero-sized (minimized) client area keeps the old buffers.
    if (rc.right <= 0 || rc.bottom <= 0) return;
    // Nothing changed: no new surface, so the root's drawing survives repeated WM_SIZE.
    if (back_ && back_.width() == rc.right && back_.height() == rc.bottom &&
        root_->width() == rc.right && root_->height() == rc.bottom)
        return;
    if (back_.width() != rc.right || back_.height() != rc.bottom) back_.create(rc.right, rc.bottom);
    root_->rect_ = rc;
    giveSurface(root_);
    dirty_ = true;
}

void Scene::giveSurface(Element* e) {
    e->surface_.create(e->width(), e->height());
    e->surfaceReady();
}

void Scene::setRoot(RootElement* root) {
    if (!root) root = plain_;
    if (root == root_) return;
    // A root taken from another scene leaves it first; a child of this scene leaves children_ so
    // it is never composed twice.
    if (root->scene_ && root->scene_ != this) root->scene_->remove(root);
    if (root->scene_ == this) remove(root); // it was a child
    Element* old = root_;
    // Capture, focus and hover are cleared so input never goes to an element outside the scene.
    if (capture_ == old) release(old);
    if (focus_ == old) focus_ = nullptr;
    if (hover_ == old) hover_ = nullptr;
    old->scene_ = nullptr;
    old->surface_.reset();
    if (old != plain_) old->leftScene();
    plain_->scene_ = this; // always belongs here, in or out of use
    root_ = root;
    root_->scene_ = this;
    // A zero rect makes sizeToClient see a size mismatch and give the new root a surface even when
    // the back buffer already fits.
    root_->rect_ = {};
    sizeToClient();
    dirty_ = true;
}

void Scene::add(Element* e, const RECT& rect) {
    // An element already here is removed first, so adding it again moves it to the end, on top of
    // the others.
    if (!e || e == root_ || e == plain_) return;
    if (e->scene_) e->scene_->remove(e);
    e->scene_ = this;
    e->rect_ = rect;
    children_.push_back(e);
    giveSurface(e);
    dirty_ = true;
}

void Scene::remove(Element* e) {
    if (!e || e->scene_ != this || e == plain_) return;
    if (e == root_) {
        // Through setRoot, so the plain root takes the client area and gets its surface.
        setRoot(nullptr);
        return;
    }
    children_.erase(std::remove(children_.begin(), children_.end(), e), children_.end());
    if (capture_ == e) release(e);
    if (focus_ == e) focus_ = nullptr;
    if (hover_ == e) hover_ = nullptr;
    e->scene_ = nullptr;
    e->surface_.reset();
    dirty_ = true;
}

void Scene::tick() {
    if (dirty_ && !composing_) compose();
}

void Scene::compose() {
    // UpdateWindow sends WM_PAINT at once; this flag keeps paint and tick from composing inside a
    // composition.
    if (composing_) return;
    composing_ = true;
    composeBuffer();
    InvalidateRect(host_, nullptr, FALSE);
    UpdateWindow(host_);
    composing_ = false;
}

void Scene::composeBuffer() {
    // Cleared even without a back buffer, so an unsized scene does not try again on every tick.
    dirty_ = false;
    if (!back_) return;
    ++compositions_;
    // Pending GDI drawing into element surfaces must land before memcpy reads their pixels.
    GdiFlush();
    const Surface& rs = root_->surface_;
    const size_t count = static_cast<size_t>(back_.width()) * back_.height();
    const bool rootShown = root_->visible_ && rs && root_->opacity_ > 0;
    // Fast path: a fully opaque root of the buffer's size is copied as it is.
    if (rootShown && root_->opacity_ == 255 && rs.width() == back_.width() &&
        rs.height() == back_.height()) {
        // Over black, an opaque-constant blend of premultiplied pixels is the pixels themselves.
        std::memcpy(back_.pixels(), rs.pixels(), count * sizeof(uint32_t));
    } else {
        // Otherwise black, then the root blended at its opacity; a root surface smaller than the
        // buffer leaves the rest black.
        std::memset(back_.pixels(), 0, count * sizeof(uint32_t));
        if (rootShown)
            alphaBlend(back_.dc(), 0, 0, rs.width(), rs.height(), rs.dc(), 0, 0, root_->opacity_);
    }
    RECT clip = {};
    // The clip limits only the children; the root is already drawn.
    const bool clipped = root_->contentClip(clip);
    if (clipped) {
        SaveDC(back_.dc());
        IntersectClipRect(back_.dc(), clip.left, clip.top, clip.right, clip.bottom);
    }
    // In order, so later children cover earlier ones, matching hit()'s search from the back.
    for (Element* c : children_) {
        if (!c->visible_ || !c->surface_ || c->opacity_ == 0) continue;
        alphaBlend(back_.dc(), c->rect_.left, c->rect_.top, c->surface_.width(),
                   c->surface_.height(), c->surface_.dc(), 0, 0, c->opacity_);
    }
    if (clipped) RestoreDC(back_.dc(), -1);
    GdiFlush();
    if (compositions_ == 1) trace::mark("first composition");
}

void Scene::paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(host_, &ps);
    if (dirty_ && !composing_) { // shown before the first tick
        composing_ = true;
        composeBuffer();
        composing_ = false;
    }
    // Only the invalid rectangle is copied; BeginPaint can return no DC.
    if (dc && back_) {
        const RECT& r = ps.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, back_.dc(), r.left, r.top,
               SRCCOPY);
    }
    EndPaint(host_, &ps);
}

LRESULT Scene::passOn(UINT msg, WPARAM wp, LPARAM lp) {
    return Subclass::passOn(kHookKey, host_, msg, wp, lp);
}

LRESULT CALLBACK Scene::hookProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Scene* scene = windowObjectInProcedure<Scene>(hwnd, kSceneKind);
    if (!scene) return Subclass::passOn(kHookKey, hwnd, msg, wp, lp); // left in the chain
    return scene->handle(msg, wp, lp);
}

LRESULT Scene::handle(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCDESTROY) {
        // Previous procedures handle WM_NCDESTROY first; the result is kept because this object is
        // deleted before returning.
        const LRESULT r = passOn(msg, wp, lp);
        unhook();
        delete this;
        return r;
    }
    LRESULT result = 0;
    // The root sees each message first, then the scene's input routing, then the scene's own
    // messages.
    if (root_->hostMessage(host_, msg, wp, lp, result)) return result;
    if (input(msg, wp, lp, result)) return result;
    switch (msg) {
    case WM_TIMER:
        if (wp == timerId(host_)) {
            tick();
            return 0;
        }
        break;
    case WM_PAINT:
        paint();
        return 0;
    case WM_ERASEBKGND:
        return 1; // the back buffer covers the whole client area
    case WM_SIZE:
        if (wp != SIZE_MINIMIZED) sizeToClient();
        break;
    default:
        break;
    }
    return passOn(msg, wp, lp);
}

} // namespace qv::ui

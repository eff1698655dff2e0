#include "uikit/win/unit_window.h"
#include "uikit/win/scene.h"

#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "runtime/win/startup_trace.h"

namespace qv::ui {

namespace {

// The scenes of the process, looked up on every message of a host: a list
// here costs nothing, where a window property would ask the window server
// each time (a timer tick included).
std::vector<Scene*>& scenes() {
    static std::vector<Scene*> list;
    return list;
}

// The scene's timer on the host takes the host's handle as its id.
UINT_PTR timerId(HWND host) {
    return reinterpret_cast<UINT_PTR>(host);
}

uint32_t opaque(COLORREF c) {
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) |
           (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// The host class's background brush as one colour: a system colour index + 1
// or a solid brush. False when the class has none (or a patterned one).
bool classBackground(HWND host, COLORREF& colour) {
    const uintptr_t value = static_cast<uintptr_t>(GetClassLongPtrA(host, GCLP_HBRBACKGROUND));
    if (!value) return false;
    if (value <= COLOR_MENUBAR + 1) {
        colour = GetSysColor(static_cast<int>(value) - 1);
        return true;
    }
    LOGBRUSH lb = {};
    if (GetObjectA(reinterpret_cast<HBRUSH>(value), sizeof lb, &lb) != sizeof lb ||
        lb.lbStyle != BS_SOLID)
        return false;
    colour = lb.lbColor;
    return true;
}

// imm32, looked up by name: the committed string of the host's input context.
std::wstring imeResultString(HWND host) {
    using GetContextFn = HIMC(WINAPI*)(HWND);
    using GetStringFn = LONG(WINAPI*)(HIMC, DWORD, LPVOID, DWORD);
    using ReleaseContextFn = BOOL(WINAPI*)(HWND, HIMC);
    static HMODULE imm = LoadLibraryA("imm32.dll");
    if (!imm) return {};
    static auto getContext = reinterpret_cast<GetContextFn>(
        reinterpret_cast<void*>(GetProcAddress(imm, "ImmGetContext")));
    static auto getString = reinterpret_cast<GetStringFn>(
        reinterpret_cast<void*>(GetProcAddress(imm, "ImmGetCompositionStringW")));
    static auto releaseContext = reinterpret_cast<ReleaseContextFn>(
        reinterpret_cast<void*>(GetProcAddress(imm, "ImmReleaseContext")));
    if (!getContext || !getString || !releaseContext) return {};
    HIMC imc = getContext(host);
    if (!imc) return {};
    std::wstring text;
    const LONG bytes = getString(imc, GCS_RESULTSTR, nullptr, 0);
    if (bytes > 0) {
        text.resize(static_cast<size_t>(bytes) / sizeof(wchar_t));
        const LONG got = getString(imc, GCS_RESULTSTR, text.data(), static_cast<DWORD>(bytes));
        text.resize(got > 0 ? static_cast<size_t>(got) / sizeof(wchar_t) : 0);
    }
    releaseContext(host, imc);
    return text;
}

Point at(LPARAM lp) {
    return {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
}

} // namespace

// ---- Element ----------------------------------------------------------------

Element::~Element() {
    if (scene_) scene_->remove(this);
}

void Element::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    redraw();
}

void Element::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    redraw();
    visibilityChanged(visible);
}

void Element::setDisabled(bool disabled) {
    disabled_ = disabled;
}

void Element::setRect(const RECT& rect) {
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
        if (classBackground(host_, colour)) surface().fill(opaque(colour));
        redraw();
    }

  private:
    HWND host_;
};

// ---- Scene --------------------------------------------------------------------

Scene* Scene::of(HWND host) {
    if (!host) return nullptr;
    for (Scene* s : scenes())
        if (s->host_ == host) return s;
    return nullptr;
}

Scene* Scene::attach(HWND host, RootElement* root) {
    if (!host || !IsWindow(host)) return nullptr;
    Scene* scene = of(host);
    if (!scene) {
        scene = new Scene(host);
        if (!root) scene->sizeToClient(); // the plain root gets its surface
    }
    if (root) scene->setRoot(root);
    return scene;
}

Scene::Scene(HWND host) : host_(host), plain_(new PlainRoot(host)), root_(plain_) {
    plain_->scene_ = this;
    scenes().push_back(this);
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Scene::hookProc)));
    SetTimer(host_, timerId(host_), kTimerMs, nullptr);
}

Scene::~Scene() {
    plain_->scene_ = nullptr;
    delete plain_;
}

void Scene::unhook() {
    KillTimer(host_, timerId(host_));
    if (GetWindowLongPtrA(host_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&Scene::hookProc))
        SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    std::erase(scenes(), this);
    capture_ = focus_ = hover_ = nullptr;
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
    if (rc.right <= 0 || rc.bottom <= 0) return;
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
    if (root->scene_ && root->scene_ != this) root->scene_->remove(root);
    if (root->scene_ == this) remove(root); // it was a child
    Element* old = root_;
    if (capture_ == old) release(old);
    if (focus_ == old) focus_ = nullptr;
    if (hover_ == old) hover_ = nullptr;
    old->scene_ = nullptr;
    old->surface_.reset();
    if (old != plain_) old->leftScene();
    plain_->scene_ = this; // always belongs here, in or out of use
    root_ = root;
    root_->scene_ = this;
    root_->rect_ = {};
    sizeToClient();
    dirty_ = true;
}

void Scene::add(Element* e, const RECT& rect) {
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
    if (composing_) return;
    composing_ = true;
    composeBuffer();
    InvalidateRect(host_, nullptr, FALSE);
    UpdateWindow(host_);
    composing_ = false;
}

void Scene::composeBuffer() {
    dirty_ = false;
    if (!back_) return;
    ++compositions_;
    GdiFlush();
    const Surface& rs = root_->surface_;
    const size_t count = static_cast<size_t>(back_.width()) * back_.height();
    const bool rootShown = root_->visible_ && rs && root_->opacity_ > 0;
    if (rootShown && root_->opacity_ == 255 && rs.width() == back_.width() &&
        rs.height() == back_.height()) {
        // Over black, an opaque-constant blend of premultiplied pixels is the pixels themselves.
        std::memcpy(back_.pixels(), rs.pixels(), count * sizeof(uint32_t));
    } else {
        std::memset(back_.pixels(), 0, count * sizeof(uint32_t));
        if (rootShown)
            alphaBlend(back_.dc(), 0, 0, rs.width(), rs.height(), rs.dc(), 0, 0, root_->opacity_);
    }
    RECT clip = {};
    const bool clipped = root_->contentClip(clip);
    if (clipped) {
        SaveDC(back_.dc());
        IntersectClipRect(back_.dc(), clip.left, clip.top, clip.right, clip.bottom);
    }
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
    if (dc && back_) {
        const RECT& r = ps.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, back_.dc(), r.left, r.top,
               SRCCOPY);
    }
    EndPaint(host_, &ps);
}

void Scene::capture(Element* e) {
    if (!e || e->scene_ != this) return;
    capture_ = e;
    if (GetCapture() != host_) SetCapture(host_);
}

void Scene::release(Element* e) {
    if (!e || capture_ != e) return;
    capture_ = nullptr;
    if (GetCapture() == host_) ReleaseCapture();
}

void Scene::focus(Element* e) {
    if (e == focus_) return;
    Element* old = focus_;
    focus_ = e;
    if (old) old->focusChanged(false);
    if (focus_ == e && e) e->focusChanged(true);
}

Element* Scene::hit(Point p) const {
    if (root_->mouseBelongsToChildren(p)) {
        const POINT pt = {p.x, p.y};
        for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
            Element* c = *it;
            if (c->visible_ && !c->disabled_ && PtInRect(&c->rect_, pt)) return c;
        }
    }
    return root_;
}

void Scene::setHover(Element* e, Point p) {
    if (e == hover_) return;
    Element* old = hover_;
    hover_ = e;
    if (old) old->mouse({MouseAction::Leave, {p.x - old->rect_.left, p.y - old->rect_.top}, 0});
    if (e && hover_ == e)
        e->mouse({MouseAction::Enter, {p.x - e->rect_.left, p.y - e->rect_.top}, 0});
}

LRESULT Scene::routeMouse(MouseAction action, Point p, UINT msg, WPARAM wp, LPARAM lp) {
    const HWND host = host_;
    const WNDPROC previous = previous_;
    Element* target = capture_ ? capture_ : hit(p);
    if (action != MouseAction::Wheel) {
        setHover(target, p);
        if (!trackingLeave_) {
            TRACKMOUSEEVENT t = {sizeof t, TME_LEAVE, host_, 0};
            trackingLeave_ = TrackMouseEvent(&t) != FALSE;
        }
    }
    const bool press = action == MouseAction::LeftDown || action == MouseAction::RightDown ||
                       action == MouseAction::LeftDouble || action == MouseAction::RightDouble;
    if (press && target != root_) focus(target);
    const MouseInput in = {action, {p.x - target->rect_.left, p.y - target->rect_.top}, wp};
    if (target->mouse(in)) return 0;
    // The element's handlers may have ended the host.
    return IsWindow(host) ? CallWindowProcA(previous, host, msg, wp, lp) : 0;
}

bool Scene::routeIme(const wchar_t* units, size_t count) {
    return focus_ && count && focus_->imeResult(units, count);
}

LRESULT Scene::imeComposition(WPARAM wp, LPARAM lp) {
    if ((lp & GCS_RESULTSTR) && focus_) {
        const std::wstring text = imeResultString(host_);
        if (!text.empty() && routeIme(text.data(), text.size())) return 0;
    }
    return passOn(WM_IME_COMPOSITION, wp, lp);
}

LRESULT Scene::passOn(UINT msg, WPARAM wp, LPARAM lp) {
    return CallWindowProcA(previous_, host_, msg, wp, lp);
}

LRESULT CALLBACK Scene::hookProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Scene* scene = of(hwnd);
    if (!scene) return DefWindowProcA(hwnd, msg, wp, lp);
    return scene->handle(msg, wp, lp);
}

LRESULT Scene::handle(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCDESTROY) {
        const LRESULT r = passOn(msg, wp, lp);
        unhook();
        delete this;
        return r;
    }
    LRESULT result = 0;
    if (root_->hostMessage(host_, msg, wp, lp, result)) return result;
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
    case WM_MOUSEMOVE:
        return routeMouse(MouseAction::Move, at(lp), msg, wp, lp);
    case WM_LBUTTONDOWN:
        return routeMouse(MouseAction::LeftDown, at(lp), msg, wp, lp);
    case WM_LBUTTONUP:
        return routeMouse(MouseAction::LeftUp, at(lp), msg, wp, lp);
    case WM_LBUTTONDBLCLK:
        return routeMouse(MouseAction::LeftDouble, at(lp), msg, wp, lp);
    case WM_RBUTTONDOWN:
        return routeMouse(MouseAction::RightDown, at(lp), msg, wp, lp);
    case WM_RBUTTONUP:
        return routeMouse(MouseAction::RightUp, at(lp), msg, wp, lp);
    case WM_RBUTTONDBLCLK:
        return routeMouse(MouseAction::RightDouble, at(lp), msg, wp, lp);
    case WM_MOUSEWHEEL: { // screen coordinates
        POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ScreenToClient(host_, &pt);
        return routeMouse(MouseAction::Wheel, {pt.x, pt.y}, msg, wp, lp);
    }
    case WM_MOUSELEAVE:
        trackingLeave_ = false;
        if (!capture_) setHover(nullptr, {});
        break;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lp) != host_) capture_ = nullptr;
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        if (focus_ && focus_->key(msg, wp, lp)) return 0;
        break;
    case WM_IME_CHAR: {
        wchar_t unit[2] = {};
        const int n = imeCharUnits(host_, wp, unit);
        if (n > 0 && routeIme(unit, static_cast<size_t>(n))) return 0;
        break;
    }
    case WM_IME_COMPOSITION:
        return imeComposition(wp, lp);
    case WM_SETFOCUS:
        if (focus_) focus_->focusChanged(true);
        break;
    case WM_KILLFOCUS:
        if (focus_) focus_->focusChanged(false);
        break;
    default:
        break;
    }
    return passOn(msg, wp, lp);
}

} // namespace qv::ui

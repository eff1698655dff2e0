// The scene's input: the mouse to the element under it (or the one holding
// the capture), keys, characters and IME strings to the focused element.
#include "uikit/win/scene.h"

#include <imm.h>
#include <windowsx.h>

#include <string>

#include "runtime/win/library_function.h"
#include "runtime/win/subclass.h"
#include "uikit/win/ime_char.h"

namespace qv::ui {

namespace {

// imm32, looked up by name: the committed string of the host's input context.
std::wstring imeResultString(HWND host) {
    using GetContextFn = HIMC(WINAPI*)(HWND);
    using GetStringFn = LONG(WINAPI*)(HIMC, DWORD, LPVOID, DWORD);
    using ReleaseContextFn = BOOL(WINAPI*)(HWND, HIMC);
    // imm32 is loaded and its functions looked up once (function-local statics); without any of
    // them the string is empty and the IME result is not taken.
    static HMODULE imm = LoadLibraryA("imm32.dll");
    if (!imm) return {};
    static auto getContext = libraryFunction<GetContextFn>(imm, "ImmGetContext");
    static auto getString = libraryFunction<GetStringFn>(imm, "ImmGetCompositionStringW");
    static auto releaseContext = libraryFunction<ReleaseContextFn>(imm, "ImmReleaseContext");
    if (!getContext || !getString || !releaseContext) return {};
    HIMC imc = getContext(host);
    if (!imc) return {};
    std::wstring text;
    // A null buffer asks for the size in bytes, so 10 bytes make 5 UTF-16 units; the second call's
    // count (negative on error) trims the string.
    const LONG bytes = getString(imc, GCS_RESULTSTR, nullptr, 0);
    if (bytes > 0) {
        text.resize(static_cast<size_t>(bytes) / sizeof(wchar_t));
        const LONG got = getString(imc, GCS_RESULTSTR, text.data(), static_cast<DWORD>(bytes));
        text.resize(got > 0 ? static_cast<size_t>(got) / sizeof(wchar_t) : 0);
    }
    // The context is released on every path after it was obtained.
    releaseContext(host, imc);
    return text;
}

// GET_X_LPARAM sign-extends, so positions left of or above the client area (under capture) come
// out negative.
Point at(LPARAM lp) {
    return {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
}

} // namespace

void Scene::capture(Element* e) {
    // Only an element of this scene can capture; the host then gets mouse messages from outside
    // its area too.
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
    // Already focused: no focusChanged calls.
    if (e == focus_) return;
    Element* old = focus_;
    focus_ = e;
    if (old) old->focusChanged(false);
    // The old element's handler may have moved the focus; the new one is then not told.
    if (focus_ == e && e) e->focusChanged(true);
}

Element* Scene::hit(Point p) const {
    if (root_->mouseBelongsToChildren(p)) {
        const POINT pt = {p.x, p.y};
        // From the back, since the last child is drawn on top; invisible and disabled children are
        // skipped, and every miss goes to the root.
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
    // The old element's Leave handler may have changed the hover; then e hears no Enter.
    if (e && hover_ == e)
        e->mouse({MouseAction::Enter, {p.x - e->rect_.left, p.y - e->rect_.top}, 0});
}

LRESULT Scene::routeMouse(MouseAction action, Point p, UINT msg, WPARAM wp, LPARAM lp) {
    // Kept in a local because an element's handler may destroy the host, and with it this scene.
    const HWND host = host_;
    // The captured element gets every mouse message, even outside its rect, with coordinates that
    // may be negative.
    Element* target = capture_ ? capture_ : hit(p);
    // A wheel turn leaves the hover and the leave tracking as they are.
    if (action != MouseAction::Wheel) {
        setHover(target, p);
        // A leave is watched for while the element under the pointer listens:
        // one that does not has nothing to lose by a late Leave, nor by a
        // missing Enter when the pointer comes back to it.
        const bool wanted = hover_ && hover_->hearsLeave();
        if (wanted != trackingLeave_) {
            TRACKMOUSEEVENT t = {sizeof t,
                                 static_cast<DWORD>(wanted ? TME_LEAVE : TME_LEAVE | TME_CANCEL),
                                 host_, 0};
            // Requested only on a change; trackingLeave_ is true only when the request succeeded
            // and a leave is wanted.
            trackingLeave_ = TrackMouseEvent(&t) != FALSE && wanted;
        }
    }
    const bool press = action == MouseAction::LeftDown || action == MouseAction::RightDown ||
                       action == MouseAction::LeftDouble || action == MouseAction::RightDouble;
    // A press focuses the element under the pointer, but a press on the root keeps the current
    // focus.
    if (press && target != root_) focus(target);
    const MouseInput in = {action, {p.x - target->rect_.left, p.y - target->rect_.top}, wp};
    if (target->mouse(in)) return 0;
    // The element's handlers may have ended the host.
    return IsWindow(host) ? Subclass::passOn(kHookKey, host, msg, wp, lp) : 0;
}

bool Scene::routeIme(const wchar_t* units, size_t count) {
    // Empty strings never reach the element.
    return focus_ && count && focus_->imeResult(units, count);
}

bool Scene::imeResultTaken(LPARAM lp) {
    // Only a message carrying a result string, and only with a focused element, reads the IME
    // string.
    if (!(lp & GCS_RESULTSTR) || !focus_) return false;
    const std::wstring text = imeResultString(host_);
    return !text.empty() && routeIme(text.data(), text.size());
}

bool Scene::input(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    result = 0;
    switch (msg) {
    case WM_MOUSEMOVE:
        result = routeMouse(MouseAction::Move, at(lp), msg, wp, lp);
        return true;
    case WM_LBUTTONDOWN:
        result = routeMouse(MouseAction::LeftDown, at(lp), msg, wp, lp);
        return true;
    case WM_LBUTTONUP:
        result = routeMouse(MouseAction::LeftUp, at(lp), msg, wp, lp);
        return true;
    case WM_LBUTTONDBLCLK:
        result = routeMouse(MouseAction::LeftDouble, at(lp), msg, wp, lp);
        return true;
    case WM_RBUTTONDOWN:
        result = routeMouse(MouseAction::RightDown, at(lp), msg, wp, lp);
        return true;
    case WM_RBUTTONUP:
        result = routeMouse(MouseAction::RightUp, at(lp), msg, wp, lp);
        return true;
    case WM_RBUTTONDBLCLK:
        result = routeMouse(MouseAction::RightDouble, at(lp), msg, wp, lp);
        return true;
    case WM_MOUSEWHEEL: { // screen coordinates
        POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ScreenToClient(host_, &pt);
        result = routeMouse(MouseAction::Wheel, {pt.x, pt.y}, msg, wp, lp);
        return true;
    }
    case WM_MOUSELEAVE:
        // The system ends tracking once it sends WM_MOUSELEAVE; under capture the hover is kept.
        trackingLeave_ = false;
        if (!capture_) setHover(nullptr, {});
        break;
    case WM_CAPTURECHANGED:
        // Another window took the capture: the element loses it without a release call.
        if (reinterpret_cast<HWND>(lp) != host_) capture_ = nullptr;
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        // Keys the focused element does not answer go on to the previous procedure.
        if (focus_ && focus_->key(msg, wp, lp)) return true;
        break;
    case WM_IME_CHAR: {
        wchar_t unit[2] = {};
        // Up to two UTF-16 units, e.g. a surrogate pair.
        const int n = imeCharUnits(host_, wp, unit);
        if (n > 0 && routeIme(unit, static_cast<size_t>(n))) return true;
        break;
    }
    case WM_IME_COMPOSITION:
        // True (result 0) only when the focused element took the string; otherwise the previous
        // procedure handles it.
        return imeResultTaken(lp);
    case WM_SETFOCUS:
        // The host's own focus change is passed to the focused element; focus_ stays as it is.
        if (focus_) focus_->focusChanged(true);
        break;
    case WM_KILLFOCUS:
        if (focus_) focus_->focusChanged(false);
        break;
    default:
        break;
    }
    return false;
}

} // namespace qv::ui

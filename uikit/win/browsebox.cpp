/*
 * Runs the BrowseboxEx web view. create makes the hidden unit window and the object. start reads
 * the properties, sets up the engine view, joins the host's scene and loads the page. A thread
 * timer, found through g_timers by its id, calls paint; when the engine reports changes, paint
 * copies the page into the element's surface inside a frame band. Mouse, key, IME and focus input
 * are passed to the engine in page coordinates and raised as unit events. Teardown happens at
 * WM_DESTROY, and the object deletes itself at WM_NCDESTROY.
 */
#include "uikit/win/browsebox.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "runtime/format/template.h"
#include "runtime/win/startup_trace.h"
#include "runtime/win/wide_text.h"
#include "runtime/win/window_object.h"
#include "uikit/win/qv_ui.h"
#include "runtime/win/unit_window.h"

namespace qv::ui {

namespace {

// Transparent white: what the element surface is cleared to before a paint.
constexpr uint32_t kClear = 0x00FFFFFF;
// Stands in for the built-in frame's picture, which this geometry never shows.
constexpr uint32_t kFrameBand = 0xFFD8D8D8;

// The views whose paint timer runs, by the thread timer's id.
std::vector<std::pair<UINT_PTR, Browsebox*>> g_timers;

bool keyDown(int virtualKey) {
    // The high bit reports whether the key is down at the moment of the call.
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

} // namespace

UnitObject* Browsebox::create(const CreateParams& params) {
    // The engine library is loaded before the window and the view that depend on it.
    wke::loadLibrary();
    trace::mark("engine loaded");
    HWND hwnd = createUnitWindow(params, kClassName, &Browsebox::windowProc,
                                 reinterpret_cast<LPCSTR>(IDC_ARROW));
    // Without a window no object is made, and the caller gets null.
    if (!hwnd) return nullptr;
    auto* box = new Browsebox(hwnd, params);
    box->start(params);
    return box;
}

Browsebox::Browsebox(HWND hwnd, const CreateParams& params)
    : hwnd_(hwnd), windowId_(params.windowId), unitId_(params.unitId) {
    // The binding is what lets windowProc find this object from the window handle.
    bindWindowObject(hwnd_, kClassName, this);
}

Browsebox::~Browsebox() {
    tearDown();
}

void Browsebox::start(const CreateParams& params) {
    // A null data pointer gives empty data whatever size is passed.
    const std::string_view data(reinterpret_cast<const char*>(params.data),
                                params.data ? params.size : 0);
    const BrowseboxExProperties props = readBrowseboxExProperties(data);

    wke::init();
    trace::mark("engine initialised");
    view_ = wke::createWebView();
    wke::globalExec(view_);
    wke::setTransparent(view_, props.transparentBackground != 0);
    wke::setCookieEnabled(view_, props.cookiesEnabled != 0);
    // Both are stored in tenths: 100 is a volume of 10.0, 9 a zoom of 90 %.
    wke::setMediaVolume(view_, static_cast<float>(props.mediaVolume) / 10.0f);
    wke::setZoomFactor(view_, static_cast<float>(props.zoom) / 10.0f);

    // The margins are kept here; surfaceReady subtracts them from the element size, and pointer
    // input subtracts them from positions.
    margins_ = browseboxFrameMargins(props);

    // The element: joining the scene hands it its surface, which sizes the
    // page and paints it for the first time.
    setOpacity(static_cast<uint8_t>(std::clamp<int32_t>(props.elementOpacity, 0, 255)));
    setDisabled(props.elementDisabled != 0);
    setVisible(props.elementVisible != 0);
    // Without a scene the element never gets a surface, and paint returns at once.
    if (Scene* scene = Scene::attach(params.parent))
        scene->add(this, RECT{params.left, params.top, params.left + params.width,
                              params.top + params.height});

    // The table is Handlers' first member. The pointer handed to the engine can therefore be cast
    // back to Handlers in titleChanged and urlChanged to reach the owner.
    handlers_.table = {&Browsebox::titleChanged, &Browsebox::urlChanged};
    handlers_.owner = this;
    wke::setClientHandler(view_, &handlers_.table);

    // The handlers are set first, so they are in place before the page starts loading.
    load(props);
    trace::mark("page requested");
    // A unit hidden at creation gets no timer until visibilityChanged shows it.
    if (visible()) startTimer();
}

void Browsebox::load(const BrowseboxExProperties& props) {
    if (!props.address.empty()) {
        const std::wstring address = wideFromGbk(props.address);
        // An address naming an existing file loads as a file; anything else loads as a URL.
        if (GetFileAttributesW(address.c_str()) != INVALID_FILE_ATTRIBUTES)
            wke::loadFileW(view_, address.c_str());
        else
            wke::loadURLW(view_, address.c_str());
        return;
    }
    if (props.html.empty()) {
        wke::loadHTML(view_, nullptr);
        return;
    }
    // The block's bytes as they are, with two zero bytes after them so that
    // neither a narrow nor a wide reading runs past the end.
    std::string html(props.html);
    html.append(2, '\0');
    wke::loadHTML(view_, html.c_str());
}

void Browsebox::tearDown() {
    // Both WM_DESTROY and the destructor call this; the flag makes the second call do nothing.
    if (tornDown_) return;
    tornDown_ = true;
    // The timer stops and the element leaves the scene before the view is destroyed, so no tick or
    // surface event reaches a destroyed view.
    stopTimer();
    if (Scene* s = scene()) s->remove(this); // the element and its frame
    pageBitmap_.reset();
    wke::destroyWebView(view_);
    view_ = nullptr;
    wke::shutdown();
}

void Browsebox::startTimer() {
    if (timer_) return;
    timer_ = SetTimer(nullptr, 0, kPaintMs, &Browsebox::timerProc);
    // If SetTimer fails, no entry is recorded, and timer_ stays 0 so a later call can try again.
    if (!timer_) return;
    g_timers.emplace_back(timer_, this);
    // The page's timer and the scene's keep the same period: started
    // together they wake the thread once for both.
    static_assert(kPaintMs == Scene::kTimerMs);
    if (Scene* s = scene()) s->alignTick();
}

void Browsebox::stopTimer() {
    if (!timer_) return;
    KillTimer(nullptr, timer_);
    // The entry is removed so timerProc can no longer reach this object once it is freed.
    std::erase_if(g_timers, [this](const auto& t) { return t.second == this; });
    timer_ = 0;
}

void CALLBACK Browsebox::timerProc(HWND, UINT, UINT_PTR id, DWORD) {
    // Timers made without a window are told apart only by id, so the id is looked up in g_timers.
    for (const auto& [timer, box] : g_timers)
        if (timer == id) {
            box->paint();
            return;
        }
}

void Browsebox::surfaceReady() {
    if (!surface()) return;
    // The page is the element's size less the margins, and the engine view and bitmap are sized to
    // match.
    page_ = pageSizeFor(width(), height(), margins_);
    wke::resize(view_, page_.width, page_.height);
    // The old bitmap is released before one of the new size is made.
    pageBitmap_.reset();
    pageBitmap_.create(page_.width, page_.height);
    paint();
}

void Browsebox::paint() {
    Surface& s = surface();
    // Ticks that find nothing new in the engine do no work.
    if (!s || !view_ || !wke::isDirty(view_)) return;
    // Clear, then frame, then page: the page is copied over the band at the margin offset.
    s.fill(kClear);
    drawFrame();
    if (pageBitmap_) {
        wke::paint(view_, pageBitmap_.pixels(), 0);
        BitBlt(s.dc(), margins_.left, margins_.top, page_.width, page_.height, pageBitmap_.dc(), 0,
               0, SRCCOPY);
    }
    redraw();
}

void Browsebox::drawFrame() {
    // With all margins 0 the page fills the element and there is no band to draw.
    if (margins_ == Margins{}) return;
    Surface& s = surface();
    const int w = s.width(), h = s.height();
    const int pageBottom = margins_.top + page_.height;
    // Top and bottom bands run the full width, and the side bands fill between them. For w 200,
    // left margin 2 and page width 196, the right band covers columns 198 to 200.
    s.fill(RECT{0, 0, w, margins_.top}, kFrameBand);
    s.fill(RECT{0, pageBottom, w, h}, kFrameBand);
    s.fill(RECT{0, margins_.top, margins_.left, pageBottom}, kFrameBand);
    s.fill(RECT{margins_.left + page_.width, margins_.top, w, pageBottom}, kFrameBand);
}

void Browsebox::raise(int32_t event, intptr_t first, intptr_t second) {
    raiseEvent(windowId_, unitId_, event, first, second);
}

void Browsebox::pointer(PointerInput input, const MouseInput& in, int32_t event) {
    // The routed call says whether to take or release the scene's pointer capture and whether the
    // engine gets the event. The unit event is raised in every case, with the element position
    // packed into the second value.
    const EngineMouseCall call = routePointer(input, elementToPage(in.at, margins_), page_,
                                              keyDown(VK_SHIFT), keyDown(VK_CONTROL), held_);
    if (Scene* s = scene()) {
        if (call.capture == CaptureChange::Take) s->capture(this);
        if (call.capture == CaptureChange::Release) s->release(this);
    }
    if (call.pass) wke::mouseEvent(view_, call.message, call.x, call.y, call.flags);
    raise(event, static_cast<intptr_t>(in.wParam), MAKELPARAM(in.at.x, in.at.y));
}

// The pointer's crossings only raise the unit's events: it hears a leave
// when the unit that answers its events (itself, or the one it is linked to)
// binds either crossing. Unknown to the framework, it listens.
bool Browsebox::hearsLeave() const {
    // The template lookup runs once; the answer is cached in hearsLeave_.
    if (hearsLeave_ >= 0) return hearsLeave_ != 0;
    namespace ev = browsebox_event;
    // If the window or unit cannot be found in the loaded template, the unit listens.
    bool hears = true;
    const NotifyFn notify = notifySystem();
    const auto* windows = notify ? reinterpret_cast<const std::vector<TemplateWindow>*>(
                                       notify(notify::LoadedWindows, 0, 0))
                                 : nullptr;
    const TemplateWindow* window = windows ? findWindow(*windows, windowId_) : nullptr;
    const int pos = window ? findUnit(*window, unitId_) : -1;
    if (pos >= 0) {
        hears = false;
        for (const Binding& b :
             window->units[static_cast<size_t>(bindingUnit(*window, pos))].bindings)
            if (b.handlerRef != -1 && (b.event == ev::PointerEntered || b.event == ev::PointerLeft))
                hears = true;
    }
    hearsLeave_ = hears ? 1 : 0;
    return hears;
}

bool Browsebox::mouse(const MouseInput& in) {
    namespace ev = browsebox_event;
    const intptr_t where = MAKELPARAM(in.at.x, in.at.y);
    switch (in.action) {
    case MouseAction::Move:
        pointer(PointerInput::Move, in, ev::MouseMoved);
        break;
    case MouseAction::LeftDown:
        pointer(PointerInput::LeftDown, in, ev::LeftPressed);
        break;
    case MouseAction::LeftUp:
        pointer(PointerInput::LeftUp, in, ev::LeftReleased);
        break;
    case MouseAction::RightDown:
        pointer(PointerInput::RightDown, in, ev::RightPressed);
        break;
    case MouseAction::RightUp:
        pointer(PointerInput::RightUp, in, ev::RightReleased);
        break;
    case MouseAction::Wheel: {
        const Point p = elementToPage(in.at, margins_);
        // The wheel goes straight to the engine in page coordinates without passing through
        // routePointer.
        wke::mouseWheel(view_, p.x, p.y, wheelDelta(in.wParam),
                        mouseFlags(held_, keyDown(VK_SHIFT), keyDown(VK_CONTROL)));
        raise(ev::Wheel, static_cast<intptr_t>(in.wParam), where);
        break;
    }
    case MouseAction::LeftDouble: // double-clicks and crossings stay with the unit
        raise(ev::LeftDoubleClicked, static_cast<intptr_t>(in.wParam), where);
        break;
    case MouseAction::RightDouble:
        raise(ev::RightDoubleClicked, static_cast<intptr_t>(in.wParam), where);
        break;
    case MouseAction::Enter:
        raise(ev::PointerEntered, 0, where);
        break;
    case MouseAction::Leave:
        raise(ev::PointerLeft, 0, where);
        break;
    }
    // Every mouse action counts as handled.
    return true;
}

bool Browsebox::key(UINT msg, WPARAM wp, LPARAM lp) {
    const unsigned code = static_cast<unsigned>(wp);
    switch (msg) {
    case WM_KEYDOWN:
        wke::keyDown(view_, code, keyFlags(keyDown(VK_SHIFT), keyDown(VK_CONTROL)), false);
        raise(browsebox_event::Key, static_cast<intptr_t>(wp), lp);
        return true;
    case WM_KEYUP:
        wke::keyUp(view_, code, keyFlags(keyDown(VK_SHIFT), keyDown(VK_CONTROL)), false);
        raise(browsebox_event::Key, static_cast<intptr_t>(wp), lp);
        return true;
    case WM_CHAR:
        // A zero character is not passed to the engine but is still raised.
        if (static_cast<int>(code) > 0)
            wke::keyPress(view_, code, charFlags(static_cast<uint32_t>(lp)), false);
        raise(browsebox_event::Character, static_cast<intptr_t>(wp), lp);
        return true;
    default:
        // Any other message is left to the caller.
        return false;
    }
}

bool Browsebox::imeResult(const wchar_t* units, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Each UTF-16 unit goes to the engine as its own key press and is raised as a Character
        // event with 0 as the second value.
        wke::keyPress(view_, static_cast<unsigned>(units[i]), 0, false);
        raise(browsebox_event::Character, static_cast<intptr_t>(units[i]), 0);
    }
    return true;
}

void Browsebox::focusChanged(bool gained) {
    if (gained) {
        wke::focus(view_);
    } else {
        wke::unfocus(view_);
        // Once focus leaves, no button counts as held.
        held_ = {};
    }
    raise(browsebox_event::Focus, gained ? 1 : 0, 0);
}

void Browsebox::visibilityChanged(bool shown) {
    if (tornDown_) return;
    if (!shown) {
        // A hidden unit keeps no paint timer running.
        stopTimer();
        return;
    }
    if (!scene()) return; // not in a scene yet: creation starts the timer
    startTimer();
    // The element is painted at once so it does not wait for the first tick.
    paint();
}

void __cdecl Browsebox::titleChanged(const wke::ClientHandler* table, const void* title) {
    const auto* h = reinterpret_cast<const Handlers*>(table);
    // Events are raised only while the object is in a scene.
    if (h && h->owner && h->owner->scene())
        h->owner->raise(browsebox_event::TitleChanged, reinterpret_cast<intptr_t>(table),
                        reinterpret_cast<intptr_t>(title));
}

void __cdecl Browsebox::urlChanged(const wke::ClientHandler* table, const void* url) {
    const auto* h = reinterpret_cast<const Handlers*>(table);
    if (h && h->owner && h->owner->scene())
        h->owner->raise(browsebox_event::UrlChanged, reinterpret_cast<intptr_t>(table),
                        reinterpret_cast<intptr_t>(url));
}

LRESULT CALLBACK Browsebox::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* box = windowObjectInProcedure<Browsebox>(hwnd, kClassName);
    // WM_DESTROY tears the view down while the window still exists.
    if (box && msg == WM_DESTROY) box->tearDown();
    if (box && msg == WM_NCDESTROY) {
        // Default handling runs first. Then the binding is removed, the framework is told, and the
        // object is freed; box must not be used after the delete.
        const LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
        unbindWindowObject(hwnd, kClassName);
        unitDestroyed(box->windowId_, box->unitId_);
        delete box;
        return r;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace qv::ui

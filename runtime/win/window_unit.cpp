#include "runtime/win/window_unit.h"
#include <shellapi.h>
#include <windowsx.h>
#include <memory>
#include <vector>
#include "runtime/core/window_events.h"
#include "runtime/format/window_style.h"
#include "runtime/win/check.h"
#include "runtime/win/framework_seams.h"
#include "runtime/win/ico_icon.h"
#include "runtime/win/window_class.h"
#include "runtime/win/window_object.h"
#include "runtime/win/window_shape.h"

namespace qv {
namespace {

constexpr char kWindowClass[] = "QvFrameWindow";
constexpr char kWindowObject[] = "QvFrameWindow"; // the window property naming its object
bool g_inActivation = false;                      // no activation events while one is handled

IconHandle g_defaultBig, g_defaultSmall;
bool g_defaultLoaded = false;

BOOL winHelp(HWND h, const char* file, UINT command, ULONG_PTR data) {
    if (seams::winHelp) return seams::winHelp(h, file, command, data);
    return WinHelpA(h, file, command, data);
}

// Hands the window to the system's move loop, as a press on its caption does.
void dragWindow(HWND h) {
    if (seams::dragWindow) return seams::dragWindow(h);
    ReleaseCapture();
    SendMessageA(h, WM_NCLBUTTONDOWN, HTCAPTION, static_cast<LPARAM>(GetMessagePos()));
}

} // namespace

HICON defaultIcon(bool big) {
    if (!g_defaultLoaded) {
        g_defaultLoaded = true;
        HINSTANCE inst = GetModuleHandleA(nullptr);
        g_defaultBig.reset(
            static_cast<HICON>(LoadImageA(inst, "DEFAULT_ICON", IMAGE_ICON, 32, 32, 0)));
        g_defaultSmall.reset(
            static_cast<HICON>(LoadImageA(inst, "DEFAULT_ICON", IMAGE_ICON, 16, 16, 0)));
    }
    return big ? g_defaultBig.get() : g_defaultSmall.get();
}

void destroyDefaultIcons() {
    g_defaultBig.reset();
    g_defaultSmall.reset();
    g_defaultLoaded = false;
}

FrameWindow* FrameWindow::fromHwnd(HWND h) {
    return windowObject<FrameWindow>(h, kWindowObject);
}

UnitObject* FrameWindow::create(const CreateParams& p) {
    auto props = readWindowProperties(p.data, p.size);
    if (!props) return nullptr;
    // Ours until the window is complete, whatever the window does meanwhile.
    auto fw = std::make_unique<FrameWindow>();
    fw->props_ = std::move(*props);
    fw->windowId_ = p.windowId;
    fw->unitId_ = p.unitId;
    const WindowProperties& wp = fw->props_;

    FrameGeometry g;
    g.left = p.left;
    g.top = p.top;
    g.width = p.width;
    g.height = p.height;
    g.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    g.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    g.hasParent = p.parent != nullptr;
    const FrameStyle f = frameStyle(wp, p.style, g);
    const DWORD style = f.style, ex = f.exStyle;
    const int x = f.x, y = f.y;
    HWND owner = f.owner == WindowOwner::Parent        ? p.parent
                 : f.owner == WindowOwner::HiddenOwner ? framework_internal::hiddenOwner()
                                                       : nullptr;

    HINSTANCE inst = GetModuleHandleA(nullptr);
    const char* cls = wp.windowClassName.empty() ? kWindowClass : wp.windowClassName.c_str();
    WNDCLASSA wc = {};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = cls;
    QV_CHECK(ensureWindowClass(wc));
    // The menu bar stays the caller's until the window exists.
    HWND h = QV_CHECK(CreateWindowExA(ex, cls, wp.title.c_str(), style, x, y, p.width, p.height,
                                      owner, p.menu, inst, fw.get()));
    if (!h) return nullptr;
    fw->hwnd_ = h;
    fw->menuBar_.reset(p.menu);
    // A class of another's making does not route here: hook its messages.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(h, GWLP_WNDPROC)) != proc) {
        bindWindowObject(h, kWindowObject, fw.get());
        fw->hook_.attach(h);
    }

    const DWORD captionMask = style_bit::CaptionMask;
    const DWORD now = static_cast<DWORD>(GetWindowLongPtrA(h, GWL_STYLE));
    if ((now & captionMask) != (style & captionMask)) {
        SetWindowLongPtrA(h, GWL_STYLE, (now & ~captionMask) | (style & captionMask));
        SetWindowPos(h, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT r;
    GetWindowRect(h, &r);
    if (r.right - r.left != p.width || r.bottom - r.top != p.height)
        MoveWindow(h, x, y, p.width, p.height, FALSE);
    fw->setIcons();
    fw->backPicture_.load(wp.backPicture);
    if (RegionHandle rgn = windowShapeRegion(wp.shape, p.width, p.height)) rgn.applyTo(h, false);
    SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    if (WindowProperties::on(wp.alwaysOnTop))
        SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!wp.isMovable()) DeleteMenu(GetSystemMenu(h, FALSE), SC_MOVE, MF_BYCOMMAND);
    // Something may have destroyed the window on the way (a hook of the
    // thread's, say): then it is no window, and the object goes here.
    if (!IsWindow(h)) return nullptr;
    fw->ownedByWindow_ = true;
    return fw.release();
}

void FrameWindow::setIcons() {
    const std::string& ico = props_.icon;
    IconHandle big = iconFromIco(ico.data(), ico.size(), 32);
    IconHandle small = iconFromIco(ico.data(), ico.size(), 16);
    const bool own = big || small;
    SendMessageA(hwnd_, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(own ? big.get() : defaultIcon(true)));
    SendMessageA(hwnd_, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(own ? small.get() : defaultIcon(false)));
    // The icons shown before are released here; the shared defaults are never owned.
    bigIcon_ = std::move(big);
    smallIcon_ = std::move(small);
}

void FrameWindow::show() {
    switch (props_.startPosition) {
    case start_position::Minimised:
        ShowWindow(hwnd_, SW_SHOWMINIMIZED);
        break;
    case start_position::Maximised: {
        ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
        MONITORINFO mi = {};
        mi.cbSize = sizeof mi;
        if (GetMonitorInfoA(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &mi)) {
            const RECT& wa = mi.rcWork;
            SetWindowPos(hwnd_, nullptr, wa.left, wa.top, wa.right - wa.left, wa.bottom - wa.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    }
    default:
        ShowWindow(hwnd_, SW_SHOW);
        break;
    }
    HWND focus = GetFocus();
    if (focus && (focus == hwnd_ || IsChild(hwnd_, focus))) {
        uint32_t focusedUnit = 0;
        if (focus != hwnd_) {
            // The unit whose window has the focus.
            const auto* wins = reinterpret_cast<const std::vector<TemplateWindow>*>(
                NotifySystem(notify::LoadedWindows, 0, 0));
            if (const TemplateWindow* tw = wins ? findWindow(*wins, windowId_) : nullptr)
                for (const UnitRecord& u : tw->units)
                    if (!u.isMenu && u.id != tw->units[0].id)
                        if (auto* o = reinterpret_cast<UnitObject*>(
                                NotifySystem(notify::UnitObjectOrNull, windowId_, u.id));
                            o && o->hwnd() == focus)
                            focusedUnit = u.id;
        }
        raiseEvent(&NotifySystem, windowId_, focusedUnit, unit_event::FocusReceived);
    }
}

void FrameWindow::noteGeometry() {
    // As WM_MOVE and WM_SIZE would carry them: the client area's top-left
    // corner in screen (a child's: its parent's client) coordinates, and the
    // kind of size with the client area's width and height.
    POINT corner = {0, 0};
    ClientToScreen(hwnd_, &corner);
    if (HWND parent = GetAncestor(hwnd_, GA_PARENT);
        parent && (GetWindowLongPtrA(hwnd_, GWL_STYLE) & WS_CHILD))
        ScreenToClient(parent, &corner);
    RECT client = {};
    GetClientRect(hwnd_, &client);
    const WPARAM kind = IsIconic(hwnd_)   ? SIZE_MINIMIZED
                        : IsZoomed(hwnd_) ? SIZE_MAXIMIZED
                                          : SIZE_RESTORED;
    geometry_.move(MAKELPARAM(corner.x, corner.y));
    geometry_.size(kind, MAKELPARAM(client.right, client.bottom));
}

bool FrameWindow::preTranslate(const MSG& m) {
    if (!translates(m.message)) return false;
    if (m.hwnd != hwnd_ && !IsChild(hwnd_, m.hwnd)) return false;
    MSG copy = m;
    if (accelerators_ && TranslateAcceleratorA(hwnd_, accelerators_.get(), &copy)) return true;
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0,
               alt = GetKeyState(VK_MENU) < 0;
    const bool alone = !shift && !ctrl && !alt;
    if (unitWantsKey(m)) return false;
    switch (m.wParam) {
    case VK_ESCAPE:
        if (alone && WindowProperties::on(props_.escCloses)) {
            SendMessageA(hwnd_, WM_CLOSE, 0, 0);
            return true;
        }
        break;
    case VK_RETURN:
        if (alone && WindowProperties::on(props_.enterMovesFocus)) {
            moveFocus(m.hwnd, false);
            return true;
        }
        break;
    case VK_F1:
        if (alone && WindowProperties::on(props_.f1OpensHelp) && !props_.helpFile.empty() &&
            GetFileAttributesA(props_.helpFile.c_str()) != INVALID_FILE_ATTRIBUTES) {
            // A topic when there is one, else the file's list of topics.
            const UINT command = props_.helpContext ? HELP_CONTEXT : HELP_FINDER;
            helpOpened_ = winHelp(hwnd_, props_.helpFile.c_str(), command,
                                  static_cast<ULONG_PTR>(props_.helpContext)) != FALSE;
            return true;
        }
        break;
    case VK_TAB:
        if (!ctrl && !alt) {
            moveFocus(m.hwnd, shift);
            return true; // consumed even when there is no unit to move to
        }
        break;
    }
    return false;
}

bool FrameWindow::unitWantsKey(const MSG& m) const {
    if (m.hwnd == hwnd_) return false;
    MSG copy = m;
    const auto code = static_cast<UINT>(
        SendMessageA(m.hwnd, WM_GETDLGCODE, m.wParam, reinterpret_cast<LPARAM>(&copy)));
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return true;
    return m.wParam == VK_TAB && (code & DLGC_WANTTAB);
}

bool FrameWindow::isOwnControl(HWND h) const {
    // IsChild walks h's parents up to this window; never true of the window itself.
    if (!h || !IsChild(hwnd_, h)) return false;
    DWORD process = 0;
    GetWindowThreadProcessId(h, &process);
    return process == GetCurrentProcessId();
}

void FrameWindow::moveFocus(HWND from, bool backwards) {
    // The next (previous) visible, enabled tab-stop unit, in stacking order,
    // which is the units' stored order.
    HWND current = from == hwnd_ ? nullptr : from;
    HWND next = GetNextDlgTabItem(hwnd_, current, backwards ? TRUE : FALSE);
    if (next && next != current && next != hwnd_ &&
        (GetWindowLongPtrA(next, GWL_STYLE) & WS_TABSTOP))
        SetFocus(next);
}

void FrameWindow::paintClient(HDC dc, const RECT& area) {
    // The picture first; the background colour fills what it leaves.
    RECT client;
    GetClientRect(hwnd_, &client);
    const int saved = SaveDC(dc);
    if (const RegionHandle covered =
            backPicture_.draw(dc, props_.backPictureMode, client.right, client.bottom))
        ExtSelectClipRgn(dc, covered.get(), RGN_DIFF);
    const bool system = props_.backColor == kSystemBackColor;
    HBRUSH brush =
        system ? GetSysColorBrush(COLOR_BTNFACE) : CreateSolidBrush(props_.backColor & 0xFFFFFF);
    FillRect(dc, &area, brush);
    if (!system) DeleteObject(brush);
    RestoreDC(dc, saved);
}

LRESULT CALLBACK FrameWindow::proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    FrameWindow* fw = windowObjectOnCreate<FrameWindow>(h, m, l, kWindowObject);
    if (fw && m == WM_NCCREATE) fw->hwnd_ = h;
    return fw ? fw->handle(m, w, l) : DefWindowProcA(h, m, w, l);
}

void FrameWindow::finalDestroy() {
    const uint32_t windowId = windowId_;
    hook_.detach();
    unbindWindowObject(hwnd_, kWindowObject);
    NotifySystem(notify::UnitDestroyed, windowId, 0);
    if (!framework_internal::anyWindowAlive() && framework_internal::loopEntered())
        PostQuitMessage(0);
    if (ownedByWindow_) delete this; // its icons with it; otherwise create() deletes it
}

LRESULT FrameWindow::handle(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_CLOSE:
    case msg::DeferredDestroy:
    case WM_QUERYENDSESSION:
    case WM_DESTROY:
    case WM_NCDESTROY:
        return onClosing(m, w, l);
    case WM_COMMAND:
        if (framework_internal::handleMenuCommand(windowId_, LOWORD(w))) return 0;
        if (HWND control = reinterpret_cast<HWND>(l); isOwnControl(control))
            return SendMessageA(control, WM_COMMAND, w, l);
        return 0;
    case WM_MOVE:
    case WM_SIZE:
        return onPlacement(m, w, l);
    case WM_ACTIVATE:
    case WM_SHOWWINDOW:
    case WM_NCACTIVATE:
        return onActivation(m, w, l);
    case WM_PAINT:
    case WM_PRINTCLIENT:
    case WM_ERASEBKGND:
        return onPaint(m, w);
    case WM_SETCURSOR:
        return onSetCursor(w, l);
    }
    return onInput(m, w, l);
}

// Closing, on either road, and the end of the window.
LRESULT FrameWindow::onClosing(UINT m, WPARAM w, LPARAM l) {
    HWND h = hwnd_;
    switch (m) {
    case WM_CLOSE:
        for (int32_t event : {window_event::CloseRequested, window_event::CloseQuery}) {
            const bool refused = raise(event);
            if (!IsWindow(h) || refused) return 0;
        }
        DestroyWindow(h);
        return 0;
    case msg::DeferredDestroy:
        if (closing_) {
            closing_ = false;
            DestroyWindow(h);
        }
        return 0;
    case WM_QUERYENDSESSION:
        return raise(window_event::CloseQuery) ? FALSE : TRUE;
    case WM_DESTROY:
        destroying_ = true;
        DefWindowProcA(h, m, w, l);
        raise(window_event::Destroyed);
        if (IsWindow(h) && helpOpened_) {
            winHelp(h, props_.helpFile.c_str(), HELP_QUIT, 0);
            helpOpened_ = false;
        }
        if (IsWindow(h) && menuBar_) {
            SetMenu(h, nullptr);
            menuBar_.reset();
        }
        return 0;
    default: { // WM_NCDESTROY
        const LRESULT r = DefWindowProcA(h, m, w, l);
        finalDestroy();
        return r;
    }
    }
}

LRESULT FrameWindow::onPlacement(UINT m, WPARAM w, LPARAM l) {
    const LRESULT r = DefWindowProcA(hwnd_, m, w, l);
    // Only a real change is an event: showing the window may repeat the
    // place and size it was created with, and the menu bar leaving at
    // WM_DESTROY moves the client area of a window that is going.
    const bool changed = m == WM_MOVE ? geometry_.move(l) : geometry_.size(w, l);
    if (changed && !destroying_) raise(m == WM_MOVE ? window_event::Moved : window_event::Resized);
    return r;
}

LRESULT FrameWindow::onActivation(UINT m, WPARAM w, LPARAM l) {
    HWND h = hwnd_;
    switch (m) {
    case WM_ACTIVATE:
        if (!g_inActivation) {
            g_inActivation = true;
            if (LOWORD(w) != WA_INACTIVE) {
                if (!activatedOnce_) {
                    activatedOnce_ = true;
                    raise(window_event::FirstActivated);
                }
                if (IsWindow(h)) raise(window_event::Activated);
            } else {
                raise(window_event::Deactivated);
            }
            g_inActivation = false;
        }
        break;
    case WM_SHOWWINDOW:
        raise(w ? window_event::Shown : window_event::Hidden);
        break;
    case WM_NCACTIVATE:
        if (!w && WindowProperties::on(props_.keepTitleActive))
            return DefWindowProcA(h, m, TRUE, l);
        break;
    }
    return DefWindowProcA(h, m, w, l);
}

LRESULT FrameWindow::onPaint(UINT m, WPARAM w) {
    if (m == WM_ERASEBKGND) return 1; // WM_PAINT fills everything
    if (m == WM_PRINTCLIENT) {
        RECT client;
        GetClientRect(hwnd_, &client);
        paintClient(reinterpret_cast<HDC>(w), client);
        return 0;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    paintClient(dc, ps.rcPaint);
    EndPaint(hwnd_, &ps);
    return 0;
}

// Over the client area of the window or of a unit, that unit's own cursor,
// if it has one (the default processing asks the parent first, so the
// units' windows come here too); otherwise the default processing.
LRESULT FrameWindow::onSetCursor(WPARAM w, LPARAM l) {
    if (LOWORD(l) == HTCLIENT)
        if (HCURSOR c = framework_internal::unitCursor(windowId_, reinterpret_cast<HWND>(w))) {
            SetCursor(c);
            return TRUE;
        }
    return DefWindowProcA(hwnd_, WM_SETCURSOR, w, l);
}

// Mouse, focus, key, character and wheel messages: the events every unit
// shares (none is bound here), then the default processing.
LRESULT FrameWindow::onInput(UINT m, WPARAM w, LPARAM l) {
    HWND h = hwnd_;
    const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
    switch (m) {
    case WM_LBUTTONDOWN:
        raise(unit_event::LeftDown, x, y);
        // dragAnywhere: a press on the client area moves the window as its
        // caption would (not a maximised one, which has nowhere to go).
        if (WindowProperties::on(props_.dragAnywhere) && IsWindow(h) && !IsZoomed(h)) {
            dragWindow(h);
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        raise(unit_event::LeftUp, x, y);
        break;
    case WM_LBUTTONDBLCLK:
        raise(unit_event::LeftDoubleClick, x, y);
        break;
    case WM_RBUTTONDOWN:
        raise(unit_event::RightDown, x, y);
        break;
    case WM_RBUTTONUP:
        raise(unit_event::RightUp, x, y);
        break;
    case WM_MOUSEMOVE:
        raise(unit_event::MouseMoved, x, y);
        break;
    case WM_SETFOCUS:
        raise(unit_event::FocusReceived);
        break;
    case WM_KILLFOCUS:
        raise(unit_event::FocusLost);
        break;
    case WM_KEYDOWN:
        raise(unit_event::KeyDown, w);
        break;
    case WM_KEYUP:
        raise(unit_event::KeyUp, w);
        break;
    case WM_CHAR:
        raise(unit_event::Character, w);
        break;
    case WM_MOUSEWHEEL:
        raise(unit_event::Wheel, static_cast<short>(HIWORD(w)));
        break;
    }
    return DefWindowProcA(h, m, w, l);
}

} // namespace qv

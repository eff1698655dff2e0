#include "runtime/win/window_unit.h"
#include <shellapi.h>
#include <windowsx.h>
#include <vector>
#include "runtime/format/ico_select.h"
#include "runtime/win/framework.h"

namespace qv {
namespace {

constexpr char kWindowClass[] = "QvFrameWindow";
std::vector<FrameWindow*> g_windows; // the framework's live windows
bool g_inActivation = false;         // no activation events while one is handled

HICON g_defaultBig = nullptr, g_defaultSmall = nullptr;
bool g_defaultLoaded = false;

// An icon from .ICO bytes: the entry of the size asked for, else one of the
// other size (this program's icon has only its 32-pixel entry).
HICON iconFromIco(const std::string& ico, int want) {
    auto image = selectIcoImage(ico.data(), ico.size(), want);
    if (!image) image = selectIcoImage(ico.data(), ico.size(), want == 32 ? 16 : 32);
    if (!image) return nullptr;
    auto* bits = reinterpret_cast<PBYTE>(const_cast<char*>(image->image.data()));
    const auto size = static_cast<DWORD>(image->image.size());
    HICON icon = CreateIconFromResourceEx(bits, size, TRUE, 0x30000, image->width, image->height,
                                          LR_DEFAULTCOLOR);
    if (!icon && image->bitCount != 16) icon = CreateIconFromResource(bits, size, TRUE, 0x30000);
    return icon;
}

DWORD captionBits(const WindowProperties& p) {
    DWORD s = 0;
    if (p.borderStyle != 0) {
        if (!p.title.empty() || WindowProperties::on(p.controlBox)) s |= WS_CAPTION;
        if (WindowProperties::on(p.controlBox)) s |= WS_SYSMENU;
    }
    if (WindowProperties::on(p.maximizeButton)) s |= WS_MAXIMIZEBOX;
    if (WindowProperties::on(p.minimizeButton)) s |= WS_MINIMIZEBOX;
    return s;
}

} // namespace

HICON defaultIcon(bool big) {
    if (!g_defaultLoaded) {
        g_defaultLoaded = true;
        HINSTANCE inst = GetModuleHandleA(nullptr);
        g_defaultBig = static_cast<HICON>(LoadImageA(inst, "DEFAULT_ICON", IMAGE_ICON, 32, 32, 0));
        g_defaultSmall =
            static_cast<HICON>(LoadImageA(inst, "DEFAULT_ICON", IMAGE_ICON, 16, 16, 0));
    }
    return big ? g_defaultBig : g_defaultSmall;
}

void destroyDefaultIcons() {
    if (g_defaultBig) DestroyIcon(g_defaultBig);
    if (g_defaultSmall) DestroyIcon(g_defaultSmall);
    g_defaultBig = g_defaultSmall = nullptr;
    g_defaultLoaded = false;
}

FrameWindow* FrameWindow::fromHwnd(HWND h) {
    for (FrameWindow* w : g_windows)
        if (w->hwnd_ == h) return w;
    return nullptr;
}

UnitObject* FrameWindow::create(const CreateParams& p) {
    auto props = readWindowProperties(p.data, p.size);
    if (!props) return nullptr;
    auto* fw = new FrameWindow;
    fw->props_ = std::move(*props);
    fw->windowId_ = p.windowId;
    fw->unitId_ = p.unitId;
    const WindowProperties& wp = fw->props_;

    DWORD style = WS_CLIPCHILDREN | p.style, ex = 0;
    if (wp.borderStyle != 0) style |= WS_DLGFRAME | captionBits(wp);
    switch (wp.borderStyle) {
    case 1:
        style |= WS_THICKFRAME;
        break;
    case 3:
        style |= WS_THICKFRAME;
        ex |= WS_EX_TOOLWINDOW;
        break;
    case 4:
        ex |= WS_EX_TOOLWINDOW;
        break;
    case 5:
        style |= WS_THICKFRAME;
        ex |= WS_EX_CLIENTEDGE;
        break;
    case 6:
        ex |= WS_EX_CLIENTEDGE;
        break;
    }
    style |= captionBits(wp) & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX);

    int x = p.left, y = p.top;
    if (wp.startPosition == 1) {
        const WindowOrigin c = centredOn(GetSystemMetrics(SM_CXSCREEN),
                                         GetSystemMetrics(SM_CYSCREEN), p.width, p.height);
        x = c.x;
        y = c.y;
    } else if (wp.startPosition == 2) {
        style |= WS_MINIMIZE;
    } else if (wp.startPosition == 3 && (style & WS_THICKFRAME)) {
        style |= WS_MAXIMIZE;
    }

    HWND owner = nullptr;
    if (p.parent) {
        style |= WS_POPUP;
        owner = p.parent;
    } else if (!wp.inTaskbar()) {
        owner = framework_internal::hiddenOwner();
    }

    HINSTANCE inst = GetModuleHandleA(nullptr);
    const char* cls = wp.windowClassName.empty() ? kWindowClass : wp.windowClassName.c_str();
    WNDCLASSA known;
    if (!GetClassInfoA(inst, cls, &known)) {
        WNDCLASSA wc = {};
        wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = proc;
        wc.hInstance = inst;
        wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.lpszClassName = cls;
        RegisterClassA(&wc);
    }
    g_windows.push_back(fw);
    HWND h = CreateWindowExA(ex, cls, wp.title.c_str(), style, x, y, p.width, p.height, owner,
                             p.menu, inst, fw);
    if (!h) {
        if (p.menu) DestroyMenu(p.menu);
        std::erase(g_windows, fw);
        delete fw;
        return nullptr;
    }
    fw->hwnd_ = h;
    fw->menuBar_ = p.menu;
    // A class of another's making does not route here: take the messages over.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(h, GWLP_WNDPROC)) != proc)
        SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));

    const DWORD captionMask = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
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
    if (wp.shape == 1 || wp.shape == 2) {
        HRGN rgn = wp.shape == 1 ? CreateEllipticRgn(0, 0, p.width, p.height)
                                 : CreateRoundRectRgn(0, 0, p.width, p.height, 20, 20);
        SetWindowRgn(h, rgn, FALSE);
    }
    SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    if (WindowProperties::on(wp.alwaysOnTop))
        SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!wp.isMovable()) DeleteMenu(GetSystemMenu(h, FALSE), SC_MOVE, MF_BYCOMMAND);
    return fw;
}

void FrameWindow::setIcons() {
    HICON big = props_.icon.empty() ? nullptr : iconFromIco(props_.icon, 32);
    HICON small = props_.icon.empty() ? nullptr : iconFromIco(props_.icon, 16);
    bool own = true;
    if (!big && !small) {
        big = defaultIcon(true);
        small = defaultIcon(false);
        own = false;
    }
    SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
    bigIcon_ = own ? big : nullptr;
    smallIcon_ = own ? small : nullptr;
}

void FrameWindow::show() {
    switch (props_.startPosition) {
    case 2:
        ShowWindow(hwnd_, SW_SHOWMINIMIZED);
        break;
    case 3: {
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
        EventRecord r;
        r.windowId = windowId_;
        r.unitId = 0;
        r.event = -7;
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
                            r.unitId = u.id;
        }
        NotifySystem(notify::RaiseEvent, reinterpret_cast<intptr_t>(&r), 0);
    }
}

bool FrameWindow::raise(int32_t event, uint32_t argCount, intptr_t a, intptr_t b, bool* ran) {
    EventRecord r;
    r.windowId = windowId_;
    r.event = event;
    r.argCount = argCount;
    r.args[0] = a;
    r.args[1] = b;
    const bool handled = NotifySystem(notify::RaiseEvent, reinterpret_cast<intptr_t>(&r), 0) != 0;
    if (ran) *ran = handled;
    return handled && r.hasResult && r.result == 0;
}

bool FrameWindow::preTranslate(const MSG& m) {
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
    if (m.hwnd != hwnd_ && !IsChild(hwnd_, m.hwnd)) return false;
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0,
               alt = GetKeyState(VK_MENU) < 0;
    const bool alone = !shift && !ctrl && !alt;
    switch (m.wParam) {
    case VK_ESCAPE:
        if (alone && WindowProperties::on(props_.escCloses)) {
            SendMessageA(hwnd_, WM_CLOSE, 0, 0);
            return true;
        }
        break;
    case VK_RETURN:
        // Moving the focus needs tab-stop units; with none the key passes on.
        break;
    case VK_F1:
        if (alone && WindowProperties::on(props_.f1OpensHelp) && !props_.helpFile.empty() &&
            GetFileAttributesA(props_.helpFile.c_str()) != INVALID_FILE_ATTRIBUTES) {
            ShellExecuteA(hwnd_, "open", props_.helpFile.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            return true;
        }
        break;
    case VK_TAB:
        if (!ctrl && !alt) return true; // no tab-stop unit to move to: consumed all the same
        break;
    }
    return false;
}

LRESULT CALLBACK FrameWindow::proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    FrameWindow* fw = fromHwnd(h);
    if (!fw && m == WM_NCCREATE) {
        fw = static_cast<FrameWindow*>(reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams);
        if (fw) fw->hwnd_ = h;
    }
    return fw ? fw->handle(m, w, l) : DefWindowProcA(h, m, w, l);
}

void FrameWindow::finalDestroy() {
    const uint32_t windowId = windowId_;
    std::erase(g_windows, this);
    NotifySystem(notify::UnitDestroyed, windowId, 0);
    if (!framework_internal::anyWindowAlive() && framework_internal::loopEntered())
        PostQuitMessage(0);
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
    delete this;
}

LRESULT FrameWindow::handle(UINT m, WPARAM w, LPARAM l) {
    HWND h = hwnd_;
    switch (m) {
    case WM_CLOSE: {
        for (int32_t event : {12, 1}) {
            const bool refused = raise(event);
            if (!IsWindow(h) || refused) return 0;
        }
        DestroyWindow(h);
        return 0;
    }
    case msg::DeferredDestroy:
        if (closing_) {
            closing_ = false;
            DestroyWindow(h);
        }
        return 0;
    case WM_QUERYENDSESSION:
        return raise(1) ? FALSE : TRUE;
    case WM_DESTROY: {
        DefWindowProcA(h, m, w, l);
        raise(2);
        if (IsWindow(h) && menuBar_) {
            SetMenu(h, nullptr);
            DestroyMenu(menuBar_);
            menuBar_ = nullptr;
        }
        return 0;
    }
    case WM_NCDESTROY: {
        LRESULT r = DefWindowProcA(h, m, w, l);
        finalDestroy();
        return r;
    }
    case WM_COMMAND:
        if (framework_internal::handleMenuCommand(windowId_, LOWORD(w))) return 0;
        if (l) return SendMessageA(reinterpret_cast<HWND>(l), WM_COMMAND, w, l);
        return 0;
    case WM_MOVE:
    case WM_SIZE: {
        LRESULT r = DefWindowProcA(h, m, w, l);
        raise(m == WM_MOVE ? 3 : 4);
        return r;
    }
    case WM_ACTIVATE: {
        if (!g_inActivation) {
            g_inActivation = true;
            if (LOWORD(w) != WA_INACTIVE) {
                if (!activatedOnce_) {
                    activatedOnce_ = true;
                    raise(8);
                }
                if (IsWindow(h)) raise(5);
            } else {
                raise(6);
            }
            g_inActivation = false;
        }
        break;
    }
    case WM_SHOWWINDOW:
        raise(w ? 10 : 11);
        break;
    case WM_NCACTIVATE:
        if (!w && WindowProperties::on(props_.keepTitleActive))
            return DefWindowProcA(h, m, TRUE, l);
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH brush = props_.backColor == 0xFF000000
                           ? GetSysColorBrush(COLOR_BTNFACE)
                           : CreateSolidBrush(props_.backColor & 0xFFFFFF);
        FillRect(dc, &ps.rcPaint, brush);
        if (props_.backColor != 0xFF000000) DeleteObject(brush);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    // Events every unit shares; none is bound here.
    case WM_LBUTTONDOWN:
        raise(-1, 2, GET_X_LPARAM(l), GET_Y_LPARAM(l));
        break;
    case WM_LBUTTONUP:
        raise(-2, 2, GET_X_LPARAM(l), GET_Y_LPARAM(l));
        break;
    case WM_LBUTTONDBLCLK:
        raise(-3, 2, GET_X_LPARAM(l), GET_Y_LPARAM(l));
        break;
    case WM_RBUTTONDOWN:
        raise(-4, 2, GET_X_LPARAM(l), GET_Y_LPARAM(l));
        break;
    case WM_RBUTTONUP:
        raise(-5, 2, GET_X_LPARAM(l), GET_Y_LPARAM(l));
        break;
    case WM_MOUSEMOVE:
        raise(-6, 2, GET_X_LPARAM(l), GET_Y_LPARAM(l));
        break;
    case WM_SETFOCUS:
        raise(-7);
        break;
    case WM_KILLFOCUS:
        raise(-8);
        break;
    case WM_KEYDOWN:
        raise(-9, 1, static_cast<intptr_t>(w));
        break;
    case WM_KEYUP:
        raise(-10, 1, static_cast<intptr_t>(w));
        break;
    case WM_CHAR:
        raise(-11, 1, static_cast<intptr_t>(w));
        break;
    case WM_MOUSEWHEEL:
        raise(-12, 1, static_cast<short>(HIWORD(w)));
        break;
    }
    return DefWindowProcA(h, m, w, l);
}

} // namespace qv

// The TrayIcon unit: a hidden child window that names the icon in the
// notification area and receives its mouse notifications, plus a window
// procedure on the top-level window that puts every icon back when the
// taskbar is re-created.
#include "tray/win/tray_icon.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/format/unit_id.h"
#include "tray/format/tray_event.h"
#include "tray/format/tray_icon_properties.h"
#include "tray/win/icon_from_ico.h"
#include "tray/win/shell_notify.h"

namespace qv::tray {

ShellNotifyIconFn shellNotifyIcon = &Shell_NotifyIconA;

namespace {

class TrayIconUnit;

// Shared by every unit; touched only by the thread that owns the windows.
struct ComponentState {
    NotifyFn notifySystem = nullptr;
    UINT taskbarCreated = 0;
    std::vector<TrayIconUnit*> live; // in creation order
    HWND hookedWindow = nullptr;     // the top-level window we put our procedure on
    WNDPROC previousProc = nullptr;  // and the procedure it had before
};
ComponentState g;

constexpr char kChildClass[] = "QvTrayIconUnit";
constexpr UINT kIconFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;

LRESULT CALLBACK childProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK taskbarRestartHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class TrayIconUnit final : public UnitObject {
  public:
    TrayIconUnit() {
        std::memset(&nid_, 0, sizeof nid_);
        g.taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    }
    ~TrayIconUnit() override {
        if (picture_) DestroyIcon(picture_);
    }
    TrayIconUnit(const TrayIconUnit&) = delete;
    TrayIconUnit& operator=(const TrayIconUnit&) = delete;

    HWND hwnd() const override { return child_; }

    static UnitObject* create(const CreateParams& p);

    // Puts the icon into the notification area unless it has no icon bytes
    // or is not to be shown. Answers whether the system took it.
    bool add() {
        if (icon_.empty() || shown_ == 0) return false;
        nid_.hIcon = picture_;
        nid_.hWnd = child_;
        nid_.uID = static_cast<UINT>(reinterpret_cast<UINT_PTR>(child_));
        nid_.cbSize = kNotifyIconDataBytes;
        copyTip();
        nid_.uCallbackMessage = msg::TrayCallback;
        nid_.uFlags = kIconFlags;
        if (!shellNotifyIcon(NIM_ADD, &nid_)) return false;
        added_ = true;
        return true;
    }

    void update() {
        if (!added_) {
            add();
            return;
        }
        nid_.hIcon = picture_;
        nid_.uFlags = kIconFlags;
        copyTip();
        shellNotifyIcon(NIM_MODIFY, &nid_);
    }

    void remove() {
        if (shellNotifyIcon(NIM_DELETE, &nid_)) added_ = false;
    }

    // The taskbar was re-created: the icon is no longer there.
    void readd() {
        added_ = false;
        add();
    }

    LRESULT onTrayIconMessage(LPARAM mouseMessage) {
        EventRecord r;
        r.windowId = windowId_;
        r.unitId = unitId_;
        switch (mouseMessage) {
        case WM_MOUSEMOVE: {
            POINT at{0, 0};
            GetCursorPos(&at);
            r.event = tray_event::MouseMoved;
            r.argCount = 2;
            r.args[0] = at.x;
            r.args[1] = at.y;
            break;
        }
        case WM_LBUTTONUP:
            r.event = tray_event::LeftClicked;
            break;
        case WM_LBUTTONDBLCLK:
            r.event = tray_event::LeftDoubleClicked;
            break;
        case WM_RBUTTONUP:
            r.event = tray_event::RightClicked;
            break;
        default:
            return 0;
        }
        if (g.notifySystem) g.notifySystem(notify::RaiseEvent, reinterpret_cast<intptr_t>(&r), 0);
        return 0;
    }

    // The child window has had its last message.
    void destroy() {
        remove();
        if (picture_) DestroyIcon(picture_);
        picture_ = nullptr;
        auto at = std::find(g.live.begin(), g.live.end(), this);
        if (at != g.live.end()) g.live.erase(at);
        if (g.live.empty() && g.hookedWindow) {
            SetWindowLongPtrA(g.hookedWindow, GWLP_WNDPROC,
                              reinterpret_cast<LONG_PTR>(g.previousProc));
            g.hookedWindow = nullptr;
            g.previousProc = nullptr;
        }
        if (g.notifySystem)
            g.notifySystem(notify::UnitDestroyed, static_cast<intptr_t>(windowId_),
                           static_cast<intptr_t>(unitId_));
        delete this;
    }

    bool live() const { return live_; }
    void setChild(HWND hwnd) { child_ = hwnd; }

  private:
    void copyTip() {
        std::string_view tip = fitTrayTip(tip_);
        std::memset(nid_.szTip, 0, sizeof nid_.szTip);
        std::memcpy(nid_.szTip, tip.data(), tip.size());
    }

    uint32_t windowId_ = 0;
    uint32_t unitId_ = 0;
    std::string icon_;
    HICON picture_ = nullptr;
    std::string tip_;
    int32_t shown_ = 1;
    HWND child_ = nullptr;
    bool added_ = false;
    bool live_ = false; // in the live list, owned by its child window from then on
    NOTIFYICONDATAA nid_;
};

bool registerChildClass(HINSTANCE module) {
    WNDCLASSEXA wc{};
    if (GetClassInfoExA(module, kChildClass, &wc)) return true;
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = childProc;
    wc.hInstance = module;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = kChildClass;
    return RegisterClassExA(&wc) != 0;
}

// The top-level window above `child`, following parents and owners.
HWND topLevelAbove(HWND child) {
    HWND top = GetAncestor(child, GA_ROOTOWNER);
    return top ? top : child;
}

void hookTopLevelWindow(HWND child) {
    if (g.hookedWindow) return;
    HWND top = topLevelAbove(child);
    auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(taskbarRestartHook)));
    if (!previous) return; // the window would not take it
    g.hookedWindow = top;
    g.previousProc = previous;
}

UnitObject* TrayIconUnit::create(const CreateParams& p) {
    auto* unit = new TrayIconUnit();
    unit->windowId_ = p.windowId;
    unit->unitId_ = p.unitId;

    TrayIconProperties props = readTrayIconProperties(p.data, p.size);
    unit->icon_ = std::move(props.icon);
    unit->tip_ = std::move(props.tip);
    unit->shown_ = props.shown;
    if (!unit->icon_.empty()) {
        unit->picture_ = iconFromIcoBytes(unit->icon_.data(), unit->icon_.size(), 16);
        if (!unit->picture_)
            unit->picture_ = iconFromIcoBytes(unit->icon_.data(), unit->icon_.size(), 32);
    }

    HINSTANCE module = GetModuleHandleA(nullptr);
    registerChildClass(module);
    HWND child = CreateWindowExA(
        0, kChildClass, "", p.style | WS_CHILD | WS_CLIPSIBLINGS, p.left, p.top, p.width, p.height,
        p.parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(p.controlId)), module, unit);
    if (!child) {
        delete unit;
        return nullptr;
    }
    unit->child_ = child;

    g.live.push_back(unit);
    unit->live_ = true;
    hookTopLevelWindow(child);
    unit->update();
    return unit;
}

LRESULT CALLBACK childProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* unit = static_cast<TrayIconUnit*>(cs->lpCreateParams);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(unit));
        if (unit) unit->setChild(hwnd);
    }
    auto* unit = reinterpret_cast<TrayIconUnit*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (unit && message == msg::TrayCallback) return unit->onTrayIconMessage(lParam);
    if (unit && message == WM_NCDESTROY) {
        LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        if (unit->live())
            unit->destroy();
        else
            unit->setChild(nullptr); // creation failed; the creator frees the unit
        return result;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK taskbarRestartHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = g.previousProc;
    if (message == g.taskbarCreated && message != 0) {
        for (size_t i = 0; i < g.live.size(); ++i)
            g.live[i]->readd();
    }
    if (!previous) return DefWindowProcA(hwnd, message, wParam, lParam);
    return CallWindowProcA(previous, hwnd, message, wParam, lParam);
}

intptr_t componentNotify(int code, intptr_t first, intptr_t /*second*/) {
    if (code == component_code::Start) g.notifySystem = reinterpret_cast<NotifyFn>(first);
    if (code == component_code::End) {
        // The program is ending, maybe without its windows going first (a
        // fatal error): no icon may stay behind in the notification area.
        for (TrayIconUnit* unit : g.live)
            unit->remove();
        g.notifySystem = nullptr;
    }
    return 0;
}

UnitObject* createTrayIconUnit(const CreateParams& p) {
    return TrayIconUnit::create(p);
}

const TypeDescription kTypes[] = {
    {type::TrayIcon, UnitKind::WindowOrControl, /*frameworkHides=*/true, /*hasPages=*/false,
     &createTrayIconUnit},
};

} // namespace

} // namespace qv::tray

namespace qv {
const Component kTrayIconComponent = {"TrayIcon", &tray::componentNotify, tray::kTypes,
                                      std::size(tray::kTypes)};
} // namespace qv

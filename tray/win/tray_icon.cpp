// The TrayIcon component: its units, in creation order, and the procedure put
// on the top-level window above them that adds every icon again when the
// taskbar is re-created.
#include "tray/win/tray_icon.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "runtime/format/unit_id.h"
#include "runtime/notify_link.h"
#include "runtime/win/subclass.h"
#include "runtime/win/unit_window.h"
#include "runtime/win/window_object.h"
#include "tray/win/tray_icon_unit.h"

namespace qv::tray {

namespace {

constexpr char kChildClass[] = "QvTrayIconUnit";
constexpr char kHookKey[] = "QvTrayIcon.next";

LRESULT CALLBACK childProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK taskbarRestartHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Shared by every unit; touched only by the thread that owns the windows.
struct ComponentState {
    NotifyLink framework;
    UINT taskbarCreated = 0;
    std::vector<TrayIconUnit*> live; // in creation order
    Subclass hook{kHookKey, &taskbarRestartHook};
};
ComponentState g;

// The top-level window above `child`, following parents and owners.
HWND topLevelAbove(HWND child) {
    HWND top = GetAncestor(child, GA_ROOTOWNER);
    return top ? top : child;
}

// Puts taskbarRestartHook on the top-level window above `child`, unless it
// is there already: ours, or left in the chain by an earlier unit because a
// procedure was put on after it (it still serves the live units).
void hookTopLevelWindow(HWND child) {
    if (g.hook.window()) return;
    HWND top = topLevelAbove(child);
    if (!property::get(top, kHookKey)) g.hook.attach(top);
}

UnitObject* createTrayIconUnit(const CreateParams& p) {
    g.taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    auto unit = std::make_unique<TrayIconUnit>(p, g.framework);
    HWND child = createUnitWindow(p, kChildClass, &childProc, reinterpret_cast<LPCSTR>(IDC_ARROW));
    if (!child) return nullptr;
    unit->setChild(child);
    bindWindowObject(child, kChildClass, unit.get());

    g.live.push_back(unit.get());
    hookTopLevelWindow(child);
    unit->add();
    return unit.release(); // owned by its child window from now on
}

// The child window has had its last message.
void destroyUnit(TrayIconUnit* unit) {
    unit->remove();
    std::erase(g.live, unit);
    if (g.live.empty()) g.hook.detach();
    g.framework.unitDestroyed(unit->windowId(), unit->unitId());
    delete unit; // the picture with it
}

LRESULT CALLBACK childProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* unit = windowObjectInProcedure<TrayIconUnit>(hwnd, kChildClass);
    if (unit && message == msg::TrayCallback) return unit->onTrayIconMessage(lParam);
    if (unit && message == WM_NCDESTROY) {
        const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
        unbindWindowObject(hwnd, kChildClass);
        destroyUnit(unit);
        return result;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK taskbarRestartHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == g.taskbarCreated && message != 0) {
        for (TrayIconUnit* unit : g.live)
            unit->readd();
    }
    return Subclass::passOn(kHookKey, hwnd, message, wParam, lParam);
}

intptr_t componentNotify(int code, intptr_t first, intptr_t /*second*/) {
    if (code == component_code::End) {
        // The program is ending, maybe without its windows going first (a
        // fatal error): no icon may stay behind in the notification area.
        for (TrayIconUnit* unit : g.live)
            unit->remove();
    }
    g.framework.onComponentCode(code, first);
    return 0;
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

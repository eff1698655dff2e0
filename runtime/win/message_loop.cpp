// The message loop: pre-translation by the framework's windows, idle
// processing with the windows' Idle event, and the loop's last code.
#include "runtime/core/window_events.h"
#include "runtime/notify_link.h"
#include "runtime/win/framework_seams.h"
#include "runtime/win/framework_state.h"

#include <cstdint>
#include <vector>

namespace qv {
using namespace detail;

namespace {
// The framework's windows see the key presses first (accelerators, dialog
// keys). Nothing else is theirs to consume, and the timers' ticks, most of
// the messages of an idle program, go straight to dispatch.
bool preTranslate(const MSG& m) {
    if (!FrameWindow::translates(m.message)) return false;
    for (HWND h = m.hwnd; h;) {
        if (FrameWindow* fw = FrameWindow::fromHwnd(h); fw && fw->preTranslate(m)) return true;
        h = (GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr;
    }
    return false;
}

// The system's timer message that blinks the caret (WM_SYSTIMER).
constexpr UINT kCaretBlink = 0x0118;

bool countsAsActivity(const MSG& m, POINT& lastMouse) {
    if (m.message == WM_PAINT || m.message == kCaretBlink) return false;
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
        const bool same = m.pt.x == lastMouse.x && m.pt.y == lastMouse.y;
        lastMouse = m.pt;
        return !same;
    }
    return true;
}
// Whether some living window binds its Idle event. Asked for every message,
// so it touches little: a window's answer from the template is kept once
// asked (`binds`, -1: not yet; the bindings never change), nothing is bound
// while events are held, and the system is asked only whether a window that
// binds the event lives.
bool anyIdleHandler(std::vector<int8_t>& binds) {
    State& s = st();
    if (!s.events || s.events->holdCount() > 0) return false;
    binds.resize(s.windows.size(), -1);
    for (size_t i = 0; i < s.windows.size(); ++i) {
        const int index = static_cast<int>(i);
        if (!frameOf(index)) continue;
        if (binds[i] < 0) binds[i] = s.events->find(s.windows[i].id, 0, window_event::Idle) ? 1 : 0;
        if (binds[i] > 0 && alive(index)) return true;
    }
    return false;
}
} // namespace

void RunMessageLoop() {
    if (seams::startCall) seams::startCall(seams::StartCall::RunMessageLoop, 0, 0);
    State& s = st();
    s.loopEntered = true;
    if (!framework_internal::anyWindowAlive()) return;
    POINT lastMouse = {-1, -1};
    int idlePass = 0;
    DWORD idleStart = GetTickCount();
    std::vector<bool> idleDone(s.windows.size(), false);
    std::vector<int8_t> bindsIdle;
    MSG m;
    for (;;) {
        // Idle processing while nothing waits: from the third pass on, the
        // windows' Idle event, until none asks for more. Without an Idle
        // handler there is nothing to raise, and the queue is not even looked at.
        while (anyIdleHandler(bindsIdle) && !PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            if (++idlePass < 3) continue;
            bool wantMore = false;
            for (size_t i = 0; i < s.windows.size(); ++i) {
                if (idleDone[i] || !alive(static_cast<int>(i))) continue;
                const EventOutcome idle =
                    raiseEvent(&NotifySystem, s.windows[i].id, 0, window_event::Idle,
                               static_cast<intptr_t>(GetTickCount() - idleStart));
                if (idle.ran && idle.result != 0)
                    wantMore = true;
                else
                    idleDone[i] = true;
            }
            if (!wantMore) break;
        }
        const BOOL got = GetMessageA(&m, nullptr, 0, 0);
        s.lastCode = static_cast<int>(m.wParam);
        if (got == 0 || got == -1) break;
        if (countsAsActivity(m, lastMouse)) {
            idlePass = 0;
            idleStart = GetTickCount();
            idleDone.assign(s.windows.size(), false);
        }
        if (preTranslate(m)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

int LastMessageCode() {
    return st().lastCode;
}

} // namespace qv

// A bare Win32 window program: the yardstick of the start-up benchmark.
// It shows a 502 x 611 window titled "Quelvar bare", centred on the screen,
// and runs a message loop until the window is closed.
//
// With "--timers" on its command line it also runs the two 30 ms timers an
// idle program of ours keeps (one on the window, one thread timer with a
// routine), doing nothing on their ticks: the idle benchmark's yardstick of
// what such timers alone cost under the same Wine.
//
// Built with the start-up marks (QV_STARTUP_MARKS) and run with
// QV_TRACE_STARTUP, it marks its start and its window's creation and
// show as the program does (bench/breakdown.sh).
#include <windows.h>

#include <cstring>

#include "runtime/win/startup_trace.h"

namespace {

constexpr int kWidth = 502, kHeight = 611;

constexpr UINT kTimerMs = 30;

void CALLBACK threadTimer(HWND, UINT, UINT_PTR, DWORD) {}

LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER) return 0;
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
    qv::trace::mark("main");
    WNDCLASSA wc = {};
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "QuelvarBareWindow";
    if (!RegisterClassA(&wc)) return 1;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "Quelvar bare",
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y,
                                kWidth, kHeight, nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    qv::trace::mark("window created");
    if (commandLine && std::strstr(commandLine, "--timers")) {
        SetTimer(hwnd, reinterpret_cast<UINT_PTR>(hwnd), kTimerMs, nullptr);
        SetTimer(nullptr, 0, kTimerMs, &threadTimer);
    }
    ShowWindow(hwnd, show == SW_HIDE ? SW_SHOWNORMAL : show);
    qv::trace::mark("window shown");
    UpdateWindow(hwnd);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return static_cast<int>(m.wParam);
}

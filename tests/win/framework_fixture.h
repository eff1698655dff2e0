// The framework tests' own program: a template with the window, its tray
// menu and probe units of a stand-in component, the handlers that note
// what they see, and the fixture that starts it.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>
#include "runtime/core/window_events.h"
#include "runtime/format/bytes.h"
#include "runtime/format/unit_id.h"
#include "runtime/format/window_properties.h"
#include "runtime/win/framework.h"
#include "runtime/win/framework_seams.h"
#include "runtime/win/program_folder.h"
#include "runtime/win/window_unit.h"
#include "tests/win/test_window_class.h"

namespace framework_test {

inline constexpr uint32_t kWin = 0x52010001, kOwn = 0x06010000;
inline const char kTitle[] = "岚舟匣Quelvar 随机密码生成器";

inline std::vector<std::string> g_log;
inline void note(std::string s) {
    g_log.push_back(std::move(s));
}

inline HWND mainHwnd() {
    return qv::seams::windowHandle(kWin);
}

inline intptr_t onEvent(const intptr_t*, uint32_t) {
    note("created visible=" + std::to_string(IsWindowVisible(mainHwnd()) ? 1 : 0));
    return 0;
}
inline intptr_t onMoved(const intptr_t*, uint32_t) {
    return note("moved"), 0;
}
inline intptr_t onResized(const intptr_t*, uint32_t) {
    return note("resized"), 0;
}
inline intptr_t onCloseRequested(const intptr_t*, uint32_t) {
    return note("close-requested"), 1;
}
inline intptr_t g_closeQueryAnswer = 1;
inline intptr_t onCloseQuery(const intptr_t*, uint32_t) {
    return note("close-query"), g_closeQueryAnswer;
}
inline intptr_t onVisit(const intptr_t*, uint32_t) {
    return note("visit"), 0;
}
inline intptr_t onExit(const intptr_t*, uint32_t) {
    return note("exit"), 0;
}

inline int g_idleCalls = 0;
inline intptr_t onIdle(const intptr_t* a, uint32_t n) {
    note("idle " + std::string(n == 1 && a[0] >= 0 ? "ms" : "?"));
    if (++g_idleCalls == 2) PostQuitMessage(0);
    return 1; // asks for more
}

inline intptr_t onKeyDown(const intptr_t* a, uint32_t n) {
    note("key " + std::to_string(n ? a[0] : -1));
    if (n && a[0] == VK_F1) PostQuitMessage(0); // the last key of the test
    return 0;
}

// The test program's handler references (53 and 7 as the menu units store them).
namespace ref {
inline constexpr int32_t Created = 0, Moved = 1, Resized = 2, CloseRequested = 3, CloseQuery = 4,
                         KeyDown = 5, Idle = 6, Exit = 7, Visit = 53;
} // namespace ref

inline const qv::HandlerEntry kHandlers[] = {
    {ref::Created, onEvent},
    {ref::Moved, onMoved},
    {ref::Resized, onResized},
    {ref::CloseRequested, onCloseRequested},
    {ref::CloseQuery, onCloseQuery},
    {ref::Visit, onVisit},
    {ref::Exit, onExit},
    {ref::KeyDown, onKeyDown},
    {ref::Idle, onIdle},
};

namespace ev = qv::window_event;

// A probe component standing in for the kit: a hidden child window per unit
// that notes its control id and the framework's messages.
struct Probe : qv::UnitObject {
    HWND h = nullptr;
    HWND hwnd() const override { return h; }
};
inline int g_keyWantingId = 0;                // the probe with this control id asks for every key
inline void (*g_onUnitDestroyed)() = nullptr; // called as a probe's window is destroyed
// The probe with this control id moves the focus when the creation is done,
// to g_focusTaker or else to itself.
inline int g_focusTakerId = 0;
inline HWND g_focusTaker = nullptr;
inline HWND g_focusAtCreationDone = nullptr; // as the first probe heard it
inline LRESULT CALLBACK probeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_DESTROY && g_onUnitDestroyed) g_onUnitDestroyed();
    if (m == WM_GETDLGCODE && GetDlgCtrlID(h) == g_keyWantingId) return DLGC_WANTALLKEYS;
    if (m == WM_KEYDOWN) note("probe key " + std::to_string(w));
    if (m == WM_COMMAND) note("probe command " + std::to_string(LOWORD(w)));
    if (m == qv::msg::UnitsCreated) note("units-created " + std::to_string(GetDlgCtrlID(h)));
    if (m == qv::msg::CreationDone) {
        note("creation-done " + std::to_string(GetDlgCtrlID(h)));
        if (!g_focusAtCreationDone) g_focusAtCreationDone = GetFocus();
        if (GetDlgCtrlID(h) == g_focusTakerId) SetFocus(g_focusTaker ? g_focusTaker : h);
    }
    return DefWindowProcA(h, m, w, l);
}
inline bool g_failProbe = false; // the probe's units cannot be made

inline qv::UnitObject* createProbe(const qv::CreateParams& p) {
    if (g_failProbe) return nullptr;
    auto* o = new Probe;
    o->h = CreateWindowExA(0, testWindowClass("QvTestProbe", probeProc), "", WS_CHILD | p.style,
                           p.left, p.top, p.width, p.height, p.parent,
                           reinterpret_cast<HMENU>(INT_PTR(p.controlId)), GetModuleHandleA(nullptr),
                           nullptr);
    note("create " + std::to_string(p.controlId) + " style=" + std::to_string(p.style));
    return o;
}
inline constexpr uint32_t kShownProbe = 0x20002; // a type whose window the framework shows
inline const qv::TypeDescription kProbeTypes[] = {
    // In place of the kit's two types, whose windows the framework leaves hidden.
    {qv::type::WindowEx, qv::UnitKind::WindowOrControl, true, false, createProbe},
    {qv::type::BrowseboxEx, qv::UnitKind::WindowOrControl, true, false, createProbe},
    {kShownProbe, qv::UnitKind::WindowOrControl, false, false, createProbe},
};
// Notes each notification, on stderr too: a death test sees only that.
inline bool g_raiseOnEnd = false; // the probe's end raises the window's Activated
inline intptr_t probeNotify(int code, intptr_t, intptr_t) {
    if (code == qv::component_code::End && g_raiseOnEnd) {
        qv::EventRecord r{};
        r.windowId = kWin;
        r.event = qv::window_event::Activated;
        qv::NotifySystem(qv::notify::RaiseEvent, reinterpret_cast<intptr_t>(&r), 0);
    }
    const std::string what = code == qv::component_code::Start ? "start"
                             : code == qv::component_code::End ? "end"
                                                               : std::to_string(code);
    const std::string entry =
        "component " + what + " window=" + std::to_string(IsWindow(mainHwnd()) ? 1 : 0);
    std::fprintf(stderr, "%s\n", entry.c_str());
    note(entry);
    return 0;
}
inline const qv::Component kProbe = {"probe", probeNotify, kProbeTypes, 3};
inline const qv::Component* const kComponents[] = {&qv::kFrameworkComponent, &kProbe};

inline intptr_t zero() {
    return 0;
}
inline void nothing() {}

inline std::vector<uint8_t> g_template;

inline qv::UnitDesc menuUnit(uint32_t id, uint32_t level, uint32_t flags, const char* caption,
                             int32_t ref) {
    qv::UnitDesc u;
    u.id = id;
    u.typeCode = qv::type::Menu;
    u.level = level;
    u.menuFlags = flags;
    u.caption = caption;
    u.handlerRef = ref;
    return u;
}

// The program's icon as an .ICO file: the image of icon 3 in quelvar.exe,
// which the build puts beside this test, behind a one-entry directory.
inline std::string programIcon() {
    const std::string p = qv::programFolder() + "\\quelvar.exe";
    HMODULE exe = LoadLibraryExA(p.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!exe) return {};
    std::string image;
    if (HRSRC r = FindResourceA(exe, MAKEINTRESOURCEA(3), MAKEINTRESOURCEA(3))) // RT_ICON
        image.assign(static_cast<const char*>(LockResource(LoadResource(exe, r))),
                     SizeofResource(exe, r));
    FreeLibrary(exe);
    if (image.empty()) return {};
    qv::ByteWriter w;
    for (uint16_t v : {0, 1, 1}) // reserved, icon, one entry
        w.u16(v);
    for (uint8_t v : {32, 32, 0, 0}) // 32 x 32, no palette, reserved
        w.u8(v);
    w.u16(1);  // planes
    w.u16(32); // bits per pixel
    w.u32(static_cast<uint32_t>(image.size()));
    w.u32(22); // the image follows the directory
    return std::string(qv::asView(w.out())) + image;
}

inline uint32_t g_visitShortcut = 0;           // the shortcut key of "访问官网"
inline std::string g_ownCursor(4, '\0');       // the cursor field of the window's own unit
inline std::vector<qv::UnitDesc> g_extraUnits; // units after the template's own

inline qv::WindowProperties baseProperties() {
    qv::WindowProperties p;
    p.escCloses = 0;
    p.title = kTitle;
    p.icon = programIcon();
    return p;
}

inline std::vector<uint8_t> testTemplate(std::vector<qv::Binding> bindings,
                                         const qv::WindowProperties& p = baseProperties(),
                                         uint32_t windowId = kWin) {
    qv::WindowDesc w;
    w.id = windowId;
    qv::UnitDesc own;
    own.id = kOwn;
    own.typeCode = qv::type::Window;
    own.left = own.top = 50;
    own.width = 502;
    own.height = 611;
    own.flags = 1;
    own.bindings = std::move(bindings);
    own.cursor = g_ownCursor;
    own.properties = qv::writeWindowProperties(p);
    w.units.push_back(own);
    w.units.push_back(menuUnit(0x2601000D, 0, 0, "托盘菜单", -1));
    w.units.push_back(menuUnit(0x2601000E, 1, 2, "岚舟匣V2", -1));
    w.units.push_back(menuUnit(0x2601000F, 1, 0, "访问官网", 53));
    w.units.back().shortcut = g_visitShortcut;
    w.units.push_back(menuUnit(0x26010010, 1, 0, "退出", 7));
    for (uint32_t id : {0x1601000Au, 0x16010009u, 0x16010002u}) {
        qv::UnitDesc c;
        c.id = id;
        c.typeCode = id == 0x16010009 ? qv::type::BrowseboxEx : qv::type::WindowEx;
        c.width = c.height = 10;
        c.flags = 1; // visible, but the framework leaves these types hidden
        w.units.push_back(c);
    }
    w.units.insert(w.units.end(), g_extraUnits.begin(), g_extraUnits.end());
    return qv::writeTemplate({w});
}

inline qv::ProgramHeader header() {
    return {kHandlers,
            sizeof kHandlers / sizeof kHandlers[0],
            "",
            1,
            g_template.data(),
            g_template.size(),
            kComponents,
            2,
            zero,
            nothing};
}

struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Framework : ::testing::Test {
    qv::ProgramHeader h{};
    void start(std::vector<qv::Binding> bindings = {{ev::Created, ref::Created},
                                                    {ev::Moved, ref::Moved},
                                                    {ev::Resized, ref::Resized},
                                                    {ev::CloseRequested, ref::CloseRequested},
                                                    {ev::CloseQuery, ref::CloseQuery}},
               const qv::WindowProperties& props = baseProperties()) {
        g_template = testTemplate(std::move(bindings), props);
        h = header();
        qv::seams::fatal = [](std::string_view m, int32_t) { throw FatalError(std::string(m)); };
        qv::RunTimeInit(h);
        g_log.clear();
    }
    void TearDown() override {
        qv::seams::reset();
        qv::seams::fatal = nullptr;
        qv::seams::trackPopupMenu = nullptr;
        g_failProbe = false;
        g_visitShortcut = 0;
        g_ownCursor.assign(4, '\0');
        g_extraUnits.clear();
        g_keyWantingId = 0;
        g_onUnitDestroyed = nullptr;
        g_closeQueryAnswer = 1;
        g_focusTakerId = 0;
        g_focusTaker = nullptr;
        g_focusAtCreationDone = nullptr;
        qv::seams::winHelp = nullptr;
        qv::seams::dragWindow = nullptr;
        qv::seams::fatalBox = nullptr;
    }
    std::vector<std::string> logFrom(const std::string& first) {
        auto it = std::find(g_log.begin(), g_log.end(), first);
        return std::vector<std::string>(it, g_log.end());
    }
};

inline std::vector<std::string> closeEvents() {
    std::vector<std::string> out;
    for (const auto& s : g_log)
        if (s.rfind("close", 0) == 0) out.push_back(s);
    return out;
}

inline void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

} // namespace framework_test

// The window framework on Windows: creation from a template, the window
// unit's styles and events, closing, menus, the loop and the end.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>
#include "runtime/core/window_events.h"
#include "runtime/format/bytes.h"
#include "runtime/format/unit_id.h"
#include "runtime/format/window_properties.h"
#include "runtime/win/framework.h"
#include "runtime/win/framework_testing.h"
#include "runtime/win/program_folder.h"
#include "runtime/win/window_unit.h"

namespace {

constexpr uint32_t kWin = 0x52010001, kOwn = 0x06010000;
const char kTitle[] = "岚舟匣Quelvar 随机密码生成器";

std::vector<std::string> g_log;
void note(std::string s) {
    g_log.push_back(std::move(s));
}

HWND mainHwnd() {
    return qv::testing_hooks::windowHandle(kWin);
}

intptr_t onEvent(const intptr_t*, uint32_t) {
    note("created visible=" + std::to_string(IsWindowVisible(mainHwnd()) ? 1 : 0));
    return 0;
}
intptr_t onMoved(const intptr_t*, uint32_t) {
    return note("moved"), 0;
}
intptr_t onResized(const intptr_t*, uint32_t) {
    return note("resized"), 0;
}
intptr_t onCloseRequested(const intptr_t*, uint32_t) {
    return note("close-requested"), 1;
}
intptr_t onCloseQuery(const intptr_t*, uint32_t) {
    return note("close-query"), 1;
}
intptr_t onVisit(const intptr_t*, uint32_t) {
    return note("visit"), 0;
}
intptr_t onExit(const intptr_t*, uint32_t) {
    return note("exit"), 0;
}

int g_idleCalls = 0;
intptr_t onIdle(const intptr_t* a, uint32_t n) {
    note("idle " + std::string(n == 1 && a[0] >= 0 ? "ms" : "?"));
    if (++g_idleCalls == 2) PostQuitMessage(0);
    return 1; // asks for more
}

intptr_t onKeyDown(const intptr_t* a, uint32_t n) {
    note("key " + std::to_string(n ? a[0] : -1));
    if (n && a[0] == VK_F1) PostQuitMessage(0); // the last key of the test
    return 0;
}

// The test program's handler references (53 and 7 as the menu units store them).
namespace ref {
constexpr int32_t Created = 0, Moved = 1, Resized = 2, CloseRequested = 3, CloseQuery = 4,
                  KeyDown = 5, Idle = 6, Exit = 7, Visit = 53;
} // namespace ref

const qv::HandlerEntry kHandlers[] = {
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
int g_keyWantingId = 0; // the probe with this control id asks for every key
LRESULT CALLBACK probeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_GETDLGCODE && GetDlgCtrlID(h) == g_keyWantingId) return DLGC_WANTALLKEYS;
    if (m == WM_KEYDOWN) note("probe key " + std::to_string(w));
    if (m == qv::msg::UnitsCreated) note("806F " + std::to_string(GetDlgCtrlID(h)));
    if (m == qv::msg::CreationDone) note("8076 " + std::to_string(GetDlgCtrlID(h)));
    return DefWindowProcA(h, m, w, l);
}
bool g_failProbe = false; // the probe's units cannot be made
qv::UnitObject* createProbe(const qv::CreateParams& p) {
    if (g_failProbe) return nullptr;
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = probeProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "QvTestProbe";
        RegisterClassA(&wc);
        registered = true;
    }
    auto* o = new Probe;
    o->h = CreateWindowExA(0, "QvTestProbe", "", WS_CHILD | p.style, p.left, p.top, p.width,
                           p.height, p.parent, reinterpret_cast<HMENU>(INT_PTR(p.controlId)),
                           GetModuleHandleA(nullptr), nullptr);
    note("create " + std::to_string(p.controlId) + " style=" + std::to_string(p.style));
    return o;
}
constexpr uint32_t kShownProbe = 0x20002; // a type whose window the framework shows
const qv::TypeDescription kProbeTypes[] = {
    {0x20001, qv::UnitKind::WindowOrControl, true, false, createProbe},
    {0x2001A, qv::UnitKind::WindowOrControl, true, false, createProbe},
    {kShownProbe, qv::UnitKind::WindowOrControl, false, false, createProbe},
};
intptr_t probeNotify(int code, intptr_t, intptr_t) {
    std::fprintf(stderr, "component %d window=%d\n", code, IsWindow(mainHwnd()) ? 1 : 0);
    note("component " + std::to_string(code) +
         " window=" + std::to_string(IsWindow(mainHwnd()) ? 1 : 0));
    return 0;
}
const qv::Component kProbe = {"probe", probeNotify, kProbeTypes, 3};
const qv::Component* const kComponents[] = {&qv::kFrameworkComponent, &kProbe};

intptr_t zero() {
    return 0;
}
void nothing() {}

std::vector<uint8_t> g_template;

qv::UnitDesc menuUnit(uint32_t id, uint32_t level, uint32_t flags, const char* caption,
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
std::string programIcon() {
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

uint32_t g_visitShortcut = 0;           // the shortcut key of "访问官网"
std::vector<qv::UnitDesc> g_extraUnits; // units after the template's own

qv::WindowProperties baseProperties() {
    qv::WindowProperties p;
    p.escCloses = 0;
    p.title = kTitle;
    p.icon = programIcon();
    return p;
}

std::vector<uint8_t> testTemplate(std::vector<qv::Binding> bindings,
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
        c.typeCode = id == 0x16010009 ? 0x2001A : 0x20001;
        c.width = c.height = 10;
        c.flags = 1; // visible, but the framework leaves these types hidden
        w.units.push_back(c);
    }
    w.units.insert(w.units.end(), g_extraUnits.begin(), g_extraUnits.end());
    return qv::writeTemplate({w});
}

qv::ProgramHeader header() {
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
        qv::testing_hooks::fatal = [](std::string_view m, int32_t) {
            throw FatalError(std::string(m));
        };
        qv::RunTimeInit(h);
        g_log.clear();
    }
    void TearDown() override {
        qv::testing_hooks::reset();
        qv::testing_hooks::fatal = nullptr;
        qv::testing_hooks::trackPopupMenu = nullptr;
        g_failProbe = false;
        g_visitShortcut = 0;
        g_extraUnits.clear();
        g_keyWantingId = 0;
        qv::testing_hooks::winHelp = nullptr;
        qv::testing_hooks::dragWindow = nullptr;
        qv::testing_hooks::fatalBox = nullptr;
    }
    std::vector<std::string> logFrom(const std::string& first) {
        auto it = std::find(g_log.begin(), g_log.end(), first);
        return std::vector<std::string>(it, g_log.end());
    }
};

std::vector<std::string> closeEvents() {
    std::vector<std::string> out;
    for (const auto& s : g_log)
        if (s.rfind("close", 0) == 0) out.push_back(s);
    return out;
}

void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

} // namespace

// The test program is its own: the framework reads this header.
const qv::ProgramHeader qv::kProgramHeader = header();

TEST_F(Framework, WindowStylesSizeTitleAndPlace) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    HWND w = mainHwnd();
    ASSERT_TRUE(IsWindow(w));
    const DWORD style = GetWindowLongA(w, GWL_STYLE);
    const DWORD wanted = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    const DWORD relevant = wanted | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_POPUP | WS_DISABLED;
    EXPECT_EQ(style & relevant, wanted);
    EXPECT_EQ(GetWindowLongA(w, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 502);
    EXPECT_EQ(r.bottom - r.top, 611);
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 502) / 2);
    EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - 611) / 2);
    char title[64] = {};
    GetWindowTextA(w, title, sizeof title);
    EXPECT_STREQ(title, kTitle);
    EXPECT_EQ(GetWindow(w, GW_OWNER), nullptr);
    EXPECT_TRUE(IsWindowVisible(w));
}

TEST_F(Framework, CreationOrderIdsStackingAndFirstEvents) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    // Units from the last to the first, 100 apart by 10; none disabled or shown.
    // Exactly one Created, Moved and Resized: the show that follows brings no
    // further ones, since it changes neither place nor size.
    const auto log = logFrom("create 100 style=0");
    EXPECT_EQ(log, (std::vector<std::string>{
                       // units from the last stored to the first, ids 10 apart
                       "create 100 style=0", // skin
                       "create 110 style=0", // web view
                       "create 120 style=0", // tray icon
                       // all exist: 0x806F from the last position down
                       "806F 100",
                       "806F 110",
                       "806F 120",
                       // events resumed: Created (before the show), Moved, Resized
                       "created visible=0",
                       "moved",
                       "resized",
                       // shown (bringing no further Moved or Resized), then 0x8076
                       "8076 100",
                       "8076 110",
                       "8076 120",
                   }));
    HWND w = mainHwnd();
    // Stored order stacks top to bottom: tray icon (120), web view (110), skin (100).
    HWND top = GetWindow(w, GW_CHILD);
    EXPECT_EQ(GetDlgCtrlID(top), 120);
    EXPECT_EQ(GetDlgCtrlID(GetWindow(top, GW_HWNDNEXT)), 110);
    EXPECT_EQ(GetDlgCtrlID(GetWindow(GetWindow(top, GW_HWNDNEXT), GW_HWNDNEXT)), 100);
    for (HWND c = top; c; c = GetWindow(c, GW_HWNDNEXT))
        EXPECT_FALSE(IsWindowVisible(c));
}

TEST_F(Framework, LoadingAnExistingWindowOnlyActivatesIt) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    HWND w = mainHwnd();
    g_log.clear();
    EXPECT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    EXPECT_EQ(mainHwnd(), w);
    EXPECT_EQ(std::count_if(g_log.begin(), g_log.end(),
                            [](const std::string& s) { return s.rfind("create", 0) == 0; }),
              0);
}

TEST_F(Framework, MenuBarCarriesTheCommandIds) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    HMENU bar = GetMenu(mainHwnd());
    ASSERT_TRUE(bar);
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    HMENU drop = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(drop), 3);
    EXPECT_EQ(GetMenuItemID(drop, 0), 20001u);
    EXPECT_EQ(GetMenuItemID(drop, 1), 20002u);
    EXPECT_EQ(GetMenuItemID(drop, 2), 20003u);
    EXPECT_TRUE(GetMenuState(drop, 0, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(drop, 1, MF_BYPOSITION) & MF_GRAYED);
}

TEST_F(Framework, MenuCommandsReachTheirHandlers) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    g_log.clear();
    for (WPARAM id : {20000, 20001, 20002, 20003, 20004, 57600})
        SendMessageA(mainHwnd(), WM_COMMAND, id, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"visit", "exit"}));
}

TEST_F(Framework, CloseAsksBothClosingEventsThenDestroys) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    HWND w = mainHwnd();
    g_log.clear();
    SendMessageA(w, WM_CLOSE, 0, 0);
    // Nothing after CloseQuery: the menu bar leaving the window moves its
    // client area, which is no event of a window that is going.
    EXPECT_EQ(g_log, (std::vector<std::string>{
                         "close-requested", "close-query",
                         // then no "moved" or "resized" as the window goes
                     }));
    EXPECT_FALSE(IsWindow(w));
    // The unit table is back at its stored state.
    EXPECT_EQ(qv::NotifySystem(qv::notify::UnitObjectOrNull, kWin, 0x1601000A), 0);
    EXPECT_EQ(qv::NotifySystem(qv::notify::UnitObjectOrNull, kWin, 0), 0);
}

TEST_F(Framework, DeferredDestroyNeedsTheClosingMarkAndAsksNothing) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    HWND w = mainHwnd();
    g_log.clear();
    SendMessageA(w, qv::msg::DeferredDestroy, 0, 0);
    EXPECT_TRUE(IsWindow(w));
    const qv::TaggedValue args[] = {qv::unitRef(kWin, kOwn, qv::type::Window), {}};
    qv::TaggedValue result;
    qv::DestroyWindowCommand(&result, 2, args);
    EXPECT_TRUE(IsWindow(w)); // posted, not yet handled
    pump();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(closeEvents().empty());
}

TEST_F(Framework, CommandsOnAWindowThatIsNotLoadedAreFatal) {
    start();
    const qv::TaggedValue args[] = {qv::unitRef(0x52010002, kOwn, qv::type::Window)};
    qv::TaggedValue result;
    try {
        qv::DestroyWindowCommand(&result, 1, args);
        FAIL() << "no fatal error";
    } catch (const FatalError& e) {
        EXPECT_STREQ(e.what(),
                     "运行时出错!\r\n\r\n错误信息：指定窗口或窗口组件不存在或尚未载入\r\n");
    }
}

TEST_F(Framework, AQuitWhileTheWindowLivesEndsTheLoopWithItsCode) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    PostQuitMessage(5);
    qv::RunMessageLoop();
    EXPECT_EQ(qv::LastMessageCode(), 5);
    EXPECT_TRUE(IsWindow(mainHwnd()));
}

TEST_F(Framework, TheLastWindowGoneEndsTheLoopWithZero) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    PostMessageA(mainHwnd(), WM_CLOSE, 0, 0);
    qv::RunMessageLoop();
    EXPECT_EQ(qv::LastMessageCode(), 0);
    EXPECT_FALSE(IsWindow(mainHwnd()));
}

namespace {
void releaseGlobals() {
    note("release window=" + std::to_string(IsWindow(mainHwnd()) ? 1 : 0));
}
} // namespace

TEST_F(Framework, EndRunsTheReleaseRoutineOnceBeforeTheComponentsHearTheEnd) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    qv::RegisterAtExit(releaseGlobals);
    qv::RegisterAtExit(releaseGlobals);
    g_log.clear();
    qv::EndProgram(0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"release window=0", "component 6 window=0"}));
    EXPECT_EQ(qv::testing_hooks::hiddenOwner(), nullptr);
}

TEST_F(Framework, AnUnreadableTemplateIsFatal) {
    g_template = testTemplate({});
    g_template.resize(g_template.size() - 1);
    h = header();
    qv::testing_hooks::fatal = [](std::string_view m, int32_t) {
        throw FatalError(std::string(m));
    };
    try {
        qv::RunTimeInit(h);
        FAIL() << "no fatal error";
    } catch (const FatalError& e) {
        EXPECT_STREQ(e.what(), "运行时出错!\r\n\r\n错误信息：载入窗口模板数据段出错!\r\n");
    }
}

TEST_F(Framework, TheHiddenOwnerIsAnInvisibleToolWindow) {
    start();
    HWND o = qv::testing_hooks::hiddenOwner();
    ASSERT_TRUE(IsWindow(o));
    EXPECT_EQ(GetWindowLongA(o, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
    EXPECT_FALSE(IsWindowVisible(o));
}

TEST_F(Framework, CurrentDirectoryIsTheProgramFolder) {
    SetCurrentDirectoryA("C:\\");
    start();
    char exe[MAX_PATH], cwd[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    *strrchr(exe, '\\') = 0;
    GetCurrentDirectoryA(MAX_PATH, cwd);
    EXPECT_STREQ(cwd, exe);
}

TEST_F(Framework, TheWindowCarriesTheShieldAsBigAndSmallIcon) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    HICON big = reinterpret_cast<HICON>(SendMessageA(mainHwnd(), WM_GETICON, ICON_BIG, 0));
    HICON small = reinterpret_cast<HICON>(SendMessageA(mainHwnd(), WM_GETICON, ICON_SMALL, 0));
    ASSERT_TRUE(big);
    ASSERT_TRUE(small);
    ICONINFO ii = {};
    ASSERT_TRUE(GetIconInfo(big, &ii));
    BITMAP bm = {};
    GetObjectA(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 32);
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
    if (ii.hbmMask) DeleteObject(ii.hbmMask);
}

TEST_F(Framework, TabIsConsumedWhileEscEnterAndF1PassOn) {
    start({{qv::unit_event::KeyDown, ref::KeyDown}});
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    pump();
    ASSERT_EQ(qv::testing_hooks::events()->holdCount(), 0);
    ASSERT_TRUE(qv::testing_hooks::events()->find(kWin, 0, qv::unit_event::KeyDown));
    g_log.clear();
    for (WPARAM key : {VK_TAB, VK_ESCAPE, VK_RETURN, VK_F1})
        PostMessageA(mainHwnd(), WM_KEYDOWN, key, 1);
    qv::RunMessageLoop();
    EXPECT_EQ(g_log, (std::vector<std::string>{"key " + std::to_string(VK_ESCAPE),
                                               "key " + std::to_string(VK_RETURN),
                                               "key " + std::to_string(VK_F1)}));
}

TEST_F(Framework, IdleIsRaisedWhenTheQueueIsEmptyAndAHandlerAsksForMore) {
    start({{ev::Idle, ref::Idle}});
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    pump();
    g_log.clear();
    g_idleCalls = 0;
    qv::RunMessageLoop();
    EXPECT_EQ(g_log, (std::vector<std::string>{"idle ms", "idle ms"}));
}

TEST_F(Framework, AnEndRequestedFromAnotherThreadIsCarriedOutOnTheMainThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            start();
            qv::CreateTemplateWindow(kWin, nullptr);
            std::thread([] { qv::EndProgram(7); }).detach();
            qv::RunMessageLoop(); // the request arrives here, as a sent message
            std::exit(99);        // not reached
        },
        ::testing::ExitedWithCode(7), "");
}

// ---- The tray menu's pop-up ----

namespace {
struct PopupCall {
    UINT flags = 0;
    int x = 0, y = 0;
    HWND owner = nullptr;
    HMENU menu = nullptr;
    std::vector<UINT> ids;
};
PopupCall g_popup;
BOOL recordPopup(HMENU menu, UINT flags, int x, int y, HWND owner) {
    g_popup = {flags, x, y, owner, menu, {}};
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        g_popup.ids.push_back(GetMenuItemID(menu, i));
    return TRUE;
}
} // namespace

TEST_F(Framework, ThePopupOpensLeftOfAndAboveThePointerAndIsGoneAfterwards) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    pump();
    qv::testing_hooks::trackPopupMenu = recordPopup;
    ASSERT_TRUE(SetCursorPos(300, 200));
    const qv::TaggedValue args[] = {qv::unitRef(kWin, kOwn, qv::type::Window),
                                    qv::unitRef(kWin, 0x2601000D, qv::type::Menu)};
    qv::TaggedValue result;
    qv::PopupTrayMenuCommand(&result, 2, args);
    // Right-aligned at 5 pixels up and left of the pointer; only the left
    // button chooses a row (no TPM_RIGHTBUTTON): a right click on a row
    // chooses nothing.
    EXPECT_EQ(g_popup.flags, static_cast<UINT>(TPM_RIGHTALIGN));
    EXPECT_EQ(g_popup.x, 295);
    EXPECT_EQ(g_popup.y, 195);
    EXPECT_EQ(g_popup.owner, mainHwnd());
    EXPECT_EQ(g_popup.ids, (std::vector<UINT>{20001, 20002, 20003}));
    EXPECT_FALSE(IsMenu(g_popup.menu)) << "the pop-up is destroyed once it has closed";
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, mainHwnd(), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_NULL));
}

// ---- Failed creations ----

namespace {
LRESULT CALLBACK refusingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return m == WM_NCCREATE ? FALSE : DefWindowProcA(h, m, w, l);
}
} // namespace

TEST_F(Framework, AWindowTheSystemRefusesLeavesEventsResumedAndTheMenuToItsOwner) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = refusingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QvTestRefusing";
    RegisterClassA(&wc);
    qv::WindowProperties props = baseProperties();
    props.windowClassName = "QvTestRefusing";
    start({}, props);
    EXPECT_FALSE(qv::CreateTemplateWindow(kWin, nullptr));
    EXPECT_EQ(mainHwnd(), nullptr);
    EXPECT_EQ(qv::testing_hooks::events()->holdCount(), 0);
}

TEST_F(Framework, AUnitThatCannotBeMadeUndoesTheWindowAndResumesEvents) {
    start();
    g_failProbe = true;
    EXPECT_FALSE(qv::CreateTemplateWindow(kWin, nullptr));
    EXPECT_EQ(mainHwnd(), nullptr);
    EXPECT_EQ(qv::testing_hooks::events()->holdCount(), 0);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "created visible=0"), 0);
}

TEST_F(Framework, TheFatalLookUpOfAUnitObjectNamesTheMissingUnit) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    EXPECT_NE(qv::NotifySystem(qv::notify::UnitObjectOrFatal, kWin, 0x1601000A), 0);
    try {
        qv::NotifySystem(qv::notify::UnitObjectOrFatal, kWin, 0x1601000B);
        FAIL() << "no fatal error";
    } catch (const FatalError& e) {
        EXPECT_STREQ(e.what(),
                     "运行时出错!\r\n\r\n错误信息：指定窗口或窗口组件不存在或尚未载入\r\n");
    }
}

// ---- Creation edge cases ----

namespace {
intptr_t refuse(const intptr_t*, uint32_t) {
    return note("refused"), 0;
}
} // namespace

TEST_F(Framework, AClosingHandlerAnsweringFalseKeepsTheWindow) {
    static const qv::HandlerEntry refusing[] = {{0, refuse}};
    for (int32_t closingEvent : {ev::CloseRequested, ev::CloseQuery}) {
        start({{closingEvent, 0}});
        h.handlers = refusing;
        h.handlerCount = 1;
        qv::testing_hooks::reset();
        qv::testing_hooks::fatal = [](std::string_view m, int32_t) {
            throw FatalError(std::string(m));
        };
        qv::RunTimeInit(h);
        ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
        g_log.clear();
        SendMessageA(mainHwnd(), WM_CLOSE, 0, 0);
        EXPECT_EQ(g_log, std::vector<std::string>{"refused"}) << closingEvent;
        EXPECT_TRUE(IsWindow(mainHwnd())) << closingEvent;
        qv::testing_hooks::reset();
    }
}

TEST_F(Framework, LoadingAMinimisedWindowRestoresItAndRaisesNothing) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    HWND w = mainHwnd();
    ShowWindow(w, SW_MINIMIZE);
    pump();
    ASSERT_TRUE(IsIconic(w));
    g_log.clear();
    EXPECT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    pump();
    EXPECT_EQ(mainHwnd(), w);
    EXPECT_FALSE(IsIconic(w));
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "created visible=0"), 0);
}

TEST_F(Framework, LoadingWhileACloseIsPendingBuildsTheWindowAnew) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    HWND old = mainHwnd();
    const qv::TaggedValue args[] = {qv::unitRef(kWin, kOwn, qv::type::Window), {}};
    qv::TaggedValue result;
    qv::DestroyWindowCommand(&result, 2, args); // posted, not yet carried out
    g_log.clear();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    EXPECT_FALSE(IsWindow(old));
    EXPECT_TRUE(IsWindow(mainHwnd()));
    EXPECT_NE(mainHwnd(), old);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "created visible=0"), 1);
    pump(); // the posted destroy finds no closing mark on the new window
    EXPECT_TRUE(IsWindow(mainHwnd()));
}

namespace {
intptr_t failFatally(const intptr_t*, uint32_t) {
    qv::FatalRunTimeError("boom", 0);
}
void noteTheBox(const char* m) {
    std::fprintf(stderr, "box %s visible=%d\n",
                 std::string_view(m).find("boom") != std::string_view::npos ? "boom" : "?",
                 IsWindowVisible(mainHwnd()) ? 1 : 0);
    // Moving the window while the box is up reaches no handler.
    SetWindowPos(mainHwnd(), nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
intptr_t printMoved(const intptr_t*, uint32_t) {
    return std::fprintf(stderr, "moved\n"), 0;
}
const qv::HandlerEntry kFatalOnVisit[] = {{ref::Visit, failFatally}, {ref::Moved, printMoved}};
void chooseAnItemThatFailsFatally(qv::ProgramHeader& h) {
    h.handlers = kFatalOnVisit;
    h.handlerCount = 2;
    qv::testing_hooks::reset();
    qv::testing_hooks::fatal = nullptr; // the product's road: box, end, exit
    qv::testing_hooks::fatalBox = noteTheBox;
    qv::RunTimeInit(h);
    qv::CreateTemplateWindow(kWin, nullptr);
    PostMessageA(mainHwnd(), WM_COMMAND, 20002, 0); // "访问官网"
    qv::RunMessageLoop();
    std::exit(99); // not reached
}
} // namespace

// A fatal error inside a handler while the window is shown: the box, then the
// window gone and the components told of the end, no handler run, then -1.
TEST_F(Framework, AFatalErrorInAHandlerEndsWithMinusOneAfterTheComponentsEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    start({{ev::Moved, ref::Moved}});
    EXPECT_EXIT(chooseAnItemThatFailsFatally(h), ::testing::ExitedWithCode(-1),
                "box boom visible=1\ncomponent 6 window=0\n$");
}

// ---- Outside routines ----

namespace {
int g_groupStarts = 0;
intptr_t countStart() {
    ++g_groupStarts;
    return 0; // the group's library is not there
}
} // namespace

TEST_F(Framework, AnOutsideGroupIsStartedOnceAndThenDropped) {
    start();
    h.returnZeroFirst = countStart;
    qv::testing_hooks::reset();
    qv::RunTimeInit(h);
    g_groupStarts = 0;
    EXPECT_EQ(qv::LookUpOutsideRoutine(0, "play"), 0);
    EXPECT_EQ(g_groupStarts, 1);
    EXPECT_EQ(qv::LookUpOutsideRoutine(0, "stop"), 0);
    EXPECT_EQ(g_groupStarts, 1) << "a dropped group is not started again";
    EXPECT_EQ(qv::LookUpOutsideRoutine(1, "open"), 0);
    EXPECT_EQ(g_groupStarts, 2) << "each group on its own";
    EXPECT_EQ(qv::LookUpOutsideRoutine(7, "none"), 0);
    EXPECT_EQ(g_groupStarts, 2) << "no such group: nothing started";
}

// ---- Shortcut keys ----

TEST_F(Framework, AShortcutKeyIsNamedInTheMenuAndChoosesItsItem) {
    g_visitShortcut = VK_F5;
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    pump();
    HMENU drop = GetSubMenu(qv::testing_hooks::menuBar(kWin), 0);
    // The level-0 unit's first menu slot holds its drop-down.
    EXPECT_EQ(qv::testing_hooks::dropDownOf(kWin, 0x2601000D), drop);
    char text[64] = {};
    GetMenuStringA(drop, 20002, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "访问官网\tF5");
    g_log.clear();
    PostMessageA(mainHwnd(), WM_KEYDOWN, VK_F5, 1);
    PostQuitMessage(0); // after the key: a quit waits for an empty queue
    qv::RunMessageLoop();
    EXPECT_EQ(g_log, std::vector<std::string>{"visit"});
}

TEST_F(Framework, WithoutShortcutsAKeyChoosesNothing) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    pump();
    g_log.clear();
    PostMessageA(mainHwnd(), WM_KEYDOWN, VK_F5, 1);
    PostQuitMessage(0);
    qv::RunMessageLoop();
    EXPECT_TRUE(g_log.empty());
}

// ---- Focus keys ----

namespace {
// Two shown tab-stop units, stored first and second: they are created last
// and next to last, with control ids 100 and 110.
void twoTabStops() {
    for (uint32_t id : {0x16010020u, 0x16010021u}) {
        qv::UnitDesc u;
        u.id = id;
        u.typeCode = kShownProbe;
        u.width = u.height = 10;
        u.flags = 1 | 4; // visible, tab stop
        g_extraUnits.push_back(u);
    }
}
HWND unitWindow(int controlId) {
    return GetDlgItem(mainHwnd(), controlId);
}
// Runs the loop over the keys posted to the focused window.
void pressKeys(std::initializer_list<WPARAM> keys) {
    for (WPARAM k : keys)
        PostMessageA(GetFocus(), WM_KEYDOWN, k, 1);
    PostQuitMessage(0);
    qv::RunMessageLoop();
}
} // namespace

TEST_F(Framework, TabMovesTheFocusToTheNextTabStopUnitInStoredOrder) {
    twoTabStops();
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    pump();
    HWND first = unitWindow(110), second = unitWindow(100); // stored order
    ASSERT_TRUE(IsWindowVisible(first));
    SetFocus(first);
    g_log.clear();
    pressKeys({VK_TAB});
    EXPECT_EQ(GetFocus(), second);
    pressKeys({VK_TAB});
    EXPECT_EQ(GetFocus(), first) << "round again";
    EXPECT_TRUE(g_log.empty()) << "the key is consumed";
}

TEST_F(Framework, EnterMovesTheFocusOnlyWhenTheWindowSaysSo) {
    twoTabStops();
    for (int32_t enterMoves : {0, 1}) {
        qv::WindowProperties props = baseProperties();
        props.enterMovesFocus = enterMoves;
        start({}, props);
        ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
        pump();
        SetFocus(unitWindow(110));
        g_log.clear();
        pressKeys({VK_RETURN});
        EXPECT_EQ(GetFocus(), unitWindow(enterMoves ? 100 : 110)) << enterMoves;
        EXPECT_EQ(g_log.size(), enterMoves ? 0u : 1u) << "passed on to the unit";
        qv::testing_hooks::reset();
    }
}

TEST_F(Framework, AUnitAskingForTheKeysGetsTabAndEnter) {
    twoTabStops();
    g_keyWantingId = 110;
    qv::WindowProperties props = baseProperties();
    props.enterMovesFocus = 1;
    start({}, props);
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    pump();
    SetFocus(unitWindow(110));
    g_log.clear();
    pressKeys({VK_TAB, VK_RETURN});
    EXPECT_EQ(GetFocus(), unitWindow(110));
    EXPECT_EQ(g_log, (std::vector<std::string>{"probe key " + std::to_string(VK_TAB),
                                               "probe key " + std::to_string(VK_RETURN)}));
}

// ---- Help ----

namespace {
std::vector<std::string> g_help;
BOOL recordHelp(HWND, const char*, UINT command, ULONG_PTR data) {
    g_help.push_back(std::to_string(command) + " " + std::to_string(data));
    return TRUE;
}
} // namespace

TEST_F(Framework, HelpOpenedByF1IsClosedWithTheWindow) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH); // a file that exists
    for (int32_t context : {0, 12}) {
        qv::WindowProperties props = baseProperties();
        props.f1OpensHelp = 1;
        props.helpFile = self;
        props.helpContext = context;
        start({}, props);
        qv::testing_hooks::winHelp = recordHelp;
        g_help.clear();
        ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
        pump();
        SetFocus(mainHwnd());
        pressKeys({VK_F1});
        DestroyWindow(mainHwnd());
        const std::string open =
            context ? std::to_string(HELP_CONTEXT) + " 12" : std::to_string(HELP_FINDER) + " 0";
        EXPECT_EQ(g_help, (std::vector<std::string>{open, std::to_string(HELP_QUIT) + " 0"}));
        qv::testing_hooks::reset();
    }
}

TEST_F(Framework, AWindowThatOpenedNoHelpClosesNone) {
    start();
    qv::testing_hooks::winHelp = recordHelp;
    g_help.clear();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    DestroyWindow(mainHwnd());
    EXPECT_TRUE(g_help.empty());
}

// ---- Background picture ----

namespace {
// A w x h 24-bit BMP file of one colour (0x00BBGGRR).
std::string bmpFile(int w, int h, COLORREF colour) {
    const int row = (w * 3 + 3) & ~3;
    qv::ByteWriter b;
    b.u8('B');
    b.u8('M');
    b.u32(static_cast<uint32_t>(54 + row * h));
    b.u32(0);
    b.u32(54); // pixels after the two headers
    b.u32(40);
    b.i32(w);
    b.i32(h);
    b.u16(1);  // planes
    b.u16(24); // bits per pixel
    b.zeros(24);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            b.u8(GetBValue(colour));
            b.u8(GetGValue(colour));
            b.u8(GetRValue(colour));
        }
        b.zeros(static_cast<size_t>(row - w * 3));
    }
    return std::string(qv::asView(b.out()));
}

// The client area as the window draws it, pixel by pixel (0x00RRGGBB).
struct ClientPixels {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }
};
ClientPixels drawnClient(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    ClientPixels out;
    out.w = r.right;
    out.h = r.bottom;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = out.w;
    bi.bmiHeader.biHeight = -out.h; // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bmp);
    SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits);
    out.px.assign(p, p + static_cast<size_t>(out.w) * out.h);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return out;
}
} // namespace

TEST_F(Framework, TheBackgroundPictureIsDrawnAsItsModeSaysAndTheColourFillsTheRest) {
    constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF; // as read back: 0xRRGGBB
    struct Case {
        int32_t mode;
        bool corner, farCorner, centre; // red (the picture) at each point
    } const cases[] = {
        {qv::back_picture_mode::TopLeft, true, false, false},
        {qv::back_picture_mode::Tiled, true, true, true},
        {qv::back_picture_mode::FitCentred, false, false, true},
        {qv::back_picture_mode::Stretched, true, true, true},
    };
    for (const Case& c : cases) {
        qv::WindowProperties props = baseProperties();
        props.backColor = RGB(0, 0, 255);
        props.backPicture = bmpFile(8, 6, RGB(255, 0, 0));
        props.backPictureMode = c.mode;
        start({}, props);
        ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
        const ClientPixels p = drawnClient(mainHwnd());
        ASSERT_GT(p.w, 100);
        EXPECT_EQ(p.at(1, 1), c.corner ? kRed : kBlue) << c.mode;
        EXPECT_EQ(p.at(p.w - 2, p.h - 2), c.farCorner ? kRed : kBlue) << c.mode;
        EXPECT_EQ(p.at(p.w / 2, p.h / 2), c.centre ? kRed : kBlue) << c.mode;
        qv::testing_hooks::reset();
    }
}

TEST_F(Framework, BytesThatAreNoPictureLeaveTheColour) {
    qv::WindowProperties props = baseProperties();
    props.backColor = RGB(0, 255, 0);
    props.backPicture = "no picture at all";
    start({}, props);
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    const ClientPixels p = drawnClient(mainHwnd());
    EXPECT_EQ(p.at(1, 1), 0x00FF00u);
    EXPECT_EQ(p.at(p.w / 2, p.h / 2), 0x00FF00u);
}

// ---- Dragging ----

namespace {
std::vector<HWND> g_dragged;
void recordDrag(HWND h) {
    g_dragged.push_back(h);
}
} // namespace

TEST_F(Framework, APressOnTheClientAreaDragsTheWindowOnlyWithDragAnywhere) {
    for (int32_t dragAnywhere : {0, 1}) {
        qv::WindowProperties props = baseProperties();
        props.dragAnywhere = dragAnywhere;
        start({}, props);
        qv::testing_hooks::dragWindow = recordDrag;
        g_dragged.clear();
        ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
        SendMessageA(mainHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 30));
        EXPECT_EQ(g_dragged, dragAnywhere ? std::vector<HWND>{mainHwnd()} : std::vector<HWND>{})
            << dragAnywhere;
        qv::testing_hooks::reset();
    }
}

// A component's own fatal box ends the process at once; before it does, every
// component hears the end (the tray icon leaves), once only.
TEST_F(Framework, EndComponentsTellsEachComponentOnce) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    g_log.clear();
    qv::NotifySystem(qv::notify::EndComponents, 0, 0);
    qv::NotifySystem(qv::notify::EndComponents, 0, 0);
    qv::EndProgram(0);
    EXPECT_EQ(g_log, std::vector<std::string>{"component 6 window=1"});
}

// ---- Units' own cursors ----

TEST_F(Framework, AUnitsOwnCursorIsShownOverItAndOnlyThere) {
    twoTabStops();
    g_extraUnits[0].cursor = std::string("\x89\x7F\0\0", 4); // 32649 (0x7F89), the hand
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    HCURSOR hand = qv::testing_hooks::cursorOf(kWin, 0x16010020);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(qv::testing_hooks::cursorOf(kWin, 0x16010021), nullptr);
    EXPECT_EQ(qv::testing_hooks::cursorOf(kWin, 0), nullptr);
    const LPARAM overClient = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    EXPECT_TRUE(SendMessageA(unitWindow(110), WM_SETCURSOR,
                             reinterpret_cast<WPARAM>(unitWindow(110)), overClient));
    EXPECT_EQ(GetCursor(), hand);
    SetCursor(nullptr);
    SendMessageA(mainHwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(unitWindow(100)), overClient);
    EXPECT_NE(GetCursor(), hand) << "the other unit has none of its own";
}

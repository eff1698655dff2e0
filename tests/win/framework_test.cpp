// The window framework on Windows: creation from a template, the window
// unit's styles and events, closing, menus and the tray menu's pop-up, the
// loop and the end.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <thread>
#include <vector>
#include "tests/win/framework_fixture.h"

using namespace framework_test;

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
                       // all exist: UnitsCreated from the last position down
                       "units-created 100",
                       "units-created 110",
                       "units-created 120",
                       // events resumed: Created (before the show), Moved, Resized
                       "created visible=0",
                       "moved",
                       "resized",
                       // shown (bringing no further Moved or Resized), then CreationDone
                       "creation-done 100",
                       "creation-done 110",
                       "creation-done 120",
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
    for (WPARAM id : {20000u, 20001u, 20002u, 20003u, 20004u, qv::FirstReservedCommand})
        SendMessageA(mainHwnd(), WM_COMMAND, id, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"visit", "exit"}));
}

namespace {
// Counts the WM_COMMAND messages that reach a window, however deep they nest.
int g_mainCommands = 0, g_namedCommands = 0;
WNDPROC g_mainProc = nullptr;
LRESULT CALLBACK countMainCommands(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND) ++g_mainCommands;
    return CallWindowProcA(g_mainProc, h, m, w, l);
}
LRESULT CALLBACK countNamedCommands(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND) ++g_namedCommands;
    return DefWindowProcA(h, m, w, l);
}
} // namespace

// A command below the menu range goes back to the control that sent it: a
// window inside this one. One that names the window itself, or any window
// outside it, goes nowhere (sent back to the window itself, it would come
// round again without end).
TEST_F(Framework, ACommandGoesBackOnlyToAControlInsideTheWindow) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    HWND w = mainHwnd();
    const char* cls = testWindowClass("QvTestCommandCounter", countNamedCommands);
    HWND outside = CreateWindowExA(0, cls, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    HWND outsideChild = CreateWindowExA(0, cls, "", WS_CHILD, 0, 0, 5, 5, outside, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    HWND unit = GetDlgItem(w, 110); // the web view's probe
    HWND insideUnit = CreateWindowExA(0, cls, "", WS_CHILD, 0, 0, 5, 5, unit, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(outside && outsideChild && unit && insideUnit);
    g_mainProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(countMainCommands)));
    struct Case {
        const char* what;
        HWND named;
        int reachingNamed; // WM_COMMANDs at the window named
    } const cases[] = {
        {"the window itself", w, 0},
        {"a window of this process outside it", outside, 0},
        {"a child of a window outside it", outsideChild, 0},
        {"a window inside one of its units", insideUnit, 1},
        {"no window", nullptr, 0},
    };
    for (const Case& c : cases) {
        g_mainCommands = g_namedCommands = 0;
        SendMessageA(w, WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), reinterpret_cast<LPARAM>(c.named));
        EXPECT_EQ(g_mainCommands, 1) << c.what;
        EXPECT_EQ(g_namedCommands, c.reachingNamed) << c.what;
    }
    // A unit's own window gets its notification back.
    g_log.clear();
    g_mainCommands = 0;
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), reinterpret_cast<LPARAM>(unit));
    EXPECT_EQ(g_mainCommands, 1);
    EXPECT_EQ(g_log, std::vector<std::string>{"probe command 7"});
    SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_mainProc));
    DestroyWindow(outside);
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

// The end of the session asks CloseQuery alone; a false answer refuses it.
TEST_F(Framework, TheEndOfTheSessionAsksCloseQueryAndAFalseAnswerRefusesIt) {
    struct Case {
        bool bound;
        intptr_t answer;
        LRESULT result;
    } const cases[] = {{true, 1, TRUE}, {true, 0, FALSE}, {false, 0, TRUE}};
    for (const Case& c : cases) {
        start(c.bound ? std::vector<qv::Binding>{{ev::CloseRequested, ref::CloseRequested},
                                                 {ev::CloseQuery, ref::CloseQuery}}
                      : std::vector<qv::Binding>{{ev::CloseRequested, ref::CloseRequested}});
        ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
        pump();
        g_closeQueryAnswer = c.answer;
        g_log.clear();
        EXPECT_EQ(SendMessageA(mainHwnd(), WM_QUERYENDSESSION, 0, 0), c.result)
            << c.bound << c.answer;
        EXPECT_EQ(g_log,
                  c.bound ? std::vector<std::string>{"close-query"} : std::vector<std::string>{})
            << c.bound << c.answer;
        EXPECT_TRUE(IsWindow(mainHwnd())) << "the window stays until the session ends";
        qv::seams::reset();
    }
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
    EXPECT_EQ(g_log, (std::vector<std::string>{"release window=0", "component end window=0"}));
    EXPECT_EQ(qv::seams::hiddenOwner(), nullptr);
}

TEST_F(Framework, AnUnreadableTemplateIsFatal) {
    g_template = testTemplate({});
    g_template.resize(g_template.size() - 1);
    h = header();
    qv::seams::fatal = [](std::string_view m, int32_t) { throw FatalError(std::string(m)); };
    g_log.clear();
    try {
        qv::RunTimeInit(h);
        FAIL() << "no fatal error";
    } catch (const FatalError& e) {
        EXPECT_STREQ(e.what(), "运行时出错!\r\n\r\n错误信息：载入窗口模板数据段出错!\r\n");
    }
    // The template is read last: the components had started.
    EXPECT_EQ(g_log, (std::vector<std::string>{"component start window=0"}));
}

TEST_F(Framework, TheHiddenOwnerIsAnInvisibleToolWindow) {
    start();
    HWND o = qv::seams::hiddenOwner();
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
    ASSERT_EQ(qv::seams::events()->holdCount(), 0);
    ASSERT_TRUE(qv::seams::events()->find(kWin, 0, qv::unit_event::KeyDown));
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
    qv::seams::trackPopupMenu = recordPopup;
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

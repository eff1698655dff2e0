// The window framework on Windows when things go wrong: windows and units
// that cannot be made, handlers that refuse or fail, outside routines, and
// the components' end.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "tests/win/framework_fixture.h"
#include "tests/win/test_memory.h"

using namespace framework_test;

// ---- Failed creations ----

namespace {
LRESULT CALLBACK refusingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return m == WM_NCCREATE ? FALSE : DefWindowProcA(h, m, w, l);
}
} // namespace

TEST_F(Framework, AWindowTheSystemRefusesLeavesEventsResumedAndTheMenuToItsOwner) {
    qv::WindowProperties props = baseProperties();
    props.windowClassName = testWindowClass("QvTestRefusing", refusingProc);
    start({}, props);
    EXPECT_FALSE(qv::CreateTemplateWindow(kWin, nullptr));
    EXPECT_EQ(mainHwnd(), nullptr);
    EXPECT_EQ(qv::seams::events()->holdCount(), 0);
}

namespace {
// Something outside the framework (a hook of the whole thread, as tools that
// watch windows install) gets into the creation of the framework's window
// and makes it fail after the window took its object: it answers WM_CREATE
// with -1, or destroys the window once it has its first icon. Both note the
// window's object as the creation passes it.
HHOOK g_hook = nullptr;
WNDPROC g_frameProc = nullptr;
bool isFrameWindow(HWND h) {
    char cls[32] = {};
    return GetClassNameA(h, cls, sizeof cls) && std::string_view(cls) == "QvFrameWindow";
}
LRESULT CALLBACK failingCreate(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE) test_memory::watch(reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams);
    if (m == WM_CREATE) return -1;
    return CallWindowProcA(g_frameProc, h, m, w, l);
}
LRESULT CALLBACK onWindowMade(int code, WPARAM w, LPARAM l) {
    // The window's procedure replaced as the window is made, before WM_NCCREATE.
    if (code == HCBT_CREATEWND && isFrameWindow(reinterpret_cast<HWND>(w)))
        g_frameProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            reinterpret_cast<HWND>(w), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(failingCreate)));
    return CallNextHookEx(g_hook, code, w, l);
}
LRESULT CALLBACK afterMessage(int code, WPARAM w, LPARAM l) {
    const auto* c = reinterpret_cast<const CWPRETSTRUCT*>(l);
    if (code == HC_ACTION && isFrameWindow(c->hwnd)) {
        if (c->message == WM_NCCREATE)
            test_memory::watch(reinterpret_cast<CREATESTRUCTA*>(c->lParam)->lpCreateParams);
        if (c->message == WM_SETICON) DestroyWindow(c->hwnd);
    }
    return CallNextHookEx(g_hook, code, w, l);
}
} // namespace

// The window object is the creation's until the window is made, then the
// window's: a creation that fails after the window took it deletes it once.
TEST_F(Framework, AWindowThatFailsAfterTakingItsObjectDeletesItOnce) {
    struct Case {
        const char* what;
        int hookKind;
        HOOKPROC hook;
    } const cases[] = {
        {"WM_CREATE answered -1", WH_CBT, onWindowMade},
        {"destroyed at its first icon", WH_CALLWNDPROCRET, afterMessage},
    };
    for (const Case& c : cases) {
        start();
        g_hook = SetWindowsHookExA(c.hookKind, c.hook, nullptr, GetCurrentThreadId());
        ASSERT_TRUE(g_hook) << c.what;
        const bool created = qv::CreateTemplateWindow(kWin, nullptr);
        UnhookWindowsHookEx(g_hook);
        EXPECT_FALSE(created) << c.what;
        EXPECT_EQ(test_memory::deletions(), 1) << c.what;
        EXPECT_FALSE(test_memory::writtenAfterDeletion()) << c.what;
        EXPECT_EQ(mainHwnd(), nullptr) << c.what;
        EXPECT_EQ(qv::seams::events()->holdCount(), 0) << c.what;
        test_memory::unwatch();
        qv::seams::reset();
    }
}

TEST_F(Framework, AUnitThatCannotBeMadeUndoesTheWindowAndResumesEvents) {
    start();
    g_failProbe = true;
    EXPECT_FALSE(qv::CreateTemplateWindow(kWin, nullptr));
    EXPECT_EQ(mainHwnd(), nullptr);
    EXPECT_EQ(qv::seams::events()->holdCount(), 0);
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
        qv::seams::reset();
        qv::seams::fatal = [](std::string_view m, int32_t) { throw FatalError(std::string(m)); };
        qv::RunTimeInit(h);
        ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
        g_log.clear();
        SendMessageA(mainHwnd(), WM_CLOSE, 0, 0);
        EXPECT_EQ(g_log, std::vector<std::string>{"refused"}) << closingEvent;
        EXPECT_TRUE(IsWindow(mainHwnd())) << closingEvent;
        qv::seams::reset();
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
    qv::seams::reset();
    qv::seams::fatal = nullptr; // the product's road: box, end, exit
    qv::seams::fatalBox = noteTheBox;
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
                "box boom visible=1\ncomponent end window=0\n$");
}

namespace {
enum class SecondFatal { None, WhileTheBoxIsUp, WhileTheWindowIsDestroyed };
SecondFatal g_second = SecondFatal::None;
void secondFatal() {
    qv::FatalRunTimeError("second", 0);
}
// Each box on stderr, with the error it reports.
void printTheBox(const char* m) {
    const std::string_view text(m);
    std::fprintf(stderr, "box %s\n",
                 text.find("first") != text.npos    ? "first"
                 : text.find("second") != text.npos ? "second"
                                                    : "?");
    if (g_second == SecondFatal::WhileTheBoxIsUp) secondFatal();
}
void printRelease() {
    std::fprintf(stderr, "release\n");
}
} // namespace

// After a fatal error the at-exit routines never run, and a second fatal
// error while the first is reported (memory running out while the box is
// up or while the end destroys the windows) shows no second box: the
// components hear the end (the tray icon leaves) and the process exits
// with -1 at once.
TEST_F(Framework, AFatalErrorRunsNoAtExitRoutineAndASecondOneEndsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        SecondFatal second;
        const char* stderrEnds; // from the first box on
    } const cases[] = {
        {SecondFatal::None, "box first\ncomponent end window=0\n$"},
        {SecondFatal::WhileTheBoxIsUp, "box first\ncomponent end window=1\n$"},
        {SecondFatal::WhileTheWindowIsDestroyed, "box first\ncomponent end window=1\n$"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                start();
                qv::seams::fatal = nullptr; // the product's road: box, end, exit
                qv::seams::fatalBox = printTheBox;
                g_second = c.second;
                if (c.second == SecondFatal::WhileTheWindowIsDestroyed)
                    g_onUnitDestroyed = secondFatal;
                qv::RegisterAtExit(printRelease);
                qv::CreateTemplateWindow(kWin, nullptr);
                qv::FatalRunTimeError("first", 0);
            },
            ::testing::ExitedWithCode(-1), c.stderrEnds)
            << static_cast<int>(c.second);
    }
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
    qv::seams::reset();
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

// A component's own fatal box ends the process at once; before it does, every
// component hears the end (the tray icon leaves), once only.
TEST_F(Framework, EndComponentsTellsEachComponentOnce) {
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    g_log.clear();
    qv::NotifySystem(qv::notify::EndComponents, 0, 0);
    qv::NotifySystem(qv::notify::EndComponents, 0, 0);
    qv::EndProgram(0);
    EXPECT_EQ(g_log, std::vector<std::string>{"component end window=1"});
}

// A message handled while a component ends (the tray icon waits for the
// notification area, which may send the window something) raises no event:
// no unit of an ended component could be looked up for it.
TEST_F(Framework, NoEventIsRaisedOnceTheComponentsHearTheEnd) {
    start({{ev::Activated, ref::Created}});
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    g_log.clear();
    g_raiseOnEnd = true;
    EXPECT_NO_THROW(qv::NotifySystem(qv::notify::EndComponents, 0, 0));
    g_raiseOnEnd = false;
    EXPECT_EQ(g_log, std::vector<std::string>{"component end window=1"});
    qv::EndProgram(0);
}

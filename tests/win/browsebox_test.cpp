// The web view with the stand-in engine: the engine calls it makes, read
// back from the stand-in's call log, and what it composes into the window.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine-standin/standin_page.h"
#include "runtime/format/bytes.h"
#include "runtime/format/template.h"
#include "runtime/format/unit_id.h"
#include "runtime/notify.h"
#include "runtime/win/program_folder.h"
#include "tests/win/test_window_class.h"
#include "uikit/format/browsebox_properties.h"
#include "uikit/format/scene_math.h"
#include "uikit/win/browsebox.h"
#include "uikit/win/qv_ui.h"
#include "uikit/win/scene.h"
#include "uikit/win/wke_engine.h"
#include "uikit/win/wke_seams.h"

using Lines = std::vector<std::string>;

namespace {

// The ids passed to the unit at creation, expected back on every raised event and on destruction.
constexpr uint32_t kWindowId = 0x52010001;
constexpr uint32_t kUnitId = 0x16010009;
// Built from the QV_HOST_NAME macro; the engine is expected to receive it through wkeLoadURLW.
const std::string kUrl = std::string("http://") + QV_HOST_NAME + "/mima/";

// The ids, event code and first two arguments of one EventRecord, copied when fakeNotify receives
// it.
struct Raised {
    uint32_t windowId, unitId;
    int32_t event;
    intptr_t first, second;
};
std::vector<Raised> g_raised;
std::vector<std::pair<intptr_t, intptr_t>> g_destroyed;
// The loaded windows the framework answers with; none unless a test sets them.
const std::vector<qv::TemplateWindow>* g_windows = nullptr;

// Acts as the framework callback handed over at Start. It answers LoadedWindows with g_windows,
// records RaiseEvent and UnitDestroyed, and returns 0 for every code.
intptr_t fakeNotify(int code, intptr_t first, intptr_t second) {
    if (code == qv::notify::LoadedWindows) return reinterpret_cast<intptr_t>(g_windows);
    if (code == qv::notify::RaiseEvent) {
        const auto* r = reinterpret_cast<const qv::EventRecord*>(first);
        g_raised.push_back({r->windowId, r->unitId, r->event, r->args[0], r->args[1]});
    }
    if (code == qv::notify::UnitDestroyed) g_destroyed.emplace_back(first, second);
    return 0;
}

// A UTF-8 literal's bytes (the other literals here are compiled to GBK).
std::string utf8(std::u8string_view text) {
    // A std::u8string_view can't initialise a std::string directly; copying element by element
    // keeps the same bytes.
    return std::string(text.begin(), text.end());
}

std::string tempPath(const char* name) {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + name;
}

const std::string& logPath() {
    // Computed once, so the environment variable and every read refer to the same file.
    static const std::string path = tempPath("qv_browsebox_wke.log");
    return path;
}

// Each line is one engine call as the engine logged it. A missing file gives an empty list.
Lines readLog() {
    Lines lines;
    std::ifstream in(logPath());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// rfind with position 0 matches only at the start, so this keeps the lines that begin with prefix.
Lines named(const Lines& lines, const std::string& prefix) {
    Lines out;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

size_t count(const Lines& lines, const std::string& prefix) {
    return named(lines, prefix).size();
}

// Dispatches this thread's messages (the view's paint timer among them).
void pump(DWORD ms) {
    // Always makes at least one pass, even for ms 0. Comparing the signed remaining time keeps a
    // GetTickCount wrap from ending the loop early or late.
    const DWORD end = GetTickCount() + ms;
    MSG m;
    do {
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        Sleep(2);
    } while (static_cast<int>(end - GetTickCount()) > 0);
}

// Polls done between 10 ms pumps and returns false if it still fails after ms (3 seconds by
// default).
bool pumpUntil(const std::function<bool()>& done, DWORD ms = 3000) {
    const DWORD end = GetTickCount() + ms;
    while (!done()) {
        if (static_cast<int>(end - GetTickCount()) <= 0) return false;
        pump(10);
    }
    return true;
}

// Defaults except for the address, zoom 9 and opacity 200. The engine log shows zoom 9 as factor
// 0.9, and the composition test relies on opacity 200.
std::vector<uint8_t> recordWith(std::string_view address) {
    qv::BrowseboxExProperties p = qv::browseboxExDefaults();
    p.address = address;
    p.zoom = 9;
    p.elementOpacity = 200;
    return qv::writeBrowseboxExProperties(p, 0);
}

// Finds the BrowseboxEx entry in the component's type table. If it is missing, create returns null
// and the tests' ASSERTs fail.
const qv::TypeDescription* browseboxType() {
    for (size_t i = 0; i < qv::kQvUiComponent.typeCount; ++i)
        if (qv::kQvUiComponent.types[i].typeCode == qv::type::BrowseboxEx)
            return &qv::kQvUiComponent.types[i];
    return nullptr;
}

class BrowseboxTest : public ::testing::Test {
  protected:
    // Set for the whole suite before any view exists, so the engine logs every call to logPath().
    static void SetUpTestSuite() { SetEnvironmentVariableA("QV_WKE_LOG", logPath().c_str()); }
    static void TearDownTestSuite() { SetEnvironmentVariableA("QV_WKE_LOG", nullptr); }

    void SetUp() override {
        // Each test starts from an empty log, so expected call lists begin at wkeInit.
        DeleteFileA(logPath().c_str());
        g_raised.clear();
        g_destroyed.clear();
        // Start hands fakeNotify to the component as its callback; the End in TearDown pairs with
        // it.
        qv::kQvUiComponent.notify(qv::component_code::Start,
                                  reinterpret_cast<intptr_t>(&fakeNotify), 0);
        host = CreateWindowExA(0, testWindowClass("QvBrowseboxTestHost", DefWindowProcA), "host",
                               WS_POPUP, 0, 0, 502, 611, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(host);
    }
    void TearDown() override {
        // Destroying the host also destroys the unit. IsWindow skips tests that already destroyed
        // the host.
        if (IsWindow(host)) DestroyWindow(host);
        g_windows = nullptr;
        // Lets messages left by the destruction run before End.
        pump(10);
        qv::kQvUiComponent.notify(qv::component_code::End, 0, 0);
    }

    qv::ui::Browsebox* create(const std::vector<uint8_t>& data) {
        const qv::TypeDescription* type = browseboxType();
        if (!type) return nullptr;
        qv::CreateParams p;
        p.data = data.data();
        p.size = static_cast<uint32_t>(data.size());
        p.parent = host;
        p.controlId = 110;
        // The unit's rectangle extends past the 502 by 611 host. The tests expect a 504 by 627
        // page, with window pixel (X, Y) showing page pixel (X + 2, Y + 9).
        p.left = -6;
        p.top = -13;
        p.width = 515;
        p.height = 638;
        p.windowId = kWindowId;
        p.unitId = kUnitId;
        // type->create returns the base type; the cast gives null if the result is not a
        // Browsebox.
        return dynamic_cast<qv::ui::Browsebox*>(type->create(p));
    }

    // Creates the view with the stored values and waits for the loaded page's paint.
    qv::ui::Browsebox* createPainted() {
        qv::ui::Browsebox* box = create(recordWith(kUrl));
        if (box)
            pumpUntil([] {
                const Lines log = readLog();
                return count(log, "wkePaint") >= 2; // the first paint, then the loaded page
            });
        return box;
    }

    // The scene is found from the host window, not from the unit's own window.
    qv::ui::Scene* scene() const { return qv::ui::Scene::of(host); }

    HWND host = nullptr;
};

// An opaque page pixel composed at constant alpha 200 over black: each
// channel scaled by 200/255; GDI may round either way.
bool composedOverBlack(uint32_t composed, uint32_t page) {
    // Checks the low three bytes and ignores the top one. For example, a page channel of 255
    // expects 200, and 128 expects 100 (25600 / 255 truncated); composed values from 99 to 101
    // pass.
    for (int s = 0; s < 24; s += 8) {
        const int expected = static_cast<int>((page >> s) & 0xFF) * 200 / 255;
        if (std::abs(static_cast<int>((composed >> s) & 0xFF) - expected) > 1) return false;
    }
    return true;
}

} // namespace

TEST_F(BrowseboxTest, CreationCallsTheEngineInOrder) {
    qv::ui::Browsebox* box = create(recordWith(kUrl));
    ASSERT_TRUE(box);
    // The view handle is 1 in every line. Volume 10 and zoom 0.9 come from the record, and the
    // view is resized to 504 by 627 and painted once before the client handler is set and the
    // address loaded.
    const Lines expected = {
        "wkeInit",
        "wkeCreateWebView -> 1",
        "wkeGlobalExec 1",
        "wkeSetTransparent 1 1",
        "wkeSetCookieEnabled 1 1",
        "wkeSetMediaVolume 1 10",
        "wkeSetZoomFactor 1 0.9",
        "wkeResize 1 504 627",
        "wkeIsDirty 1 -> 1",
        "wkePaint 1",
        "wkeSetClientHandler 1",
        "wkeLoadURLW 1 " + kUrl,
    };
    EXPECT_EQ(readLog(), expected);

    // The unit's own window: a hidden child of the host, class "BrowseboxEx", id 110.
    HWND own = box->hwnd();
    char cls[32] = {};
    GetClassNameA(own, cls, sizeof cls);
    EXPECT_STREQ(cls, "BrowseboxEx");
    EXPECT_EQ(GetParent(own), host);
    EXPECT_FALSE(IsWindowVisible(own));
    EXPECT_EQ(GetDlgCtrlID(own), 110);
    EXPECT_EQ(box->pageSize(), (qv::PageSize{504, 627}));

    // The engine told the new URL, then the title, each with the table.
    ASSERT_EQ(g_raised.size(), 2u);
    EXPECT_EQ(g_raised[0].event, qv::browsebox_event::UrlChanged);
    EXPECT_EQ(g_raised[1].event, qv::browsebox_event::TitleChanged);
    // Both events carry the same nonzero first argument, and each has a nonzero second one.
    for (const Raised& r : g_raised) {
        EXPECT_EQ(r.windowId, kWindowId);
        EXPECT_EQ(r.unitId, kUnitId);
        EXPECT_EQ(r.first, g_raised[0].first);
        EXPECT_NE(r.first, 0);
        EXPECT_NE(r.second, 0);
    }
}

TEST_F(BrowseboxTest, DestructionStopsTheTimerAndEndsTheEngineLast) {
    ASSERT_TRUE(createPainted());
    const size_t before = readLog().size();
    DestroyWindow(host);
    const Lines after = readLog();
    // Destroying the host adds exactly two calls, the view first and the engine last, and reports
    // the unit's destruction exactly once.
    ASSERT_EQ(after.size(), before + 2);
    EXPECT_EQ(after[before], "wkeDestroyWebView 1");
    EXPECT_EQ(after[before + 1], "wkeShutdown");
    EXPECT_EQ(g_destroyed, (std::vector<std::pair<intptr_t, intptr_t>>{{kWindowId, kUnitId}}));
    pump(150); // the paint timer is gone: nothing more reaches the engine
    EXPECT_EQ(readLog().size(), before + 2);
}

TEST_F(BrowseboxTest, AddressChoosesHowThePageIsLoaded) {
    // A file that really exists, so its path is loaded with wkeLoadFileW rather than as a URL.
    const std::string file = tempPath("qv_browsebox_page.htm");
    std::ofstream(file) << "<p>page</p>";
    struct Case {
        std::string address;
        std::string load;
    } cases[] = {
        {kUrl, "wkeLoadURLW 1 " + kUrl},
        // Stored as GBK bytes, whatever the system's code page: handed on as
        // those characters (the stand-in logs them in UTF-8).
        {"http://www.quelvar.test/密码/",
         "wkeLoadURLW 1 http://www.quelvar.test/" + utf8(u8"密码") + "/"},
        {file, "wkeLoadFileW 1 " + file},
        {"", "wkeLoadHTML 1 0"}, // Html: two zero bytes, an empty document
    };
    // Each case starts from an empty log and destroys its view afterwards, so exactly one wkeLoad
    // line is expected.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        DeleteFileA(logPath().c_str());
        qv::ui::Browsebox* box = create(recordWith(c.address));
        ASSERT_TRUE(box);
        const Lines loads = named(readLog(), "wkeLoad");
        EXPECT_EQ(loads, Lines{c.load});
        DestroyWindow(box->hwnd());
    }
    DeleteFileA(file.c_str());
}

TEST_F(BrowseboxTest, EmptyDataTakesTheDefaults) {
    // No property bytes at all: zoom 1, volume 10, empty HTML and opacity 255 all come from the
    // defaults.
    qv::ui::Browsebox* box = create({});
    ASSERT_TRUE(box);
    const Lines log = readLog();
    EXPECT_EQ(named(log, "wkeSetZoomFactor"), Lines{"wkeSetZoomFactor 1 1"});
    EXPECT_EQ(named(log, "wkeSetMediaVolume"), Lines{"wkeSetMediaVolume 1 10"});
    EXPECT_EQ(named(log, "wkeLoad"), Lines{"wkeLoadHTML 1 0"});
    EXPECT_EQ(box->opacity(), 255);
    EXPECT_EQ(box->pageSize(), (qv::PageSize{504, 627}));
}

TEST_F(BrowseboxTest, AQuietPageIsNeitherPaintedNorComposed) {
    ASSERT_TRUE(createPainted());
    // Waits for the first composition to settle before taking the counts.
    ASSERT_TRUE(pumpUntil([&] { return !scene()->dirty(); }));
    const size_t logged = readLog().size();
    const unsigned composed = scene()->compositions();
    pump(300);                           // ten ticks of each timer
    EXPECT_EQ(readLog().size(), logged); // not even a wkeIsDirty that answered yes
    EXPECT_EQ(scene()->compositions(), composed);

    // Input makes the stand-in's page dirty: one more paint and composition follow.
    SendMessageA(host, WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
    // At least 3 because the two paints from createPainted come first.
    EXPECT_TRUE(pumpUntil([] { return count(readLog(), "wkePaint") >= 3; }));
    EXPECT_TRUE(pumpUntil([&] { return scene()->compositions() > composed; }));
}

TEST_F(BrowseboxTest, HiddenTheViewPaintsNothingShownItPaintsAtOnceAndTicksAgain) {
    qv::ui::Browsebox* box = createPainted();
    ASSERT_TRUE(box);
    const auto paints = [] { return count(readLog(), "wkePaint"); };

    box->setVisible(false);
    // Marks the page dirty while the view is hidden; the running timer must still leave it
    // unpainted.
    qv::wke::resize(box->view(), 504, 627); // the stand-in's page needs painting again
    const size_t whileHidden = paints();
    pump(150); // five ticks of a running timer
    EXPECT_EQ(paints(), whileHidden);

    box->setVisible(true); // painted before the call returns
    EXPECT_EQ(paints(), whileHidden + 1);

    qv::wke::resize(box->view(), 504, 627); // and the timer runs again
    // whileHidden + 2: the paint made on showing, plus one from the timer.
    EXPECT_TRUE(pumpUntil([&] { return paints() == whileHidden + 2; }));
}

TEST_F(BrowseboxTest, ThePageIsComposedAt200OverBlack) {
    ASSERT_TRUE(createPainted());
    // Waits until something has been composed and nothing is pending, so the back buffer holds the
    // finished page.
    ASSERT_TRUE(pumpUntil([&] { return scene()->compositions() > 0 && !scene()->dirty(); }));
    const qv::ui::Surface& back = scene()->backBuffer();
    ASSERT_EQ(back.width(), 502);
    // Window pixel (X, Y) shows page pixel (X + 2, Y + 9); the label box is avoided.
    const qv::Point windowPixels[] = {{0, 0},  {100, 100}, {250, 300},
                                      {3, 30}, {498, 607}, {501, 610}};
    // For example, window (100,100) reads page (102,109), and the last host pixel (501,610) reads
    // page (503,619), still inside 504 by 627.
    for (const qv::Point w : windowPixels) {
        const uint32_t page = wke_standin::PagePixel(w.x + 2, w.y + 9, 504, 627);
        SCOPED_TRACE(std::to_string(w.x) + "," + std::to_string(w.y));
        EXPECT_TRUE(composedOverBlack(back.pixel(w.x, w.y), page))
            << std::hex << back.pixel(w.x, w.y) << " from page pixel " << page;
    }
}

TEST_F(BrowseboxTest, ALeftClickReachesTheEngineAtThePagePosition) {
    ASSERT_TRUE(createPainted());
    DeleteFileA(logPath().c_str());
    g_raised.clear();
    // Client (100,100) reaches the engine as (102,109). The last number in each log line is the
    // button state: 1 on the press, 0 on the release.
    SendMessageA(host, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    SendMessageA(host, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    EXPECT_EQ(named(readLog(), "wkeMouseEvent"),
              (Lines{"wkeMouseEvent 1 0x201 102 109 1", "wkeMouseEvent 1 0x202 102 109 0"}));
    EXPECT_EQ(named(readLog(), "wkeFocus"), Lines{"wkeFocus 1"}); // the press focused the view
    std::vector<int32_t> events;
    for (const Raised& r : g_raised)
        events.push_back(r.event);
    namespace ev = qv::browsebox_event;
    // No move came before the press, so the press itself raises PointerEntered before Focus and
    // LeftPressed.
    EXPECT_EQ(events, (std::vector<int32_t>{ev::PointerEntered, ev::Focus, ev::LeftPressed,
                                            ev::LeftReleased}));
}

TEST_F(BrowseboxTest, DragOutOfTheWindowKeepsReachingTheEngine) {
    ASSERT_TRUE(createPainted());
    DeleteFileA(logPath().c_str());
    // The left press keeps the view receiving input. The move and release at (-20,-30), outside
    // the host, still reach the engine as (-18,-21) with the left button state.
    SendMessageA(host, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50));
    SendMessageA(host, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-20, -30));
    SendMessageA(host, WM_LBUTTONUP, 0, MAKELPARAM(-20, -30));
    SendMessageA(host, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(50, 50));
    SendMessageA(host, WM_RBUTTONUP, 0, MAKELPARAM(600, 50)); // outside: not passed
    SendMessageA(host, WM_MOUSEMOVE, 0, MAKELPARAM(600, 50)); // no button held, outside
    EXPECT_EQ(named(readLog(), "wkeMouseEvent"),
              (Lines{"wkeMouseEvent 1 0x201 52 59 1", "wkeMouseEvent 1 0x200 -18 -21 1",
                     "wkeMouseEvent 1 0x202 -18 -21 0", "wkeMouseEvent 1 0x204 52 59 2"}));
    // Nothing stays captured: not after the left release, and not after the right release outside
    // was dropped.
    EXPECT_EQ(scene()->captured(), nullptr);
}

TEST_F(BrowseboxTest, WheelKeysCharactersImeAndFocusReachTheEngine) {
    ASSERT_TRUE(createPainted());
    // The press focuses the view, so key and character messages have a target.
    SendMessageA(host, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100)); // focus the view
    SendMessageA(host, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    // The log is cleared after focusing, so only the calls below are compared.
    DeleteFileA(logPath().c_str());
    POINT screen = {100, 100};
    ClientToScreen(host, &screen);
    // The wheel message carries screen coordinates. They come back to client (100,100), so page
    // (102,109), and the delta -120 is passed on unchanged.
    SendMessageA(host, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)),
                 MAKELPARAM(screen.x, screen.y));
    // A repeated character (lParam bit 30) reaches the engine with flags 16384, and an extended
    // one (bit 24) with 256; the key-down and key-up here pass flags 0.
    SendMessageA(host, WM_KEYDOWN, 'A', 0x001E0001);
    SendMessageA(host, WM_CHAR, 'a', 0x401E0001);  // repeated
    SendMessageA(host, WM_CHAR, 0x0D, 0x011C0001); // extended
    SendMessageA(host, WM_KEYUP, 'A', 0xC01E0001);
    SendMessageA(host, WM_IME_CHAR, 'x', 1);
    SendMessageA(host, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    SendMessageA(host, WM_KILLFOCUS, 0, 0); // drops the held flags
    // After the focus loss, this move reports button state 0 even though no release was sent.
    SendMessageA(host, WM_MOUSEMOVE, 0, MAKELPARAM(101, 100));
    const Lines expected = {
        "wkeMouseWheel 1 102 109 -120 0",  "wkeKeyDown 1 65 0 0", "wkeKeyPress 1 97 16384 0",
        "wkeKeyPress 1 13 256 0",          "wkeKeyUp 1 65 0 0",   "wkeKeyPress 1 120 0 0",
        "wkeMouseEvent 1 0x201 102 109 1", "wkeUnfocus 1",        "wkeMouseEvent 1 0x200 103 109 0",
    };
    Lines calls;
    for (const std::string& l : readLog())
        if (l.rfind("wkeIsDirty", 0) != 0 && l.rfind("wkePaint", 0) != 0) calls.push_back(l);
    EXPECT_EQ(calls, expected);
}

// ---- the engine library and its binding ----

namespace {
// One message box the seam was asked to show.
struct Box {
    std::string text, caption;
    UINT type;
};
std::vector<Box> g_boxes;
std::vector<UINT> g_exits;
std::function<void()> g_whileBoxShown; // runs while the hooked box is "up"

class EngineHooks : public ::testing::Test {
  protected:
    void SetUp() override {
        g_boxes.clear();
        g_exits.clear();
        qv::wke::seams::forgetFailure();
        // Both seams are swapped, so a failed binding records the box and the exit code instead of
        // showing a dialog or ending the test process. forgetFailure clears any failure left by an
        // earlier test, so the show-once rule starts fresh.
        savedBox_ = std::exchange(qv::wke::seams::messageBox,
                                  [](HWND, const char* text, const char* caption, UINT type) {
                                      g_boxes.push_back({text, caption, type});
                                      // Lets a test call back into the binding while the box
                                      // counts as shown.
                                      if (g_whileBoxShown) g_whileBoxShown();
                                      return IDOK;
                                  });
        savedEnd_ =
            std::exchange(qv::wke::seams::endProcess, [](UINT code) { g_exits.push_back(code); });
    }
    void TearDown() override {
        qv::wke::seams::messageBox = savedBox_;
        qv::wke::seams::endProcess = savedEnd_;
        qv::wke::seams::forgetFailure();
        g_whileBoxShown = nullptr;
    }
    decltype(qv::wke::seams::messageBox) savedBox_ = nullptr;
    decltype(qv::wke::seams::endProcess) savedEnd_ = nullptr;
};
} // namespace

using BrowseboxEngine = EngineHooks;
namespace seams = qv::wke::seams;

TEST_F(BrowseboxEngine, AMissingFunctionShowsTheDllErrorBoxThenExitsMinusOne) {
    qv::wke::loadLibrary();
    // An error box naming the library and the function, then exit code 0xFFFFFFFF.
    EXPECT_EQ(seams::bindFunction("wke.dll", "wkeNoSuchCall"), nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, "无法定位DLL文件:\"wke.dll\"当中的\"wkeNoSuchCall\"函数.");
    EXPECT_EQ(g_boxes[0].caption, "DLL ERROR");
    EXPECT_EQ(g_boxes[0].type, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(g_exits, std::vector<UINT>{0xFFFFFFFFu});
    // After the failure, binding a function that exists still succeeds and shows no further box.
    EXPECT_NE(seams::bindFunction("wke.dll", "wkeInit"), nullptr);
    EXPECT_EQ(g_boxes.size(), 1u);
}

TEST_F(BrowseboxEngine, TheDllErrorBoxIsShownOnceHoweverOftenTheFunctionIsCalled) {
    qv::wke::loadLibrary();
    // The box's message loop runs the window's timers and input: each may
    // call the missing function again while the box is up.
    g_whileBoxShown = [] {
        // Calls made while the box is up return null without another box, even for a different
        // missing function.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(seams::bindFunction("wke.dll", "wkeNoSuchCall"), nullptr);
        EXPECT_EQ(seams::bindFunction("wke.dll", "wkeNoOtherCall"), nullptr);
    };
    EXPECT_EQ(seams::bindFunction("wke.dll", "wkeNoSuchCall"), nullptr);
    EXPECT_EQ(seams::bindFunction("wke.dll", "wkeNoSuchCall"), nullptr); // after the box
    // A missing library after the earlier failure adds no box either.
    EXPECT_EQ(seams::bindFunction("qv_absent_engine.dll", "wkeInit"), nullptr);
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_exits, std::vector<UINT>{0xFFFFFFFFu});
}

TEST_F(BrowseboxEngine, AMissingLibraryShowsTheDllErrorBoxAtTheFirstCall) {
    // With no loadLibrary call first, the first bind finds the library missing, shows the box once
    // and exits with the same code.
    EXPECT_EQ(seams::bindFunction("qv_absent_engine.dll", "wkeInit"), nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, "同目录下无法找到DLL文件:\"qv_absent_engine.dll\".请与作者联系.");
    EXPECT_EQ(g_boxes[0].caption, "DLL ERROR");
    EXPECT_EQ(g_exits, std::vector<UINT>{0xFFFFFFFFu});
}

TEST_F(BrowseboxEngine, ALibraryNeitherLoadableNorBesideTheProgramIsWarnedOf) {
    // This path only warns, with an OK box, and never exits.
    EXPECT_EQ(seams::loadLibraryNamed("qv_absent_engine.dll"), nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, "浏览框EX组件需要wke.dll支持方可使用(文件在 砚池码目录\\lib\\qv_"
                               "ui\\wke.dll) 请将wke.dll 放入到源码或程序根目录");
    EXPECT_EQ(g_boxes[0].caption, "告警:");
    EXPECT_EQ(g_boxes[0].type, static_cast<UINT>(MB_OK));
    EXPECT_TRUE(g_exits.empty());

    // One that lies beside the program but does not load: no warning.
    const std::string broken = qv::programFolder() + "\\qv_broken_engine.dll";
    // A junk file beside the program is found but fails to load, and that case gives no warning.
    std::ofstream(broken, std::ios::binary) << "not a library";
    EXPECT_EQ(seams::loadLibraryNamed("qv_broken_engine.dll"), nullptr);
    DeleteFileA(broken.c_str());
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(seams::loadLibraryNamed("wke.dll"), nullptr);
}

TEST_F(BrowseboxEngine, ViewHandleZeroReachesNoEngineCall) {
    // This fixture doesn't set QV_WKE_LOG, so logging is turned on here. An empty log afterwards
    // means no call reached the engine.
    SetEnvironmentVariableA("QV_WKE_LOG", logPath().c_str());
    DeleteFileA(logPath().c_str());
    using namespace qv::wke;
    loadLibrary();
    globalExec(nullptr);
    setTransparent(nullptr, true);
    setZoomFactor(nullptr, 0.9f);
    setClientHandler(nullptr, nullptr);
    loadURLW(nullptr, L"http://x/");
    loadHTML(nullptr, "");
    resize(nullptr, 1, 1);
    EXPECT_FALSE(isDirty(nullptr));
    paint(nullptr, nullptr, 0);
    mouseEvent(nullptr, 0x201, 1, 1, 1);
    mouseWheel(nullptr, 1, 1, 120, 0);
    keyDown(nullptr, 65, 0, false);
    keyPress(nullptr, 97, 0, false);
    focus(nullptr);
    unfocus(nullptr);
    destroyWebView(nullptr);
    EXPECT_TRUE(readLog().empty());
    EXPECT_TRUE(g_boxes.empty());
    SetEnvironmentVariableA("QV_WKE_LOG", nullptr);
}

TEST_F(BrowseboxTest, ThePointerLeavingIsWatchedForOnlyWhenTheUnitBindsACrossing) {
    namespace ev = qv::browsebox_event;
    // A second unit the BrowseboxEx can be linked to; the cases expect a crossing bound there to
    // be watched as well.
    constexpr uint32_t kLinkedId = 0x1601000A;
    struct Case {
        const char* name;
        std::vector<qv::Binding> own, linked; // the linked unit: only when it has bindings
        bool known;                           // the unit is in the loaded windows
        bool watched;
    };
    // A crossing is PointerEntered or PointerLeft bound to a handler, and handler -1 counts as no
    // handler. A unit missing from the loaded windows is watched.
    const Case cases[] = {
        {"no crossing bound", {{ev::LeftPressed, 4}}, {}, true, false},
        {"leave bound", {{ev::PointerLeft, 4}}, {}, true, true},
        {"enter bound", {{ev::LeftPressed, 4}, {ev::PointerEntered, 5}}, {}, true, true},
        {"crossing without a handler", {{ev::PointerLeft, -1}}, {}, true, false},
        {"crossing bound on the linked unit", {}, {{ev::PointerLeft, 6}}, true, true},
        {"unit unknown to the framework", {}, {}, false, true},
    };
    // Shown so the host can take part in the system's leave tracking.
    ShowWindow(host, SW_SHOWNOACTIVATE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<qv::TemplateWindow> windows(1);
        qv::TemplateWindow& w = windows[0];
        w.id = kWindowId;
        w.units.resize(3);
        w.units[0].id = 0x01010001;
        w.units[0].typeCode = qv::type::Window;
        // When the unit is not known, its template entry gets a different id, so the created
        // unit's kUnitId matches no loaded unit.
        w.units[1].id = c.known ? kUnitId : 0x1601000B;
        w.units[1].typeCode = qv::type::BrowseboxEx;
        w.units[1].bindings = c.own;
        w.units[1].linked = c.linked.empty() ? 0 : kLinkedId;
        w.units[2].id = kLinkedId;
        w.units[2].typeCode = qv::type::BrowseboxEx;
        w.units[2].bindings = c.linked;
        g_windows = &windows;
        qv::ui::Browsebox* box = create(recordWith(kUrl));
        ASSERT_TRUE(box);
        // The pointer really over the page, where the system's watch looks for it.
        ASSERT_TRUE(SetCursorPos(200, 200));
        SendMessageA(host, WM_MOUSEMOVE, 0, MAKELPARAM(200, 200));
        // TME_QUERY fills the struct with this thread's current tracking. Watched means the host
        // is tracked for a leave.
        TRACKMOUSEEVENT query = {sizeof query, TME_QUERY, nullptr, 0};
        ASSERT_TRUE(TrackMouseEvent(&query));
        EXPECT_EQ(query.hwndTrack == host && (query.dwFlags & TME_LEAVE) != 0, c.watched);
        // Destroys only the unit, so the host remains for the next case.
        DestroyWindow(box->hwnd());
        pump(10);
    }
}

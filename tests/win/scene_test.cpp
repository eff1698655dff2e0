// The element scene on a plain host window: composition, clip, input routing
// and the hook's life.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/win/colour_probe.h"
#include "tests/win/test_window_class.h"
#include "uikit/format/scene_math.h"
#include "uikit/win/scene.h"

using qv::Point;
using qv::ui::Element;
using qv::ui::MouseAction;
using qv::ui::MouseInput;
using qv::ui::RootElement;
using qv::ui::Scene;

namespace {

// The host's client size, which the back buffer and the default root are expected to match.
constexpr int kW = 502, kH = 611;

// What the host's own window procedure saw.
std::vector<UINT> g_hostSaw;

// Records just the four messages the tests ask about, so a test can tell which of them the scene
// passed on to the host rather than ending them itself.
LRESULT CALLBACK hostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_LBUTTONDOWN || m == WM_KEYDOWN || m == WM_NCDESTROY || m == WM_TIMER)
        g_hostSaw.push_back(m);
    return DefWindowProcA(h, m, w, l);
}

// A WS_POPUP window has no frame or caption, so its client area is the full kW x kH.
HWND makeHost() {
    return CreateWindowExA(0, testWindowClass("QvSceneTestHost", hostProc), "scene", WS_POPUP, 0, 0,
                           kW, kH, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// An element of one colour that records what reaches it.
class Probe : public ColourProbe {
  public:
    using ColourProbe::ColourProbe;
    // Counts each new surface before the base class fills it.
    void surfaceReady() override {
        ++surfaces;
        ColourProbe::surfaceReady();
    }
    bool mouse(const MouseInput& in) override {
        mice.push_back(in);
        // Capturing on the press and releasing on the release keeps every mouse message between
        // them coming here, even from outside the element's bounds.
        if (in.action == MouseAction::LeftDown) scene()->capture(this);
        if (in.action == MouseAction::LeftUp) scene()->release(this);
        // Returning true ends the message here, so it never reaches the host's procedure.
        return true;
    }
    void focusChanged(bool gained) override { focus.push_back(gained); }
    void leftScene() override { left = true; }

    std::vector<MouseInput> mice;
    std::vector<bool> focus;
    int surfaces = 0;
    bool left = false;

    std::vector<MouseAction> actions() const {
        std::vector<MouseAction> a;
        for (const MouseInput& m : mice)
            a.push_back(m.action);
        return a;
    }
};

// A root like the window skin: a content area (3, 30)-(W - 3, H - 3), and
// the mouse for the children only strictly inside it.
class FramedRoot : public RootElement {
  public:
    explicit FramedRoot(uint32_t colour) : colour_(colour) {}
    void surfaceReady() override {
        ++surfaces;
        surface().fill(colour_);
        redraw();
    }
    // The right and bottom edges are exclusive: for a width of 502 the content covers x 3 to 498,
    // and x 499 shows the root's own colour.
    bool contentClip(RECT& clip) const override {
        clip = {3, 30, width() - 3, height() - 3};
        return true;
    }
    bool mouseBelongsToChildren(Point p) const override {
        // Strictly inside, so a point on x = 3 or y = 30 is the root's, even though the clip draws
        // children there.
        return p.x > 3 && p.x < width() - 3 && p.y > 30 && p.y < height() - 3;
    }
    bool mouse(const MouseInput& in) override {
        mice.push_back(in);
        return true;
    }
    std::vector<MouseInput> mice;
    int surfaces = 0;

  private:
    uint32_t colour_;
};

uint32_t rgb(uint32_t pixel) {
    // Drops alpha so a test compares colour only.
    return pixel & 0xFFFFFF;
}

// Channels of two pixels differ by at most one (GDI's rounding).
bool nearly(uint32_t a, uint32_t b) {
    // Checks the three colour channels and leaves alpha aside.
    for (int s = 0; s < 24; s += 8)
        if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 1)
            return false;
    return true;
}

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_hostSaw.clear();
        host = makeHost();
        ASSERT_TRUE(host);
        scene = Scene::attach(host);
        ASSERT_TRUE(scene);
    }
    // A test may already have destroyed the host itself.
    void TearDown() override {
        if (IsWindow(host)) DestroyWindow(host);
    }
    // A WM_TIMER whose ID is the host handle is the one the scene composes on; any other ID
    // belongs to the host.
    void tick() { SendMessageA(host, WM_TIMER, reinterpret_cast<WPARAM>(host), 0); }
    uint32_t at(int x, int y) const { return scene->backBuffer().pixel(x, y); }

    HWND host = nullptr;
    Scene* scene = nullptr;
};

} // namespace

TEST_F(SceneTest, BackBufferHasTheClientSizeAndTheSceneIsFoundByItsHost) {
    EXPECT_EQ(Scene::of(host), scene);
    EXPECT_EQ(Scene::attach(host), scene);
    EXPECT_EQ(scene->backBuffer().width(), kW);
    EXPECT_EQ(scene->backBuffer().height(), kH);
    EXPECT_EQ(scene->root()->width(), kW);
}

TEST_F(SceneTest, TimerComposesOnlyWhenAnElementMarkedTheScene) {
    Probe child(0xFFFFFFFF);
    scene->add(&child, {0, 0, 10, 10});
    // Adding the child marked the scene, so the first tick composes; the next three find nothing
    // marked and do nothing.
    tick();
    EXPECT_EQ(scene->compositions(), 1u);
    EXPECT_FALSE(scene->dirty());
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ(scene->compositions(), 1u);
    child.redraw();
    tick();
    EXPECT_EQ(scene->compositions(), 2u);
    // Another timer of the host is the host's own.
    child.redraw();
    SendMessageA(host, WM_TIMER, 7, 0);
    EXPECT_EQ(scene->compositions(), 2u);
    EXPECT_EQ(g_hostSaw, std::vector<UINT>{WM_TIMER});
}

TEST_F(SceneTest, ChildrenAreBlendedInOrderWithTheirOpacity) {
    Probe white(0xFFFFFFFF), halfBlue(0x80000080), clear(0x00000000);
    scene->add(&white, {0, 0, 100, 100});
    white.setOpacity(200);
    scene->add(&halfBlue, {50, 50, 150, 150});
    scene->add(&clear, {0, 0, 30, 30});
    scene->compose();
    // At opacity 200 white over black comes to 200 = 0xC8 in each channel.
    const uint32_t whiteOverBlack = qv::blendPixel(0xFFFFFFFF, 0, 200);
    EXPECT_EQ(rgb(whiteOverBlack), 0xC8C8C8u);
    struct Case {
        int x, y;
        uint32_t expected;
    } cases[] = {
        {10, 10, whiteOverBlack}, // under the clear child
        {40, 40, whiteOverBlack},
        {60, 60, qv::blendPixel(0x80000080, whiteOverBlack, 255)}, // blue over white
        {120, 120, qv::blendPixel(0x80000080, 0, 255)},            // blue over black
        {300, 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_TRUE(nearly(at(c.x, c.y), c.expected)) << std::hex << at(c.x, c.y);
    }
    white.setVisible(false);
    scene->compose();
    EXPECT_EQ(rgb(at(40, 40)), 0u);
}

TEST_F(SceneTest, RootIsDrawnFirstAndClipsItsChildren) {
    FramedRoot root(0xFF203040);
    scene->setRoot(&root);
    // Setting the root gives it its first surface at once.
    EXPECT_EQ(root.surfaces, 1);
    Probe page(0xFFFFFFFF);
    // The page runs past every edge of the window, so only the root's content clip decides where
    // it shows.
    scene->add(&page, {-6, -13, 509, 625});
    scene->compose();
    struct Case {
        int x, y;
        uint32_t expected;
    } cases[] = {
        {2, 100, 0x203040},  {3, 100, 0xFFFFFF},   {498, 100, 0xFFFFFF}, {499, 100, 0x203040},
        {100, 29, 0x203040}, {100, 30, 0xFFFFFF},  {100, 607, 0xFFFFFF}, {100, 608, 0x203040},
        {0, 0, 0x203040},    {501, 610, 0x203040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(rgb(at(c.x, c.y)), c.expected);
    }
    scene->setRoot(nullptr);
    // Clearing the root detaches the old one from the scene.
    EXPECT_EQ(root.scene(), nullptr);
}

TEST_F(SceneTest, MouseGoesToTheHitChildInElementCoordinatesAndStaysWhileCaptured) {
    FramedRoot root(0xFF000000);
    scene->setRoot(&root);
    Probe page(0xFFFFFFFF);
    scene->add(&page, {-6, -13, 509, 625});
    SendMessageA(host, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
    // Pressing at (100, 100) lies strictly inside the content, so the page is hit and captures the
    // mouse.
    EXPECT_EQ(scene->captured(), &page);
    SendMessageA(host, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-20, -30));
    SendMessageA(host, WM_LBUTTONUP, 0, MAKELPARAM(-20, -30));
    EXPECT_EQ(scene->captured(), nullptr);
    ASSERT_EQ(page.actions(), (std::vector<MouseAction>{MouseAction::Enter, MouseAction::LeftDown,
                                                        MouseAction::Move, MouseAction::LeftUp}));
    // The page sits at (-6, -13), so window (100, 100) arrives as (106, 113) and (-20, -30) as
    // (-14, -17); capture keeps the move and the release outside the window coming to the page.
    EXPECT_EQ(page.mice[1].at, (Point{106, 113}));
    EXPECT_EQ(page.mice[1].wParam, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(page.mice[2].at, (Point{-14, -17}));
    // The title bar and the frame band answer to the root, in window coordinates.
    for (Point p : {Point{100, 30}, Point{3, 100}, Point{100, 20}}) {
        // The first press moves the pointer onto the root's band, which sends the page a Leave;
        // the root gets positions in window coordinates because it covers the window from (0, 0).
        SendMessageA(host, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageA(host, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    EXPECT_EQ(page.mice.back().action, MouseAction::Leave);
    ASSERT_GE(root.mice.size(), 3u);
    EXPECT_EQ(root.mice[1].action, MouseAction::LeftDown);
    EXPECT_EQ(root.mice[1].at, (Point{100, 30}));
}

TEST_F(SceneTest, WhatNoElementEndsReachesTheHostsOwnProcedure) {
    Probe page(0xFFFFFFFF);
    scene->add(&page, {0, 0, 100, 100});
    // With nothing focused and the default root under the point, both messages fall through to the
    // host's procedure.
    SendMessageA(host, WM_KEYDOWN, 'A', 0);                      // nothing focused yet
    SendMessageA(host, WM_LBUTTONDOWN, 0, MAKELPARAM(200, 200)); // on the plain root
    EXPECT_EQ(g_hostSaw, (std::vector<UINT>{WM_KEYDOWN, WM_LBUTTONDOWN}));
    // A press handled by a child goes no further, so the host's record stays at two.
    SendMessageA(host, WM_LBUTTONDOWN, 0, MAKELPARAM(50, 50)); // on the child: ends there
    SendMessageA(host, WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
    EXPECT_EQ(g_hostSaw.size(), 2u);
}

TEST_F(SceneTest, KeysCharactersAndImeStringsGoToTheFocusedChild) {
    Probe page(0xFFFFFFFF);
    scene->add(&page, {-6, -13, 509, 625});
    // A click on the child gives it focus.
    SendMessageA(host, WM_LBUTTONDOWN, 0, MAKELPARAM(100, 100));
    SendMessageA(host, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    EXPECT_EQ(scene->focused(), &page);
    SendMessageA(host, WM_KEYDOWN, 'A', 0x001E0001);
    SendMessageA(host, WM_CHAR, 'a', 0x001E0001);
    SendMessageA(host, WM_KEYUP, 'A', 0xC01E0001);
    SendMessageA(host, WM_IME_CHAR, 'x', 1);
    EXPECT_EQ(page.keys, (std::vector<std::pair<UINT, WPARAM>>{
                             {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}}));
    std::wstring expectedIme = L"x";
    // The byte pair forms one character only in this code page, so that part runs only there.
    if (GetACP() == 936) { // a double-byte character: lead byte in the high byte
        SendMessageA(host, WM_IME_CHAR, 0xD6D0, 1);
        expectedIme += L"\x4E2D";
    }
    EXPECT_EQ(page.ime, expectedIme);
    // Losing and regaining window focus is passed on to the focused child, giving true, false,
    // true with the click's gain first.
    SendMessageA(host, WM_KILLFOCUS, 0, 0);
    SendMessageA(host, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(page.focus, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(g_hostSaw.empty());
}

TEST_F(SceneTest, WheelPositionsArriveOnTheScreen) {
    Probe page(0xFFFFFFFF);
    scene->add(&page, {-6, -13, 509, 625});
    // Moving the host makes screen and client positions differ, so a wheel position read as client
    // coordinates would miss.
    SetWindowPos(host, nullptr, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    POINT screen = {100, 100};
    ClientToScreen(host, &screen);
    // WM_MOUSEWHEEL carries screen coordinates; the scene turns them into the page's own, (100,
    // 100) becoming (106, 113) as for a click.
    SendMessageA(host, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)),
                 MAKELPARAM(screen.x, screen.y));
    ASSERT_FALSE(page.mice.empty());
    EXPECT_EQ(page.mice.back().action, MouseAction::Wheel);
    EXPECT_EQ(page.mice.back().at, (Point{106, 113}));
    EXPECT_EQ(qv::wheelDelta(page.mice.back().wParam), -120);
}

TEST_F(SceneTest, ResizingTheHostGivesTheRootANewSurface) {
    FramedRoot root(0xFF102030);
    scene->setRoot(&root);
    // The resize gives the root a second surface and resizes the back buffer, leaving the scene
    // marked for the next composition.
    SetWindowPos(host, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(root.surfaces, 2);
    EXPECT_EQ(root.width(), 300);
    EXPECT_EQ(scene->backBuffer().width(), 300);
    EXPECT_EQ(scene->backBuffer().height(), 200);
    EXPECT_TRUE(scene->dirty());
    scene->setRoot(nullptr);
}

TEST_F(SceneTest, TheSceneEndsWithItsHostAfterTheHostsProcedure) {
    Probe page(0xFFFFFFFF);
    scene->add(&page, {0, 0, 10, 10});
    // The host's procedure still sees WM_NCDESTROY; the scene lets go of its host only after that,
    // telling each child it left and taking away its surface.
    DestroyWindow(host);
    EXPECT_EQ(g_hostSaw, std::vector<UINT>{WM_NCDESTROY});
    EXPECT_TRUE(page.left);
    EXPECT_EQ(page.scene(), nullptr);
    EXPECT_FALSE(page.surface());
    EXPECT_EQ(Scene::of(host), nullptr);
}

TEST_F(SceneTest, AnElementLeavesTheSceneWhenItGoes) {
    {
        Probe page(0xFFFFFFFF);
        scene->add(&page, {0, 0, 100, 100});
        SendMessageA(host, WM_LBUTTONDOWN, 0, MAKELPARAM(50, 50));
        // The page goes out of scope while it holds the capture.
        EXPECT_EQ(scene->captured(), &page);
    }
    // Destroying an element takes it out of the children and clears any capture or focus it held.
    EXPECT_TRUE(scene->children().empty());
    EXPECT_EQ(scene->captured(), nullptr);
    EXPECT_EQ(scene->focused(), nullptr);
    SendMessageA(host, WM_LBUTTONUP, 0, MAKELPARAM(50, 50)); // reaches nobody gone
}

// An element that has no use for the pointer leaving it.
class DeafProbe : public Probe {
  public:
    using Probe::Probe;
    // Refusing Leave means the system is not asked to watch for the pointer leaving while this
    // element is under it.
    bool hearsLeave() const override { return false; }
};

TEST_F(SceneTest, TheSystemWatchesForALeaveOnlyWhileTheElementUnderThePointerHearsIt) {
    Probe listening(0xFFFFFFFF);
    DeafProbe deaf(0xFF0000FF);
    scene->add(&listening, {0, 0, 100, 100});
    scene->add(&deaf, {200, 0, 300, 100});
    ShowWindow(host, SW_SHOWNOACTIVATE);
    auto watched = [&] {
        // TME_QUERY reports the leave tracking currently requested for the window under the
        // pointer.
        TRACKMOUSEEVENT query = {sizeof query, TME_QUERY, nullptr, 0};
        return TrackMouseEvent(&query) && query.hwndTrack == host && (query.dwFlags & TME_LEAVE);
    };
    // The pointer really over each element, as the system's watch looks for it there.
    struct Case {
        Point at;
        bool watched;
    };
    for (const Case& c : {Case{{50, 50}, true}, Case{{250, 50}, false}, Case{{60, 60}, true}}) {
        SCOPED_TRACE(std::to_string(c.at.x));
        // The cursor is really moved, as the system checks for a leave at its true position; going
        // from one element to the other gives the first a Leave and the second an Enter.
        ASSERT_TRUE(SetCursorPos(c.at.x, c.at.y));
        SendMessageA(host, WM_MOUSEMOVE, 0, MAKELPARAM(c.at.x, c.at.y));
        EXPECT_EQ(watched(), c.watched);
    }
    EXPECT_EQ(listening.actions(),
              (std::vector<MouseAction>{MouseAction::Enter, MouseAction::Move, MouseAction::Leave,
                                        MouseAction::Enter, MouseAction::Move}));
    EXPECT_EQ(deaf.actions(), (std::vector<MouseAction>{MouseAction::Enter, MouseAction::Move,
                                                        MouseAction::Leave}));
}

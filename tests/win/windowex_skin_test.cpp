// The window skin on a plain top-level host: frame replacement, the region,
// the pointer zones, the content area and what it paints.
#include "tests/win/windowex_skin_fixture.h"

#include <string>

using namespace skin_test;

namespace {

// Every test starts with the skin made from the program's unchanged data, and createSkin has
// already sent the message that all units exist.
class WindowExSkinTest : public SkinFixture {
  protected:
    void SetUp() override {
        SkinFixture::SetUp();
        createSkin(skinData());
    }
};

// The window's region covers exactly the pixels of `expected` (the rectangle
// lists may differ).
bool regionIs(HWND h, HRGN expected) {
    // The XOR of the two regions is empty only when they cover the same pixels, however each
    // splits into rectangles. GetWindowRgn returns ERROR when the window has no region, which
    // counts as a mismatch. The function deletes `expected`, so each call passes a newly made
    // region.
    HRGN now = CreateRectRgn(0, 0, 0, 0);
    HRGN difference = CreateRectRgn(0, 0, 0, 0);
    const bool same = GetWindowRgn(h, now) != ERROR &&
                      CombineRgn(difference, now, expected, RGN_XOR) == NULLREGION;
    DeleteObject(difference);
    DeleteObject(now);
    DeleteObject(expected);
    return same;
}

} // namespace

// With the frame gone, the client rectangle is the whole 502 by 611 window and its origin is the
// window's top-left corner. The class style left is CS_DBLCLKS alone, without the host's
// CS_HREDRAW and CS_VREDRAW.
TEST_F(WindowExSkinTest, ClientAreaIsTheWholeWindow) {
    RECT window = {}, client = {};
    GetWindowRect(host, &window);
    GetClientRect(host, &client);
    EXPECT_EQ(window.right - window.left, kW);
    EXPECT_EQ(window.bottom - window.top, kH);
    EXPECT_EQ(client.right, kW);
    EXPECT_EQ(client.bottom, kH);
    POINT origin = {0, 0};
    ClientToScreen(host, &origin);
    EXPECT_EQ(origin.x, window.left);
    EXPECT_EQ(origin.y, window.top);
    EXPECT_EQ(skin->width(), kW);
    EXPECT_EQ(skin->height(), kH);
    EXPECT_EQ(scene->backBuffer().width(), kW);
    EXPECT_EQ(GetClassLongPtrA(host, GCL_STYLE), static_cast<ULONG_PTR>(CS_DBLCLKS));
}

// Corners, edges, the title bar and the close button's place all answer HTCLIENT. Dragging
// therefore starts from ordinary client messages, as the next tests show.
TEST_F(WindowExSkinTest, EveryPointIsClient) {
    RECT window = {};
    GetWindowRect(host, &window);
    const POINT points[] = {{0, 0}, {1, 1}, {250, 10}, {480, 10}, {501, 610}, {3, 300}, {250, 29}};
    for (const POINT& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(
            SendMessageA(host, WM_NCHITTEST, 0, MAKELPARAM(window.left + p.x, window.top + p.y)),
            HTCLIENT);
    }
}

// CreateRoundRectRgn leaves out its right and bottom edges, hence kW + 1 and kH + 1. Sending
// UnitsCreated a second time leaves the small corners in place; only a restore after a minimise
// makes them larger.
TEST_F(WindowExSkinTest, RegionHasSmallCornersBeforeTheFirstShowAndLargerAfterARestore) {
    SendMessageA(host, qv::msg::UnitsCreated, 0, 0);
    EXPECT_TRUE(regionIs(host, CreateRoundRectRgn(0, 0, kW + 1, kH + 1, 2, 2)));
    ShowWindow(host, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(regionIs(host, CreateRoundRectRgn(0, 0, kW + 1, kH + 1, 2, 2)));
    ShowWindow(host, SW_MINIMIZE);
    ShowWindow(host, SW_RESTORE);
    EXPECT_TRUE(regionIs(host, CreateRoundRectRgn(0, 0, kW + 1, kH + 1, 3, 3)));
}

// A drag is a WM_NCLBUTTONDOWN with HTCAPTION and lParam 0 passed to the host. hostProc records it
// and returns 0, so no move loop runs. The title bar ends at row 29, and the caption strip's top
// row and left column still drag.
TEST_F(WindowExSkinTest, ALeftPressDragsOnlyInTheTitleBarOutsideTheButtons) {
    const struct {
        int x, y;
        bool drags;
    } cases[] = {
        {100, 29, true},  {100, 30, false},  {0, 0, true},    {450, 0, true}, // the strip's top row
        {435, 10, true},                                                      // its left column
        {463, 10, false},                                                     // between the buttons
        {480, 10, false}, {250, 300, false}, {1, 100, false}, {501, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        g_host.clear();
        send(WM_LBUTTONDOWN, c.x, c.y, MK_LBUTTON);
        const size_t drags = std::count_if(g_host.begin(), g_host.end(), [](const HostMessage& m) {
            return m.msg == WM_NCLBUTTONDOWN && m.wp == HTCAPTION && m.lp == 0;
        });
        EXPECT_EQ(drags, c.drags ? 1u : 0u);
        EXPECT_EQ(hostSaw(WM_NCLBUTTONDOWN), drags);
        send(WM_LBUTTONUP, c.x, c.y);
    }
    // No case closes the window, not even the press and release at (480, 10) over the close
    // button.
    EXPECT_EQ(hostSaw(WM_CLOSE), 0u);
}

// The child is placed at (-6, -13), beyond every edge, so only the skin limits what reaches it.
// The cases show presses arrive only for x from 4 to 498 and y from 31 to 607, strictly inside the
// content area. The child receives them in its own coordinates, (x + 6, y + 13).
TEST_F(WindowExSkinTest, ChildrenGetThePointerOnlyStrictlyInsideTheContentArea) {
    Probe child(0xFF00FF00);
    scene->add(&child, {-6, -13, -6 + 515, -13 + 638});
    const struct {
        int x, y;
        bool reaches;
    } cases[] = {
        {3, 100, false},  {499, 100, false}, {100, 30, false}, {100, 29, false},
        {100, 607, true}, {100, 608, false}, {4, 31, true},    {498, 607, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        child.presses.clear();
        send(WM_LBUTTONDOWN, c.x, c.y, MK_LBUTTON);
        send(WM_LBUTTONUP, c.x, c.y);
        ASSERT_EQ(child.presses.size(), c.reaches ? 1u : 0u);
        if (c.reaches) {
            EXPECT_EQ(child.presses[0], (qv::Point{c.x + 6, c.y + 13}));
        }
    }
    scene->remove(&child);
}

// Drawing, unlike the pointer, includes the content area's left and top lines. (3, 30) shows the
// child, while x 499 and y 608 are outside the half-open rectangle.
TEST_F(WindowExSkinTest, ChildrenAreDrawnOnlyInsideTheContentArea) {
    EXPECT_EQ(skin->contentArea().left, 3);
    EXPECT_EQ(skin->contentArea().top, 30);
    EXPECT_EQ(skin->contentArea().right, 499);
    EXPECT_EQ(skin->contentArea().bottom, 608);
    Probe child(0xFFFF00FF);
    scene->add(&child, {-6, -13, -6 + 515, -13 + 638});
    scene->compose();
    const struct {
        int x, y;
        bool child;
    } cases[] = {
        {3, 30, true},     {498, 607, true}, {250, 300, true},  {2, 100, false},
        {499, 100, false}, {100, 29, false}, {100, 608, false}, {480, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(at(c.x, c.y) == 0xFFFF00FF, c.child);
    }
    scene->remove(&child);
}

TEST_F(WindowExSkinTest, KeysAndImeCharactersGoToTheFocusedElementOnly) {
    Probe child(0xFF000000);
    scene->add(&child, {10, 40, 100, 100});
    scene->focus(&child);
    SendMessageA(host, WM_KEYDOWN, 'A', 0);
    // An ANSI window's WM_IME_CHAR carries a double-byte character with its lead byte in the high
    // byte of wParam.
    SendMessageA(host, WM_IME_CHAR, 0xC4E3, 0); // "你" in GBK, lead byte high
    EXPECT_EQ(child.keys, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'A'}}));
    // An ANSI window's WM_IME_CHAR carries the active code page's bytes: "你"
    // under code page 936, whatever they make elsewhere.
    const char bytes[] = {'\xC4', '\xE3'};
    wchar_t wide[2] = {};
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes, 2, wide, 2);
    EXPECT_EQ(child.ime, std::wstring(wide, n > 0 ? n : 0));
    if (GetACP() == 936) {
        EXPECT_EQ(child.ime, L"\u4F60");
    }
    EXPECT_EQ(hostSaw(WM_KEYDOWN), 0u);
    EXPECT_EQ(hostSaw(WM_IME_CHAR), 0u);
    scene->remove(&child);
}

// fakeNotify records the UnitDestroyed notice, which must come exactly once and carry the window's
// and the skin's ids.
TEST_F(WindowExSkinTest, DestroyingTheHostEndsTheUnit) {
    DestroyWindow(host);
    EXPECT_EQ(g_destroyed, (std::vector<std::pair<intptr_t, intptr_t>>{{kWindowId, kSkinId}}));
}

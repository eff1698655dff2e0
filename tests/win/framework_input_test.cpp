// The window framework on Windows and the user: shortcut and focus keys,
// help, the background picture, dragging and units' own cursors.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "tests/win/framework_fixture.h"

using namespace framework_test;

// ---- Shortcut keys ----

TEST_F(Framework, AShortcutKeyIsNamedInTheMenuAndChoosesItsItem) {
    // The shortcut is stored on the "访问官网" menu unit by testTemplate, so it must be set before
    // start() builds the template.
    g_visitShortcut = VK_F5;
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    pump();
    // The tray menu unit is the template's only level-0 menu unit, so its drop-down is the menu
    // bar's first submenu.
    HMENU drop = GetSubMenu(qv::seams::menuBar(kWin), 0);
    // The level-0 unit's first menu slot holds its drop-down.
    EXPECT_EQ(qv::seams::dropDownOf(kWin, 0x2601000D), drop);
    char text[64] = {};
    GetMenuStringA(drop, 20002, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "访问官网\tF5");
    g_log.clear();
    // The key is posted rather than sent, so it passes through RunMessageLoop, which the test
    // expects to turn it into the item's choice and run onVisit.
    PostMessageA(mainHwnd(), WM_KEYDOWN, VK_F5, 1);
    PostQuitMessage(0); // after the key: a quit waits for an empty queue
    qv::RunMessageLoop();
    EXPECT_EQ(g_log, std::vector<std::string>{"visit"});
}

// Same key with g_visitShortcut left at 0 by TearDown: nothing may be noted, neither a handler nor
// an item choice.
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
    // These go into g_extraUnits, which testTemplate appends, so start() must run afterwards;
    // loops clear the list themselves between cases.
    for (uint32_t id : {0x16010020u, 0x16010021u}) {
        qv::UnitDesc u;
        u.id = id;
        // kShownProbe is the probe type the framework shows, so IsWindowVisible holds for these
        // units.
        u.typeCode = kShownProbe;
        u.width = u.height = 10;
        u.flags = 1 | 4; // visible, tab stop
        g_extraUnits.push_back(u);
    }
}
// A unit's control id is its child id under the main window, so GetDlgItem finds its window.
HWND unitWindow(int controlId) {
    return GetDlgItem(mainHwnd(), controlId);
}
// Runs the loop over the keys posted to the focused window.
void pressKeys(std::initializer_list<WPARAM> keys) {
    // GetFocus is read as each key is posted, before the loop runs, so all keys go to the same
    // window even if an earlier one moves the focus.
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
    // By twoTabStops, the first stored unit has id 110 and the second 100.
    HWND first = unitWindow(110), second = unitWindow(100); // stored order
    ASSERT_TRUE(IsWindowVisible(first));
    SetFocus(first);
    g_log.clear();
    pressKeys({VK_TAB});
    EXPECT_EQ(GetFocus(), second);
    // With two tab stops the order cycles 110, 100, 110.
    pressKeys({VK_TAB});
    EXPECT_EQ(GetFocus(), first) << "round again";
    // An empty log means neither the probe ("probe key") nor any handler saw the Tab.
    EXPECT_TRUE(g_log.empty()) << "the key is consumed";
}

// The units hear that the creation is done; should one of them move the
// focus meanwhile, it goes back to the window that had it.
TEST_F(Framework, TheFocusGoesBackWhereItWasAfterTheUnitsHearTheCreationIsDone) {
    // A top-level popup outside the framework, so one case can pull the focus out of the
    // framework's window entirely.
    HWND outside = CreateWindowExA(0, testWindowClass("QvTestOutside", DefWindowProcA), "",
                                   WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(outside);
    struct Case {
        const char* what;
        int takerId;
        HWND taker;
    } const cases[] = {
        {"nobody moves it", 0, nullptr},
        {"a unit takes it", 100, nullptr},
        {"a window outside takes it", 110, outside},
    };
    // The focus-taker globals are set before start() because the probes read them while
    // CreateTemplateWindow sends CreationDone.
    for (const Case& c : cases) {
        twoTabStops();
        g_focusTakerId = c.takerId;
        g_focusTaker = c.taker;
        g_focusAtCreationDone = nullptr;
        start();
        ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
        // Only the first probe to hear CreationDone records the focus, and it does so before its
        // own SetFocus, so this is the focus as shown, before any unit moved it.
        ASSERT_EQ(g_focusAtCreationDone, mainHwnd()) << c.what << ": shown, the window has it";
        EXPECT_EQ(GetFocus(), mainHwnd()) << c.what;
        qv::seams::reset();
        // Cleared so the next case's twoTabStops does not add a second pair.
        g_extraUnits.clear();
    }
    DestroyWindow(outside);
}

TEST_F(Framework, EnterMovesTheFocusOnlyWhenTheWindowSaysSo) {
    // Called once outside the loop; the list is not cleared, so both cases use the same two units.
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
        // With enterMovesFocus 1 Return acts like Tab and is consumed; with 0 the focus stays and
        // the probe notes the key, the one log entry.
        EXPECT_EQ(GetFocus(), unitWindow(enterMoves ? 100 : 110)) << enterMoves;
        EXPECT_EQ(g_log.size(), enterMoves ? 0u : 1u) << "passed on to the unit";
        qv::seams::reset();
    }
}

TEST_F(Framework, AUnitAskingForTheKeysGetsTabAndEnter) {
    twoTabStops();
    // Probe 110 answers WM_GETDLGCODE with DLGC_WANTALLKEYS, which the test expects to win over
    // both Tab handling and enterMovesFocus.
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
// Installed through seams::winHelp, it records each help call as "command data" and opens nothing.
BOOL recordHelp(HWND, const char*, UINT command, ULONG_PTR data) {
    g_help.push_back(std::to_string(command) + " " + std::to_string(data));
    return TRUE;
}
} // namespace

TEST_F(Framework, HelpOpenedByF1IsClosedWithTheWindow) {
    char self[MAX_PATH];
    // The running test's own path is used as the help file because it surely exists.
    GetModuleFileNameA(nullptr, self, MAX_PATH); // a file that exists
    for (int32_t context : {0, 12}) {
        qv::WindowProperties props = baseProperties();
        props.f1OpensHelp = 1;
        props.helpFile = self;
        props.helpContext = context;
        start({}, props);
        qv::seams::winHelp = recordHelp;
        g_help.clear();
        ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
        pump();
        SetFocus(mainHwnd());
        pressKeys({VK_F1});
        DestroyWindow(mainHwnd());
        // Context 12 opens with HELP_CONTEXT and data 12; context 0 opens the finder with data 0.
        // Destroying the window then adds HELP_QUIT, so exactly two calls are recorded.
        const std::string open =
            context ? std::to_string(HELP_CONTEXT) + " 12" : std::to_string(HELP_FINDER) + " 0";
        EXPECT_EQ(g_help, (std::vector<std::string>{open, std::to_string(HELP_QUIT) + " 0"}));
        qv::seams::reset();
    }
}

// No F1 press: destroying the window must not call help at all, not even HELP_QUIT.
TEST_F(Framework, AWindowThatOpenedNoHelpClosesNone) {
    start();
    qv::seams::winHelp = recordHelp;
    g_help.clear();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    DestroyWindow(mainHwnd());
    EXPECT_TRUE(g_help.empty());
}

// ---- Background picture ----

namespace {
// A w x h 24-bit BMP file of one colour (0x00BBGGRR).
std::string bmpFile(int w, int h, COLORREF colour) {
    // Rows are padded to four bytes: for w = 8, 24 bytes need none; for w = 5, 15 rounds up to 16.
    const int row = (w * 3 + 3) & ~3;
    qv::ByteWriter b;
    b.u8('B');
    b.u8('M');
    // 54 header bytes plus the padded rows, e.g. 54 + 24 * 6 = 198 for the 8 x 6 picture below.
    b.u32(static_cast<uint32_t>(54 + row * h));
    b.u32(0);
    b.u32(54); // pixels after the two headers
    b.u32(40);
    b.i32(w);
    b.i32(h);
    b.u16(1);  // planes
    b.u16(24); // bits per pixel
    // Compression, image size, resolution and colour counts are all zero: uncompressed pixels.
    b.zeros(24);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // BMP pixels are stored blue, green, red.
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
    // The window paints its client area into the memory DC, so the pixels are its own drawing,
    // whatever covers it on screen.
    SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // Pending GDI drawing must finish before the DIB bits are read directly.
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
        // The client is far larger than the 8 x 6 picture, so the far corner and centre lie
        // outside a top-left copy.
        ASSERT_GT(p.w, 100);
        // FitCentred keeps the 8:6 shape, so along one axis there is a margin in the colour; a
        // corner point falls in that margin, while the centre is covered.
        EXPECT_EQ(p.at(1, 1), c.corner ? kRed : kBlue) << c.mode;
        EXPECT_EQ(p.at(p.w - 2, p.h - 2), c.farCorner ? kRed : kBlue) << c.mode;
        EXPECT_EQ(p.at(p.w / 2, p.h / 2), c.centre ? kRed : kBlue) << c.mode;
        qv::seams::reset();
    }
}

TEST_F(Framework, BytesThatAreNoPictureLeaveTheColour) {
    qv::WindowProperties props = baseProperties();
    props.backColor = RGB(0, 255, 0);
    // Bytes no picture decoder accepts: the green colour must fill the client at both corner and
    // centre.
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
// Stands in through seams::dragWindow, recording the window that would be dragged instead of
// starting a real move.
void recordDrag(HWND h) {
    g_dragged.push_back(h);
}
} // namespace

TEST_F(Framework, APressOnTheClientAreaDragsTheWindowOnlyWithDragAnywhere) {
    for (int32_t dragAnywhere : {0, 1}) {
        qv::WindowProperties props = baseProperties();
        props.dragAnywhere = dragAnywhere;
        start({}, props);
        qv::seams::dragWindow = recordDrag;
        g_dragged.clear();
        ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
        // Sent, not posted, so any drag call has happened by the time SendMessageA returns.
        SendMessageA(mainHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 30));
        EXPECT_EQ(g_dragged, dragAnywhere ? std::vector<HWND>{mainHwnd()} : std::vector<HWND>{})
            << dragAnywhere;
        qv::seams::reset();
    }
}

// ---- Units' own cursors ----

TEST_F(Framework, AUnitsOwnCursorIsShownOverItAndOnlyThere) {
    twoTabStops();
    // Only 0x16010020, the unit created with control id 110, gets a cursor.
    g_extraUnits[0].cursor = std::string("\x89\x7F\0\0", 4); // 32649 (0x7F89), the hand
    start();
    ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
    HCURSOR hand = qv::seams::cursorOf(kWin, 0x16010020);
    ASSERT_NE(hand, nullptr);
    // The other unit gets no cursor; 0 names the window's own unit, as the destroy test reads it.
    EXPECT_EQ(qv::seams::cursorOf(kWin, 0x16010021), nullptr);
    EXPECT_EQ(qv::seams::cursorOf(kWin, 0), nullptr);
    const LPARAM overClient = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    // The probe passes WM_SETCURSOR to DefWindowProcA, which asks the parent first, so TRUE means
    // the framework's window set the cursor.
    EXPECT_TRUE(SendMessageA(unitWindow(110), WM_SETCURSOR,
                             reinterpret_cast<WPARAM>(unitWindow(110)), overClient));
    EXPECT_EQ(GetCursor(), hand);
    // Cleared so the next check cannot pass on the hand left over.
    SetCursor(nullptr);
    SendMessageA(mainHwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(unitWindow(100)), overClient);
    EXPECT_NE(GetCursor(), hand) << "the other unit has none of its own";
}

// However the window goes, every unit's cursor slot is empty again and the
// cursors made for the units are gone with it.
TEST_F(Framework, EveryCursorSlotIsEmptyAgainOnceTheWindowIsDestroyed) {
    // WM_CLOSE succeeds here because onCloseRequested and onCloseQuery both answer 1.
    enum Road { Close, DestroyCommand, DestroyWindowCall, EndOfProgram };
    for (Road road : {Close, DestroyCommand, DestroyWindowCall, EndOfProgram}) {
        twoTabStops();
        const std::string hand("\x89\x7F\0\0", 4), cross("\x03\x7F\0\0", 4); // 32649, 32515
        g_extraUnits[0].cursor = hand;
        g_extraUnits[1].cursor = cross;
        // The window's own unit takes a cursor too, so all three slots are filled before the
        // window goes.
        g_ownCursor = cross;
        start();
        ASSERT_TRUE(qv::CreateTemplateWindow(kWin, nullptr));
        std::vector<HCURSOR> made;
        for (uint32_t unit : {0u, 0x16010020u, 0x16010021u})
            made.push_back(qv::seams::cursorOf(kWin, unit));
        for (HCURSOR c : made)
            ASSERT_NE(c, nullptr) << road;
        switch (road) {
        case Close:
            SendMessageA(mainHwnd(), WM_CLOSE, 0, 0);
            break;
        case DestroyCommand: {
            const qv::TaggedValue args[] = {qv::unitRef(kWin, kOwn, qv::type::Window), {}};
            qv::TaggedValue result;
            qv::DestroyWindowCommand(&result, 2, args);
            pump();
            break;
        }
        case DestroyWindowCall:
            DestroyWindow(mainHwnd());
            break;
        case EndOfProgram:
            qv::EndProgram(0);
            break;
        }
        // After every road, the posted command included once pump() runs it, the handle must be
        // gone before the slots are checked.
        ASSERT_EQ(mainHwnd(), nullptr) << road;
        // Every unit record of the first loaded window is checked, not only the three that had a
        // cursor.
        for (const qv::UnitRecord& u : qv::seams::loadedWindows()[0].units)
            EXPECT_EQ(qv::seams::cursorOf(kWin, u.id), nullptr) << road << " " << u.id;
        for (HCURSOR c : made) {
            // GetIconInfo fails on a destroyed cursor, so false shows each cursor made for the
            // units went with the window.
            ICONINFO ii = {};
            EXPECT_FALSE(GetIconInfo(c, &ii)) << road << ": the cursor is destroyed";
        }
        qv::seams::reset();
        g_extraUnits.clear();
    }
}

// The TrayIcon unit against a recorded notification area and a recording
// framework: what it passes to Shell_NotifyIconA, which events it raises,
// how it survives a taskbar restart and how it goes with its window.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/format/bytes.h"
#include "runtime/format/unit_id.h"
#include "tests/win/test_window_class.h"
#include "tray/format/tray_event.h"
#include "tray/format/tray_icon_properties.h"
#include "tray/win/tray_seams.h"
#include "tray/win/tray_icon.h"

namespace {

// The window and unit ids given to every created unit; each raised event and destroyed notice is
// checked against them.
constexpr uint32_t kWindowId = 0x52010001;
constexpr uint32_t kUnitId = 0x1601000A;
// The unit is expected to register this as uCallbackMessage, and the tests send it to the child
// window to stand in for the notification area's mouse messages.
constexpr UINT kCallback = 0x8064;

// ---- A .ICO file with real 32-bit images of the given widths ----

std::string icoFile(const std::vector<int>& widths) {
    // Builds the 6-byte icon directory header: reserved 0, type 1 (icon), then the image count.
    qv::ByteWriter w;
    w.u16(0);
    w.u16(1);
    w.u16(static_cast<uint16_t>(widths.size()));
    std::vector<std::vector<uint8_t>> images;
    for (int n : widths) {
        qv::ByteWriter img;
        img.u32(40);
        img.i32(n);
        // Icon bitmaps give twice the height, because the colour rows and the AND-mask rows are
        // stacked in one bitmap.
        img.i32(2 * n);
        img.u16(1);
        img.u16(32);
        // Compression through biClrImportant are left as zeros: six 4-byte fields after width,
        // height, planes and bit count.
        img.zeros(24);
        for (int i = 0; i < n * n; ++i)
            img.u32(0xFF2060C0);                               // opaque blue
        // Each mask row is padded to 32 bits, so a 48-wide image needs (48+31)/32*4 = 8 bytes a
        // row, 384 in all. A 32-wide image totals 40 + 4096 + 128 = 4264 bytes.
        img.zeros(static_cast<size_t>((n + 31) / 32 * 4 * n)); // mask
        images.push_back(img.out());
    }
    // Image data starts after the header and one 16-byte entry per image; for {32, 16, 16} the
    // first image sits at 54.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * widths.size());
    for (size_t i = 0; i < widths.size(); ++i) {
        // Width and height are single bytes in the entry, so this builder only serves widths up to
        // 255.
        w.u8(static_cast<uint8_t>(widths[i]));
        w.u8(static_cast<uint8_t>(widths[i]));
        // Colour count and reserved byte, both 0, then planes 1 and bit count 32, keeping each
        // entry at 16 bytes.
        w.u16(0);
        w.u16(1);
        w.u16(32);
        w.u32(static_cast<uint32_t>(images[i].size()));
        w.u32(offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& img : images)
        w.bytes(img);
    return std::string(qv::asView(w.out()));
}

// Serialises the unit's property record the way the framework would pass it; Shown defaults to 1.
std::vector<uint8_t> record(std::string icon, std::string tip, int32_t shown = 1) {
    qv::tray::TrayIconProperties p;
    p.icon = std::move(icon);
    p.tip = std::move(tip);
    p.shown = shown;
    return qv::tray::writeTrayIconProperties(p);
}

// GetIconInfo hands back copies of the icon's bitmaps that the caller must delete. The colour
// bitmap is measured when present, the mask otherwise, and -1 means the handle gave no icon
// information.
int iconWidth(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return -1;
    BITMAP bm{};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return bm.bmWidth;
}

// ---- What the unit did, in order ----

struct ShellCall {
    DWORD message;
    // A copy of the structure as passed, so the test can inspect it after the call returns.
    NOTIFYICONDATAA data;
};
std::vector<ShellCall> shellCalls;
// One entry per shell call and per framework notice, in the order they happened, so tests can
// check ordering across both.
std::vector<std::string> steps; // "add", "modify", "delete", "event", "destroyed"
std::vector<qv::EventRecord> events;
std::vector<std::pair<intptr_t, intptr_t>> destroyedUnits;
// What the recorded Shell_NotifyIconA answers; a test sets FALSE to make an add fail.
BOOL shellAnswer = TRUE;
HWND watchedTop = nullptr;
// The top window's procedure at the moment the framework hears a unit was destroyed.
LONG_PTR procWhenDestroyed = 0;

DWORD addThreadId = 0; // the thread of the last add

BOOL WINAPI recordShellNotifyIcon(DWORD message, PNOTIFYICONDATAA data) {
    // Taken only on NIM_ADD, so the test can tell which thread performed the add.
    if (message == NIM_ADD) addThreadId = GetCurrentThreadId();
    ShellCall c{message, {}};
    std::memcpy(&c.data, data, sizeof c.data);
    shellCalls.push_back(c);
    steps.push_back(message == NIM_ADD      ? "add"
                    : message == NIM_MODIFY ? "modify"
                    : message == NIM_DELETE ? "delete"
                                            : "other");
    return shellAnswer;
}

intptr_t recordNotify(int code, intptr_t first, intptr_t second) {
    if (code == qv::notify::RaiseEvent) {
        // For RaiseEvent, first points to the event record; it is copied so the test can read it
        // once the notice returns.
        events.push_back(*reinterpret_cast<const qv::EventRecord*>(first));
        steps.push_back("event");
    } else if (code == qv::notify::UnitDestroyed) {
        destroyedUnits.emplace_back(first, second);
        steps.push_back("destroyed");
        // Captured during the notice itself, to show whether the top window's procedure was
        // already restored before the framework heard of the destruction.
        if (watchedTop) procWhenDestroyed = GetWindowLongPtrA(watchedTop, GWLP_WNDPROC);
    }
    return 0;
}

// ---- A plain top-level window of our own ----

UINT taskbarCreatedSeen = 0;
LONG_PTR procAtOwnNcDestroy = 0;

LRESULT CALLBACK topProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Registering the same string yields the same message id within a session, so the static holds
    // the id the unit receives too.
    static const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    if (message == taskbarCreated) ++taskbarCreatedSeen;
    // WM_NCDESTROY is the window's last message, so the procedure read here is the one still
    // installed at the very end.
    if (message == WM_NCDESTROY) procAtOwnNcDestroy = GetWindowLongPtrA(hwnd, GWLP_WNDPROC);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND makeTopWindow() {
    // The class is registered on the first call only; later tests reuse it.
    return CreateWindowExA(0, testWindowClass("TrayTestTop", topProc), "tray test",
                           WS_OVERLAPPEDWINDOW, 50, 50, 502, 611, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// The component's one unit type, TrayIcon, by its type code.
qv::UnitObject* createTrayIconUnit(const qv::CreateParams& p) {
    // The type is looked up by its code rather than its index, so this still finds it if the table
    // order changes.
    for (size_t i = 0; i < kTrayIconComponent.typeCount; ++i)
        if (kTrayIconComponent.types[i].typeCode == qv::type::TrayIcon)
            return kTrayIconComponent.types[i].create(p);
    // ADD_FAILURE does not stop the test; callers' ASSERT_TRUE on the null result ends it.
    ADD_FAILURE() << "no TrayIcon type";
    return nullptr;
}

// Fixture giving each test a fresh top-level window, an empty record of calls and events, and the
// recording Shell_NotifyIconA in place of the real one.
class TrayIcon : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = qv::tray::seams::shellNotifyIcon;
        // The seam is swapped before Start, so no shell call can reach the real notification area.
        qv::tray::seams::shellNotifyIcon = &recordShellNotifyIcon;
        // Start hands the component recordNotify as its notify routine, passed as an integer in
        // the first argument.
        kTrayIconComponent.notify(qv::component_code::Start,
                                  reinterpret_cast<intptr_t>(&recordNotify), 0);
        // The globals outlive each test, so every record and flag is reset here rather than
        // relying on the previous test's state.
        shellCalls.clear();
        steps.clear();
        events.clear();
        destroyedUnits.clear();
        shellAnswer = TRUE;
        taskbarCreatedSeen = 0;
        procAtOwnNcDestroy = 0;
        procWhenDestroyed = 0;
        top_ = makeTopWindow();
        ASSERT_TRUE(top_);
        watchedTop = top_;
        // The window's procedure before any unit exists; tests compare against it to see whether a
        // unit hooked the window or put it back.
        ownProc_ = GetWindowLongPtrA(top_, GWLP_WNDPROC);
    }
    void TearDown() override {
        // A test may already have destroyed top_, so it is checked first. Destroying it also
        // destroys any unit children left on it.
        if (IsWindow(top_)) DestroyWindow(top_);
        watchedTop = nullptr;
        qv::tray::seams::shellNotifyIcon = saved_;
    }

    // Units go on top_ unless a parent is given. Control id 120 and the rectangle 320,16 sized 26
    // by 26 are the values AddPasses checks on the child.
    qv::UnitObject* create(const std::vector<uint8_t>& props, HWND parent = nullptr,
                           uint32_t unitId = kUnitId) {
        qv::CreateParams p;
        p.data = props.data();
        p.size = static_cast<uint32_t>(props.size());
        p.parent = parent ? parent : top_;
        p.controlId = 120;
        p.left = 320;
        p.top = 16;
        p.width = 26;
        p.height = 26;
        p.windowId = kWindowId;
        p.unitId = unitId;
        return createTrayIconUnit(p);
    }

    HWND top_ = nullptr;
    LONG_PTR ownProc_ = 0;
    decltype(qv::tray::seams::shellNotifyIcon) saved_ = nullptr;
};

TEST_F(TrayIcon, IsTheComponentsOneUnitTypeLeftHiddenByTheFramework) {
    ASSERT_EQ(kTrayIconComponent.typeCount, 1u);
    const qv::TypeDescription& t = kTrayIconComponent.types[0];
    EXPECT_EQ(t.typeCode, 0x30001u);
    EXPECT_EQ(t.kind, qv::UnitKind::WindowOrControl);
    // The framework, not the unit, keeps the tray icon's child window hidden.
    EXPECT_TRUE(t.frameworkHides);
    EXPECT_FALSE(t.hasPages);
}

TEST_F(TrayIcon, AddPassesTheNotificationStructureFilledAsTheUnitsOwn) {
    // The tip has non-ASCII bytes, so the copy into szTip is checked byte for byte.
    qv::UnitObject* unit = create(record(icoFile({32}), "岚舟匣V2"));
    ASSERT_TRUE(unit);
    HWND child = unit->hwnd();

    // The hidden child window that names the icon.
    EXPECT_EQ(GetParent(child), top_);
    EXPECT_EQ(GetDlgCtrlID(child), 120);
    EXPECT_FALSE(IsWindowVisible(child));
    LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
    // WS_CHILD and WS_CLIPSIBLINGS must be set and WS_VISIBLE clear; other style bits are not
    // checked.
    EXPECT_EQ(style & (WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE), WS_CHILD | WS_CLIPSIBLINGS);
    // CS_DBLCLKS on the class is what lets a double click arrive as WM_LBUTTONDBLCLK.
    EXPECT_TRUE(GetClassLongPtrA(child, GCL_STYLE) & CS_DBLCLKS);
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(child, GCLP_HCURSOR)),
              LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
    RECT r{};
    GetWindowRect(child, &r);
    // Converted to coordinates relative to top_, so the rectangle can be compared with the create
    // parameters.
    MapWindowPoints(nullptr, top_, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 320);
    EXPECT_EQ(r.top, 16);
    EXPECT_EQ(r.right - r.left, 26);
    EXPECT_EQ(r.bottom - r.top, 26);
    char title[8] = "x";
    EXPECT_EQ(GetWindowTextA(child, title, sizeof title), 0);

    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].message, static_cast<DWORD>(NIM_ADD));
    const NOTIFYICONDATAA& d = shellCalls[0].data;
    // The version-2 size on 32-bit adds up as 24 bytes of handles and flags, 128 of tip, 8 of
    // state, 256 of info, 4 of timeout, 64 of title and 4 of info flags: 488.
    EXPECT_EQ(d.cbSize, static_cast<DWORD>(NOTIFYICONDATAA_V2_SIZE));
    if (sizeof(void*) == 4) {
        EXPECT_EQ(d.cbSize, 488u);
    }
    EXPECT_EQ(d.hWnd, child);
    // The icon's id is the child's handle cut to UINT, so each unit's icon is told apart by its
    // window.
    EXPECT_EQ(d.uID, static_cast<UINT>(reinterpret_cast<UINT_PTR>(child)));
    // 7 is NIF_MESSAGE | NIF_ICON | NIF_TIP (1 | 2 | 4).
    EXPECT_EQ(d.uFlags, 7u);
    EXPECT_EQ(d.uCallbackMessage, kCallback);
    ASSERT_TRUE(d.hIcon);
    EXPECT_EQ(iconWidth(d.hIcon), 32); // the only image, found by the second request
    // The whole 128-byte field is compared: the tip's bytes, then zeros to the end.
    EXPECT_EQ(std::string(d.szTip, sizeof d.szTip),
              std::string("岚舟匣V2") + std::string(120, '\0'));
    // Nothing else is filled.
    EXPECT_EQ(d.dwState, 0u);
    EXPECT_EQ(d.dwStateMask, 0u);
    EXPECT_EQ(std::string(d.szInfo, sizeof d.szInfo), std::string(sizeof d.szInfo, '\0'));
    EXPECT_EQ(d.uTimeout, 0u);
    EXPECT_EQ(std::string(d.szInfoTitle, sizeof d.szInfoTitle),
              std::string(sizeof d.szInfoTitle, '\0'));
    EXPECT_EQ(d.dwInfoFlags, 0u);
}

// A bitmap header that claims a size its directory entry does not give
// asks the system for no picture of that size: the picture is the entry's.
TEST_F(TrayIcon, AHeaderClaimingAnotherSizeMakesNoPictureOfIt) {
    // A whole 32 x 32 image listed as 16 wide: the system can make a picture
    // of either size from it, and makes the one asked for.
    std::string claims32 = icoFile({32});
    // Offsets 6 and 7 are the first directory entry's width and height bytes; setting them to 16
    // makes the entry disagree with the 32-wide bitmap header.
    claims32[6] = claims32[7] = '\x10'; // the entry's width and height bytes
    qv::UnitObject* unit = create(record(claims32, "tip"));
    ASSERT_TRUE(unit);
    ASSERT_EQ(shellCalls.size(), 1u);
    ASSERT_TRUE(shellCalls[0].data.hIcon);
    // The picture follows the entry's 16, not the header's 32.
    EXPECT_EQ(iconWidth(shellCalls[0].data.hIcon), 16);
    DestroyWindow(unit->hwnd());

    // A header claiming 0x40000000 pixels each way: no picture of that size
    // (none at all, or the entry's), and the add still goes ahead.
    std::string huge = icoFile({16});
    // The only image's data starts after the 6-byte header and one 16-byte entry.
    const size_t header = 6 + 16;
    for (size_t field : {header + 4, header + 8}) { // biWidth, biHeight
        // Bytes 2 and 3 of each little-endian field are set; the low bytes keep 16 and 32, so the
        // fields read 0x40000010 and 0x40000020.
        huge[field + 2] = '\x00';
        huge[field + 3] = '\x40';
    }
    shellCalls.clear();
    unit = create(record(huge, "tip"));
    ASSERT_TRUE(unit);
    ASSERT_EQ(shellCalls.size(), 1u);
    const HICON picture = shellCalls[0].data.hIcon;
    // Either outcome passes; the test only requires that the add still happens.
    EXPECT_TRUE(!picture || iconWidth(picture) == 16);
}

TEST_F(TrayIcon, PictureComesFromTheFirstImageOfWidth16ElseOf32) {
    struct Case {
        const char* what;
        std::string icon;
        int width; // 0: no picture
    };
    // A 16-wide image of nothing but its bitmap header: no picture comes of it.
    std::string headerOnly16 = icoFile({16, 32});
    // With two entries, the first image's data starts at 6 + 32 = 38.
    const size_t sixteen = 6 + 2 * 16;
    // Byte 8 of the first entry is its 4-byte byte count; setting it to 40 with the upper bytes
    // zeroed leaves only the bitmap header.
    headerOnly16[6 + 8] = 40; // the entry's byte count: the header alone
    for (size_t i = 1; i < 4; ++i)
        headerOnly16[6 + 8 + i] = 0;
    // Offset 14 in the 40-byte header is biBitCount, after biSize, biWidth, biHeight and biPlanes.
    headerOnly16[sixteen + 14] = 16; // 16 bits a pixel: no second try of the system's
    // A 16-wide image wins even when a 32 comes first. With only a 48, neither wanted width is
    // there, so no picture results.
    const Case cases[] = {
        {"32 then 16 then 16", icoFile({32, 16, 16}), 16},
        {"only 32", icoFile({32}), 32},
        {"16 making no picture, then 32", headerOnly16, 32}, // the second request's
        {"only 48", icoFile({48}), 0},
        {"not an icon", "these are not icon bytes", 0},
    };
    for (const Case& c : cases) {
        shellCalls.clear();
        qv::UnitObject* unit = create(record(c.icon, "tip"));
        ASSERT_TRUE(unit) << c.what;
        // The add goes ahead with or without a picture: it looks at the bytes.
        ASSERT_EQ(shellCalls.size(), 1u) << c.what;
        HICON icon = shellCalls[0].data.hIcon;
        if (c.width == 0) {
            EXPECT_FALSE(icon) << c.what;
        } else {
            EXPECT_EQ(iconWidth(icon), c.width) << c.what;
        }
        // Destroying the child ends this case's unit before the next case is created.
        DestroyWindow(unit->hwnd());
    }
}

TEST_F(TrayIcon, LongTipIsCutWithinTheTooltipField) {
    struct Case {
        std::string tip, expected;
    };
    // szTip holds 128 bytes, so at most 127 plus the terminator. With 126 bytes before the first
    // non-ASCII character, that character would cross the limit, so the cut falls before it.
    // Exactly 127 bytes fits whole.
    const Case cases[] = {
        {std::string(200, 'a'), std::string(127, 'a')},
        {std::string(126, 'a') + "岚舟", std::string(126, 'a')},
        {std::string(127, 'b'), std::string(127, 'b')},
    };
    for (const Case& c : cases) {
        shellCalls.clear();
        qv::UnitObject* unit = create(record(icoFile({32}), c.tip));
        ASSERT_TRUE(unit);
        ASSERT_EQ(shellCalls.size(), 1u);
        const char* tip = shellCalls[0].data.szTip;
        // strnlen is bounded by the field, so an unterminated field cannot be read past.
        EXPECT_EQ(std::string(tip, strnlen(tip, sizeof shellCalls[0].data.szTip)), c.expected);
        DestroyWindow(unit->hwnd());
    }
}

TEST_F(TrayIcon, EachMouseMessageRaisesItsOwnEvent) {
    qv::UnitObject* unit = create(record(icoFile({32}), "tip"));
    ASSERT_TRUE(unit);
    struct Case {
        LPARAM mouseMessage;
        int32_t event; // -1: nothing raised
    };
    // Only a left button release, a left double click and a right button release raise events;
    // presses and every other message raise nothing.
    const Case cases[] = {
        {WM_LBUTTONUP, qv::tray_event::LeftClicked},
        {WM_LBUTTONDBLCLK, qv::tray_event::LeftDoubleClicked},
        {WM_RBUTTONUP, qv::tray_event::RightClicked},
        {WM_LBUTTONDOWN, -1},
        {WM_RBUTTONDOWN, -1},
        {WM_RBUTTONDBLCLK, -1},
        {WM_MBUTTONDOWN, -1},
        {WM_MBUTTONUP, -1},
        {WM_MBUTTONDBLCLK, -1},
        {WM_CONTEXTMENU, -1},
        {0, -1},
        {0x10205, -1},
    };
    for (const Case& c : cases) {
        events.clear();
        // wParam 7 is an arbitrary id; the callback answers 0 for every message in the table.
        LRESULT answer = SendMessageA(unit->hwnd(), kCallback, 7, c.mouseMessage);
        EXPECT_EQ(answer, 0);
        if (c.event < 0) {
            EXPECT_TRUE(events.empty()) << std::hex << c.mouseMessage;
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << std::hex << c.mouseMessage;
        const qv::EventRecord& e = events[0];
        EXPECT_EQ(e.windowId, kWindowId);
        EXPECT_EQ(e.unitId, kUnitId);
        EXPECT_EQ(e.event, c.event);
        EXPECT_EQ(e.argCount, 0u);
        EXPECT_EQ(e.hasResult, 0u);
        EXPECT_EQ(e.result, 0);
    }
}

TEST_F(TrayIcon, MouseMoveCarriesTheCursorPositionWhenHandled) {
    qv::UnitObject* unit = create(record(icoFile({32}), "tip"));
    ASSERT_TRUE(unit);
    SetCursorPos(40, 30);
    // Posted, not sent, so the cursor can move again before the message is handled.
    PostMessageA(unit->hwnd(), kCallback, 0, WM_MOUSEMOVE);
    SetCursorPos(300, 200); // moved again before the message is handled
    POINT now{};
    GetCursorPos(&now);
    // If the cursor did not move, the two positions could not be told apart, so the test stops.
    ASSERT_FALSE(now.x == 40 && now.y == 30) << "the cursor cannot be moved here";
    MSG m;
    // Pumping the queue delivers the posted callback message on this thread.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);

    ASSERT_EQ(events.size(), 1u);
    const qv::EventRecord& e = events[0];
    EXPECT_EQ(e.windowId, kWindowId);
    EXPECT_EQ(e.unitId, kUnitId);
    EXPECT_EQ(e.event, qv::tray_event::MouseMoved);
    ASSERT_EQ(e.argCount, 2u);
    // The arguments are the position when the message is handled, not when it was posted.
    EXPECT_EQ(e.args[0], now.x);
    EXPECT_EQ(e.args[1], now.y);
}

TEST_F(TrayIcon, TaskbarCreatedAddsEveryLiveUnitAgainAndReachesTheWindow) {
    // A plain child between top_ and the first unit, so that unit's parent is not the top-level
    // window.
    HWND inner = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, top_, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(inner);
    // The first unit sits deeper: its procedure still goes on the top-level window.
    qv::UnitObject* nested = create(record(icoFile({16}), "one"), inner, 0x1601000B);
    // Shown is 0, so this unit must not be re-added.
    qv::UnitObject* hidden = create(record(icoFile({32}), "two", 0));
    qv::UnitObject* last = create(record(icoFile({32}), "three"));
    ASSERT_TRUE(nested && hidden && last);

    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    // Two rounds show the re-add repeats, and that each TaskbarCreated still reaches topProc: the
    // count matches round + 1.
    for (int round = 0; round < 2; ++round) {
        shellCalls.clear();
        SendMessageA(top_, taskbarCreated, 0, 0);
        // The adds follow creation order, and the hidden unit is skipped.
        ASSERT_EQ(shellCalls.size(), 2u) << round;
        EXPECT_EQ(shellCalls[0].message, static_cast<DWORD>(NIM_ADD));
        EXPECT_EQ(shellCalls[0].data.hWnd, nested->hwnd());
        EXPECT_STREQ(shellCalls[0].data.szTip, "one");
        EXPECT_EQ(iconWidth(shellCalls[0].data.hIcon), 16);
        EXPECT_EQ(shellCalls[1].message, static_cast<DWORD>(NIM_ADD));
        EXPECT_EQ(shellCalls[1].data.hWnd, last->hwnd());
        EXPECT_STREQ(shellCalls[1].data.szTip, "three");
        EXPECT_EQ(taskbarCreatedSeen, static_cast<UINT>(round + 1));
    }
}

TEST_F(TrayIcon, TheIconIsInTheAreaWhenCreationReturnsAddedOnTheWindowsThread) {
    // Reset so a value left over from an earlier test cannot satisfy the check.
    addThreadId = 0;
    qv::UnitObject* unit = create(record(icoFile({32}), "tip"));
    ASSERT_TRUE(unit);
    // Pushed after create returns, so "add" coming before it shows the add happened during
    // creation.
    steps.push_back("created");
    EXPECT_EQ(addThreadId, GetCurrentThreadId());
    DestroyWindow(top_);
    // Destroying the top window deletes the icon before the framework hears that the unit is gone.
    EXPECT_EQ(steps, (std::vector<std::string>{"add", "created", "delete", "destroyed"}));
}

TEST_F(TrayIcon, AFailedAddIsTriedAgainOnTaskbarCreated) {
    // The first add fails; TaskbarCreated must then retry it, since the icon is not in the area.
    shellAnswer = FALSE;
    qv::UnitObject* unit = create(record(icoFile({32}), "tip"));
    ASSERT_TRUE(unit);
    ASSERT_EQ(shellCalls.size(), 1u);
    shellAnswer = TRUE;
    shellCalls.clear();
    SendMessageA(top_, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].message, static_cast<DWORD>(NIM_ADD));
}

TEST_F(TrayIcon, ShownZeroOrNoIconBytesAddsNothing) {
    const std::vector<uint8_t> none;
    // Shown 0, no property data at all, and empty icon bytes each leave the icon out, both at
    // creation and on TaskbarCreated.
    const std::vector<uint8_t> records[] = {
        record(icoFile({32}), "tip", 0), // Shown 0
        none,                            // no property data: the defaults
        record("", "tip", 1),            // no icon bytes
    };
    for (const auto& props : records)
        ASSERT_TRUE(create(props));
    SendMessageA(top_, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    for (const ShellCall& c : shellCalls)
        EXPECT_NE(c.message, static_cast<DWORD>(NIM_ADD));
    // Even with no icon to add, the message is still passed on to the window's own procedure.
    EXPECT_EQ(taskbarCreatedSeen, 1u);
}

TEST_F(TrayIcon, DestroyingTheWindowDeletesTheIconAndPutsTheProcedureBack) {
    qv::UnitObject* unit = create(record(icoFile({32}), "tip"));
    ASSERT_TRUE(unit);
    HWND child = unit->hwnd();
    // A live unit has replaced the top window's procedure.
    EXPECT_NE(GetWindowLongPtrA(top_, GWLP_WNDPROC), ownProc_);
    // Cleared so only the steps caused by the destruction are compared.
    steps.clear();

    DestroyWindow(top_);

    ASSERT_FALSE(shellCalls.empty());
    const ShellCall& last = shellCalls.back();
    EXPECT_EQ(last.message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(last.data.hWnd, child);
    EXPECT_EQ(last.data.uID, static_cast<UINT>(reinterpret_cast<UINT_PTR>(child)));
    EXPECT_EQ(steps, (std::vector<std::string>{"delete", "destroyed"}));
    ASSERT_EQ(destroyedUnits.size(), 1u);
    EXPECT_EQ(destroyedUnits[0].first, static_cast<intptr_t>(kWindowId));
    EXPECT_EQ(destroyedUnits[0].second, static_cast<intptr_t>(kUnitId));
    // Put back before the framework hears of it, and before the window's own last message.
    EXPECT_EQ(procWhenDestroyed, ownProc_);
    EXPECT_EQ(procAtOwnNcDestroy, ownProc_);
}

TEST_F(TrayIcon, TheComponentsEndTakesEveryIconOutAndRaisesNothingMore) {
    // Two units on the same window, told apart by their unit ids.
    qv::UnitObject* a = create(record(icoFile({32}), "a"));
    qv::UnitObject* b = create(record(icoFile({32}), "b"), nullptr, 0x1601000B);
    ASSERT_TRUE(a && b);
    shellCalls.clear();

    // A fatal end: the components hear it while the windows still stand.
    kTrayIconComponent.notify(qv::component_code::End, 0, 0);

    ASSERT_EQ(shellCalls.size(), 2u);
    EXPECT_EQ(shellCalls[0].message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(shellCalls[0].data.hWnd, a->hwnd());
    EXPECT_EQ(shellCalls[1].message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_EQ(shellCalls[1].data.hWnd, b->hwnd());
    events.clear();
    SendMessageA(a->hwnd(), kCallback, 0, WM_RBUTTONUP);
    EXPECT_TRUE(events.empty()); // the framework is gone
    DestroyWindow(top_);
    EXPECT_TRUE(destroyedUnits.empty());
}

TEST_F(TrayIcon, TheProcedureStaysUntilTheLastUnitGoes) {
    qv::UnitObject* a = create(record(icoFile({32}), "a"));
    qv::UnitObject* b = create(record(icoFile({32}), "b"), nullptr, 0x1601000B);
    ASSERT_TRUE(a && b);
    // The procedure installed for both units; it must stay until neither unit is left.
    LONG_PTR hooked = GetWindowLongPtrA(top_, GWLP_WNDPROC);
    EXPECT_NE(hooked, ownProc_);

    // With one unit gone, the hook stays and TaskbarCreated re-adds only the survivor.
    DestroyWindow(a->hwnd());
    EXPECT_EQ(GetWindowLongPtrA(top_, GWLP_WNDPROC), hooked);
    shellCalls.clear();
    SendMessageA(top_, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    ASSERT_EQ(shellCalls.size(), 1u); // only b is left to add
    EXPECT_EQ(shellCalls[0].data.hWnd, b->hwnd());

    DestroyWindow(b->hwnd());
    // The last unit gone puts the window's own procedure back, and each unit's destruction is
    // reported in order.
    EXPECT_EQ(GetWindowLongPtrA(top_, GWLP_WNDPROC), ownProc_);
    ASSERT_EQ(destroyedUnits.size(), 2u);
    EXPECT_EQ(destroyedUnits[0].second, static_cast<intptr_t>(kUnitId));
    EXPECT_EQ(destroyedUnits[1].second, static_cast<intptr_t>(0x1601000B));

    // A later unit puts the procedure on again.
    ASSERT_TRUE(create(record(icoFile({32}), "c")));
    // The hook is installed again, so removing it left nothing behind that would stop a new unit.
    EXPECT_NE(GetWindowLongPtrA(top_, GWLP_WNDPROC), ownProc_);
}

// A procedure put on the window after ours, as another program part might.
WNDPROC underLater = nullptr;
// How often laterProc saw TaskbarCreated.
UINT laterSawTaskbarCreated = 0;
// Counts TaskbarCreated, then passes every message on to the procedure it replaced.
LRESULT CALLBACK laterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == RegisterWindowMessageA("TaskbarCreated")) ++laterSawTaskbarCreated;
    return CallWindowProcA(underLater, hwnd, message, wParam, lParam);
}

TEST_F(TrayIcon, AProcedurePutOnAfterOursKeepsTheChainWhenTheLastUnitGoes) {
    qv::UnitObject* unit = create(record(icoFile({32}), "a"));
    ASSERT_TRUE(unit);
    laterSawTaskbarCreated = 0;
    // SetWindowLongPtrA answers the procedure it replaced, here the unit's hook, which laterProc
    // chains to.
    underLater = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(top_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&laterProc)));

    // Restoring the window's own procedure now would cut laterProc out, so the hook stays in the
    // chain.
    DestroyWindow(unit->hwnd()); // ours is not on top: it stays, passing messages on
    EXPECT_EQ(GetWindowLongPtrA(top_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&laterProc));
    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    shellCalls.clear();
    SendMessageA(top_, taskbarCreated, 0, 0);
    EXPECT_EQ(laterSawTaskbarCreated, 1u);
    EXPECT_EQ(taskbarCreatedSeen, 1u); // the window's own procedure still hears it
    // No unit is left, so TaskbarCreated adds nothing, yet the message still passes through to
    // topProc.
    EXPECT_TRUE(shellCalls.empty());

    // A new unit is served by the procedure still in the chain.
    qv::UnitObject* next = create(record(icoFile({32}), "b"));
    ASSERT_TRUE(next);
    // The new unit installs nothing further: laterProc stays on top, and the hook underneath
    // serves the new unit.
    EXPECT_EQ(GetWindowLongPtrA(top_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&laterProc));
    shellCalls.clear();
    SendMessageA(top_, taskbarCreated, 0, 0);
    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].data.hWnd, next->hwnd());
    EXPECT_EQ(taskbarCreatedSeen, 2u);
}

TEST_F(TrayIcon, NoChildWindowMeansNoUnit) {
    qv::CreateParams p;
    const std::vector<uint8_t> props = record(icoFile({32}), "tip");
    p.data = props.data();
    p.size = static_cast<uint32_t>(props.size());
    // Without a parent, the hidden child window cannot be made, so creation fails.
    p.parent = nullptr; // a child window needs a parent
    p.windowId = kWindowId;
    p.unitId = kUnitId;
    EXPECT_EQ(createTrayIconUnit(p), nullptr);
    EXPECT_TRUE(shellCalls.empty());
    // A unit that never existed produces no shell call and no destroyed notice.
    EXPECT_TRUE(destroyedUnits.empty());

    // Nothing was left behind: the next unit is the first again.
    ASSERT_TRUE(create(props));
    // The next creation hooks the window again and adds its icon, so the failed attempt left no
    // unit behind.
    EXPECT_NE(GetWindowLongPtrA(top_, GWLP_WNDPROC), ownProc_);
    shellCalls.clear();
    SendMessageA(top_, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_EQ(shellCalls.size(), 1u);
}

} // namespace

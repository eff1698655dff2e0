/*
 * Tests for qv::Events, the menu models and the runtime formatting helpers. Each fixture test
 * builds one window of units, writes it with writeTemplate and reads it back, then drives
 * qv::Events against a fake host. The fake host answers type questions and turns fatal errors into
 * exceptions. Three free handlers append to g_calls, so a test can compare which handlers ran and
 * in what order. load clears g_calls, so it must run before the Events under test is built.
 */
#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>
#include <string>
#include "runtime/core/events.h"
#include "runtime/core/fatal_message.h"
#include "runtime/core/menu_model.h"
#include "runtime/core/shortcut_keys.h"
#include "runtime/format/bytes.h"
#include "runtime/format/unit_id.h"
#include "runtime/format/window_properties.h"
#include "runtime/core/window_events.h"
#include "tray/format/tray_event.h"

namespace {

// kindOf maps only the Menu, Window and TrayIcon codes and gives None for any other code;
// AUnitWithoutTypeDescriptionIsFatal relies on that None.
struct FakeHost : qv::EventHost {
    // Lets a test run code, such as raising another event, while hold or resume dispatches waiting
    // messages.
    std::function<void()> onDispatch;
    qv::TypeKind kindOf(uint32_t code) override {
        if (code == qv::type::Menu) return qv::TypeKind::Menu;
        if (code == qv::type::Window || code == qv::type::TrayIcon)
            return qv::TypeKind::WindowOrControl;
        return qv::TypeKind::None;
    }
    void dispatchWaiting() override {
        if (onDispatch) onDispatch();
    }
    // Throwing keeps fatal from returning, as [[noreturn]] requires, and lets fatalOfRaising catch
    // the text.
    [[noreturn]] void fatal(std::string_view text) override {
        throw std::runtime_error(std::string(text));
    }
};

// Shared by every handler; load clears it, so each test sees only the calls made after its own
// load.
std::vector<std::string> g_calls;
intptr_t created(const intptr_t*, uint32_t) {
    // The comma operator records the call and then returns 0 as the handler's result.
    return g_calls.push_back("created"), 0;
}
intptr_t chosen(const intptr_t*, uint32_t) {
    return g_calls.push_back("chosen"), 0;
}
intptr_t moved(const intptr_t* a, uint32_t n) {
    // The n check avoids reading a[0] when no arguments are passed; with raise's record of one
    // argument 7, this gives "moved 1 7".
    g_calls.push_back("moved " + std::to_string(n) + " " + std::to_string(n ? a[0] : 0));
    // A non-zero result lets tests check that the value comes back through EventRecord.result.
    return 42;
}

// Bindings name handlers by these reference numbers, not by position: the tray's binding 95 runs
// moved, the third entry. A reference not in the table, such as 7, runs nothing.
const qv::HandlerEntry kHandlers[] = {{0, created}, {53, chosen}, {95, moved}};

qv::UnitDesc unit(uint32_t id, uint32_t type) {
    qv::UnitDesc u;
    u.id = id;
    u.typeCode = type;
    return u;
}
// ref defaults to -1, which the first test shows means no handler.
qv::UnitDesc menuUnit(uint32_t id, uint32_t level, uint32_t flags, const char* caption,
                      int32_t ref = -1) {
    qv::UnitDesc u = unit(id, qv::type::Menu);
    u.level = level;
    u.menuFlags = flags;
    u.caption = caption;
    u.handlerRef = ref;
    return u;
}

struct Fixture : ::testing::Test {
    std::vector<uint8_t> bytes;
    std::vector<qv::TemplateWindow> windows;
    FakeHost host;

    // Wraps the units in window 0x52010001, the id raise uses, and round-trips them through the
    // template writer and reader, so Events sees parsed data.
    void load(std::vector<qv::UnitDesc> units) {
        qv::WindowDesc w;
        w.id = 0x52010001;
        w.units = std::move(units);
        bytes = qv::writeTemplate({w});
        windows = *qv::readTemplate(bytes.data(), bytes.size());
        g_calls.clear();
    }
    // Positions matter for the command ids: 0 is the window, 1 to 4 are menu units (one top-level
    // menu and three level-1 items), and 5 is the tray. Command id = 20000 + position - 1, so the
    // exit item at position 4 gets 20003.
    std::vector<qv::UnitDesc> standard() {
        qv::UnitDesc own = unit(0x06010000, qv::type::Window);
        // Created is bound to stored 0, a real handler (created); Moved is bound to -1, meaning
        // none.
        own.bindings = {{qv::window_event::Created, 0}, {qv::window_event::Moved, -1}};
        qv::UnitDesc tray = unit(0x1601000A, qv::type::TrayIcon);
        tray.bindings = {{qv::tray_event::RightClicked, 95}};
        return {own,
                menuUnit(0x2601000D, 0, 0, "托盘菜单"),
                menuUnit(0x2601000E, 1, qv::menu_flags::Greyed, "岚舟匣V2"),
                menuUnit(0x2601000F, 1, 0, "访问官网", 53),
                menuUnit(0x26010010, 1, 0, "退出", 7),
                tray};
    }
};

// Returns the count of handlers run. When result is given, it receives the handler's value, or -1
// if the record came back without one.
int raise(qv::Events& e, uint32_t unitId, int32_t event, intptr_t* result = nullptr) {
    qv::EventRecord r;
    r.windowId = 0x52010001;
    r.unitId = unitId;
    r.event = event;
    r.argCount = 1;
    r.args[0] = 7;
    int ran = e.raise(r);
    if (result) *result = r.hasResult ? r.result : -1;
    return ran;
}

namespace window_event = qv::window_event;
namespace tray_event = qv::tray_event;
namespace menu_event = qv::menu_event;

} // namespace

TEST_F(Fixture, StoredZeroIsARealHandlerAndMinusOneIsNone) {
    load(standard());
    qv::Events e(windows, kHandlers, 3, host);
    // Reference 0 resolves to created, so one handler runs.
    EXPECT_EQ(raise(e, 0, window_event::Created), 1);
    EXPECT_EQ(raise(e, 0, window_event::Moved), 0);   // stored -1
    EXPECT_EQ(raise(e, 0, window_event::Resized), 0); // no binding
    intptr_t result = 0;
    // The tray's binding 95 runs moved, whose 42 comes back as the result.
    EXPECT_EQ(raise(e, 0x1601000A, tray_event::RightClicked, &result), 1);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"created", "moved 1 7"}));
    // The exit item's reference 7 is not among these handlers: a template fault, no handler.
    EXPECT_EQ(e.unknownReferences(), std::vector<int32_t>{7});
    EXPECT_EQ(raise(e, 0x26010010, menu_event::Chosen), 0);
}

// A menu unit's handlerRef is used whatever the event number; the greyed item has ref -1, so
// nothing runs for it.
TEST_F(Fixture, AMenuUnitRunsItsHandlerForAnyEventNumber) {
    load(standard());
    qv::Events e(windows, kHandlers, 3, host);
    for (int32_t event : {0, 1, -7, 99})
        EXPECT_EQ(raise(e, 0x2601000F, event), 1);
    EXPECT_EQ(raise(e, 0x2601000E, menu_event::Chosen), 0);
}

// The text of the fatal error that raising an event of (window, unit) gives.
std::string fatalOfRaising(qv::Events& e, uint32_t windowId, uint32_t unitId) {
    qv::EventRecord r;
    r.windowId = windowId;
    r.unitId = unitId;
    try {
        e.raise(r);
    } catch (const std::runtime_error& x) {
        return x.what();
    }
    return "no fatal error";
}

// An unknown window id and unit ids absent from the window each give a fatal error; 0x1601000B is
// one past the standard tray's id.
TEST_F(Fixture, UnknownWindowsAndUnitsAreFatal) {
    load(standard());
    qv::Events e(windows, kHandlers, 3, host);
    struct Case {
        uint32_t window, unit;
        const char* text;
    } const cases[] = {
        {0x52010002, 0, "未找到引发事件的窗口"},
        {0x52010001, 0x00010000, "未找到引发事件的窗口组件"},
        {0x52010001, 0x06000000, "未找到引发事件的窗口组件"},
        {0x52010001, 0x1601000B, "未找到引发事件的窗口组件"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fatalOfRaising(e, c.window, c.unit), c.text) << std::hex << c.unit;
}

TEST_F(Fixture, AUnitWithoutTypeDescriptionIsFatal) {
    auto units = standard();
    // The type code is one that FakeHost::kindOf maps to None.
    units.push_back(unit(0x16010009, 0x2001A)); // no description in this host
    load(units);
    qv::Events e(windows, kHandlers, 3, host);
    EXPECT_EQ(fatalOfRaising(e, 0x52010001, 0x16010009), "引发事件的窗口组件无效");
}

// 0x1601000B has the tray's type and no bindings, so it runs the tray's binding 95 ("moved 1 7").
// 0x1601000C is a Window and uses its own Destroyed binding to 0 ("created"). The self-linked unit
// must return 0 rather than loop.
TEST_F(Fixture, LinkedUnitsServeOnlyUnitsOfTheirType) {
    auto units = standard();
    qv::UnitDesc sameType = unit(0x1601000B, qv::type::TrayIcon);
    sameType.linked = 0x1601000A;
    qv::UnitDesc otherType = unit(0x1601000C, qv::type::Window);
    otherType.linked = 0x1601000A;
    otherType.bindings = {{window_event::Destroyed, 0}};
    qv::UnitDesc loop = unit(0x1601000E, qv::type::TrayIcon);
    loop.linked = 0x1601000E; // linked to itself: must not hang
    units.insert(units.end(), {sameType, otherType, loop});
    load(units);
    qv::Events e(windows, kHandlers, 3, host);
    EXPECT_EQ(raise(e, 0x1601000B, tray_event::RightClicked), 1); // the tray icon's binding
    EXPECT_EQ(raise(e, 0x1601000C, window_event::Destroyed), 1);  // its own binding: created
    EXPECT_EQ(raise(e, 0x1601000E, tray_event::RightClicked), 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"moved 1 7", "created"}));
}

// hold dispatches waiting messages first, so the handler's raise still runs and dispatched becomes
// 1. After hold, raising returns 0 and find gives nullptr. resume dispatches while the count is
// still raised, so dispatched stays 1.
TEST_F(Fixture, EventsBetweenHoldAndResumeNeverArrive) {
    load(standard());
    qv::Events e(windows, kHandlers, 3, host);
    int dispatched = 0;
    // The messages dispatched by hold run before the count rises; those
    // dispatched by resume run while it is still raised.
    host.onDispatch = [&] { dispatched += raise(e, 0, window_event::Created); };
    e.hold();
    EXPECT_EQ(dispatched, 1);
    EXPECT_EQ(raise(e, 0, window_event::Created), 0);
    EXPECT_EQ(e.find(0x52010001, 0, 0), nullptr);
    e.resume();
    EXPECT_EQ(dispatched, 1);
    host.onDispatch = nullptr;
    EXPECT_EQ(raise(e, 0, window_event::Created), 1);
    // The second resume at count 0 leaves the count at 0 rather than going negative.
    e.resume(); // never below 0
    EXPECT_EQ(e.holdCount(), 0);
    // block stops events even with a hold count of 0.
    e.block();
    EXPECT_EQ(raise(e, 0, window_event::Created), 0);
}

// Ids 20000 to 20003 map to positions 1 to 4. 20004 lies past the four-unit menu run and is
// ignored, as are the reserved ids up to 65535; ids below 20000 are passed on.
TEST_F(Fixture, MenuCommandIds) {
    load(standard());
    struct Case {
        uint32_t id;
        qv::MenuCommand::Kind kind;
        size_t position;
    } const cases[] = {
        {20000, qv::MenuCommand::Raise, 1},  {20001, qv::MenuCommand::Raise, 2},
        {20002, qv::MenuCommand::Raise, 3},  {20003, qv::MenuCommand::Raise, 4},
        {20004, qv::MenuCommand::Ignore, 0}, {qv::FirstReservedCommand, qv::MenuCommand::Ignore, 0},
        {65535, qv::MenuCommand::Ignore, 0}, {19999, qv::MenuCommand::PassOn, 0},
        {1, qv::MenuCommand::PassOn, 0},
    };
    for (const auto& c : cases) {
        const qv::MenuCommand m = qv::menuCommandFor(windows[0], c.id);
        EXPECT_EQ(m.kind, c.kind) << c.id;
        if (c.kind == qv::MenuCommand::Raise) {
            EXPECT_EQ(m.unitPosition, c.position) << c.id;
        }
    }
}

TEST_F(Fixture, AMenuUnitAfterTheRunGetsNoCommand) {
    auto units = standard();
    units.push_back(menuUnit(0x26010011, 1, 0, "后来"));
    load(units);
    // The tray unit at position 5 ends the run, so the later menu unit is not counted and 20004
    // still maps to nothing.
    EXPECT_EQ(qv::menuRun(windows[0]).count, 4u);
    EXPECT_EQ(qv::menuCommandFor(windows[0], 20004).kind, qv::MenuCommand::Ignore);
}

TEST_F(Fixture, PopupRowsAndMenuBar) {
    load(standard());
    // The rows are the level-1 units under position 1, with command ids from their positions: 2 →
    // 20001, 4 → 20003.
    auto rows = qv::popupModel(windows[0], 1);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].caption, "岚舟匣V2");
    EXPECT_TRUE((*rows)[0].greyed);
    EXPECT_EQ((*rows)[0].commandId, 20001u);
    EXPECT_EQ((*rows)[1].commandId, 20002u);
    EXPECT_EQ((*rows)[2].caption, "退出");
    EXPECT_EQ((*rows)[2].commandId, 20003u);
    EXPECT_FALSE(qv::popupModel(windows[0], 4)); // the last unit of the run
    EXPECT_FALSE(qv::popupModel(windows[0], 2)); // followed by a unit of its own level
    EXPECT_FALSE(qv::popupModel(windows[0], 5)); // not a menu unit

    auto bar = qv::menuBarModel(windows[0]);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0].kind, qv::MenuNode::Popup);
    EXPECT_EQ(bar[0].caption, "托盘菜单");
    EXPECT_EQ(bar[0].children.size(), 3u);
}

// The rows keep the command ids of their positions even when units are skipped. Hidden position 2
// (20001) gives no row, and the "-" at position 3 becomes a separator with 20002. Greyed position
// 4 becomes a popup whose one shown child is position 5 (20004), and position 7 gets 20006.
TEST_F(Fixture, PopupRowsKeepTheirIdsThroughHiddenSeparatorAndNestedUnits) {
    load({unit(0x06010000, qv::type::Window), menuUnit(0x26010001, 0, 0, "m"),
          menuUnit(0x26010002, 1, qv::menu_flags::Hidden, "hidden"),
          menuUnit(0x26010003, 1, 0, "-"), menuUnit(0x26010004, 1, qv::menu_flags::Greyed, "sub"),
          menuUnit(0x26010005, 2, qv::menu_flags::Checked, "checked"),
          menuUnit(0x26010006, 2, qv::menu_flags::Hidden, "hidden2"),
          menuUnit(0x26010007, 1, qv::menu_flags::Checked, "last"),
          menuUnit(0x26010008, 0, qv::menu_flags::Hidden, "hidden top"),
          menuUnit(0x26010009, 1, 0, "under hidden top")});
    auto rows = qv::popupModel(windows[0], 1);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].kind, qv::MenuNode::Separator);
    EXPECT_EQ((*rows)[0].commandId, 20002u);
    EXPECT_EQ((*rows)[1].kind, qv::MenuNode::Popup);
    EXPECT_TRUE((*rows)[1].greyed);
    ASSERT_EQ((*rows)[1].children.size(), 1u);
    EXPECT_TRUE((*rows)[1].children[0].checked);
    EXPECT_EQ((*rows)[1].children[0].commandId, 20004u);
    EXPECT_EQ((*rows)[2].caption, "last");
    EXPECT_TRUE((*rows)[2].checked);
    EXPECT_EQ((*rows)[2].commandId, 20006u);
    EXPECT_EQ(qv::menuBarModel(windows[0]).size(), 1u); // the hidden top menu is left out
}

// The code line appears only when the code is non-zero and the message line only when the text is
// non-empty; INT32_MIN is printed in full.
TEST(FatalMessage, Layout) {
    EXPECT_EQ(qv::fatalMessage("载入窗口模板数据段出错!", 0),
              "运行时出错!\r\n\r\n错误信息：载入窗口模板数据段出错!\r\n");
    EXPECT_EQ(qv::fatalMessage("x", -5), "运行时出错!\r\n\r\n错误代码：-5\r\n\r\n错误信息：x\r\n");
    EXPECT_EQ(qv::fatalMessage("", 3), "运行时出错!\r\n\r\n错误代码：3\r\n\r\n");
    EXPECT_EQ(qv::fatalMessage("", INT32_MIN), "运行时出错!\r\n\r\n错误代码：-2147483648\r\n\r\n");
}

// The byte count is written in decimal, up to the largest uint64_t, within the 64-byte buffer.
TEST(FatalMessage, AllocationFailureNamesTheByteCount) {
    char text[64];
    for (uint64_t bytes : {0ull, 7ull, 1073741829ull, 18446744073709551615ull}) {
        const size_t n = qv::formatAllocationFailure(text, sizeof text, bytes);
        EXPECT_EQ(std::string(text, n), "分配 " + std::to_string(bytes) + " 字节内存失败!");
    }
}

// The box's text is written without allocating, into a fixed buffer: a text
// too long is cut at a whole character and the buffer stays terminated.
TEST(FatalMessage, CutToTheBufferAtAWholeCharacter) {
    const std::string full = qv::fatalMessage("载入", 0);
    // Tries every capacity from 1 to one past the full text's length, so every cut point is
    // checked.
    for (size_t capacity = 1; capacity <= full.size() + 1; ++capacity) {
        // The four '#' bytes past the capacity act as guards against writing beyond it.
        std::string buffer(capacity + 4, '#');
        const size_t n = qv::formatFatalMessage(buffer.data(), capacity, "载入", 0);
        ASSERT_LT(n, capacity);
        EXPECT_EQ(buffer[n], '\0');
        EXPECT_EQ(buffer.substr(capacity), "####") << "wrote past the buffer";
        EXPECT_EQ(full.compare(0, n, buffer, 0, n), 0);
        // The cut never leaves the first byte of a double-byte character alone.
        size_t i = 0;
        // A byte of 0x81 or above is taken as the lead of a two-byte character; if the cut split
        // one, i would pass n.
        while (i < n)
            i += static_cast<unsigned char>(buffer[i]) >= 0x81 ? 2 : 1;
        EXPECT_EQ(i, n);
    }
}

// Origin = (screen - size) / 2 with C++ truncation: (1920 - 502) / 2 = 709, and (600 - 611) / 2 =
// -11 / 2 = -5, not -6.
TEST(WindowPlacement, CentringTruncatesTowardZero) {
    struct Case {
        int sw, sh, x, y;
    } const cases[] = {{1920, 1080, 709, 234}, {1366, 768, 432, 78}, {800, 600, 149, -5}};
    for (const auto& c : cases) {
        const qv::WindowOrigin p = qv::centredOn(c.sw, c.sh, 502, 611);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
    // A stored size far out of range does not overflow.
    const qv::WindowOrigin far = qv::centredOn(1920, 1080, INT32_MIN, INT32_MAX);
    EXPECT_EQ(far.x, 1073742784);
    EXPECT_EQ(far.y, -1073741283);
}

TEST(WindowProperties, VersionsAndTexts) {
    qv::WindowProperties p;
    p.title = "岚舟匣Quelvar 随机密码生成器";
    p.icon = std::string(4286, 'i');
    p.escCloses = 0;
    auto bytes = qv::writeWindowProperties(p);
    // The size follows from the 4286-byte icon plus the title and the fixed fields.
    EXPECT_EQ(bytes.size(), 4414u);
    auto back = qv::readWindowProperties(bytes.data(), bytes.size());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, p.title);
    EXPECT_EQ(back->icon.size(), 4286u);
    EXPECT_EQ(back->escCloses, 0);

    // Version 1: no fields 15 to 20.
    qv::ByteWriter v1;
    // A version-1 record is the version, 13 int32s, four more and a counted help file; the reader
    // fills showInTaskbar and shape with their defaults.
    v1.i32(1);
    for (int i = 0; i < 13; ++i)
        v1.i32(i == 6 ? 0 : 3); // startPosition 0, others 3
    for (int i = 0; i < 4; ++i)
        v1.i32(0);                                 // blocks 21-24
    v1.counted(std::string_view("help\0junk", 9)); // helpFile with a zero inside
    auto one = qv::readWindowProperties(v1.out().data(), v1.size());
    ASSERT_TRUE(one);
    EXPECT_EQ(one->showInTaskbar, 1);
    EXPECT_EQ(one->shape, qv::window_shape::Rectangle);
    // The help file stops at its embedded zero.
    EXPECT_EQ(one->helpFile, "help");

    // Version 7 is rejected, so the reader accepts only a limited range of versions.
    bytes[0] = 7;
    EXPECT_FALSE(qv::readWindowProperties(bytes.data(), bytes.size()));
    bytes[0] = 0xFF; // as unsigned far above 6
    bytes[3] = 0xFF;
    EXPECT_FALSE(qv::readWindowProperties(bytes.data(), bytes.size()));
}

TEST(WindowProperties, ShortRecords) {
    qv::WindowProperties p;
    p.title = "title";
    p.helpFile = "help";
    auto bytes = qv::writeWindowProperties(p);
    // Subtracting the help file's count and bytes (4 + 4) and the title's five bytes plus their
    // count (4 + 5) leaves the offset of the title's count.
    const size_t titleCount = bytes.size() - (4 + 4) - (4 + 5);
    EXPECT_FALSE(qv::readWindowProperties(bytes.data(), 10));             // inside the int32s
    EXPECT_FALSE(qv::readWindowProperties(bytes.data(), titleCount + 2)); // inside a count
    // The title runs past the end: its three bytes are kept, the help file stays empty.
    auto cut = qv::readWindowProperties(bytes.data(), titleCount + 4 + 3);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->title, "tit");
    EXPECT_EQ(cut->helpFile, "");
}

// A number is a virtual key in the KeyMask bits plus modifier bits. Zero, a key the name table
// lacks, or any other bit set yields no shortcut.
TEST(ShortcutKeys, NumbersNameTheirKeyAndModifiers) {
    using namespace qv::shortcut_bits;
    struct Case {
        uint32_t number;
        const char* name; // nullptr: no shortcut
    } const cases[] = {
        {0, nullptr},
        {'A', "A"},
        {'7' | Ctrl, "Ctrl+7"},
        {0x74 | Shift | Alt, "Shift+Alt+F5"},
        {0x87 | Ctrl | Shift | Alt, "Ctrl+Shift+Alt+F24"},
        {0x2E | Ctrl, "Ctrl+Del"},
        {0x0D, "Enter"},
        {0xBA, nullptr},             // a key without a name in the table
        {'A' | (1u << 19), nullptr}, // bits the table does not use
    };
    for (const Case& c : cases) {
        const auto s = qv::decodeShortcut(c.number);
        if (!c.name) {
            EXPECT_FALSE(s) << std::hex << c.number;
            continue;
        }
        ASSERT_TRUE(s) << std::hex << c.number;
        EXPECT_EQ(s->name, c.name);
        EXPECT_EQ(s->virtualKey, c.number & KeyMask);
    }
}

// Only the two rows given shortcuts produce entries, each with its row's command id: position 3 →
// 20002, position 4 → 20003. Plain 'Q' gets only the virtual-key flag.
TEST_F(Fixture, AcceleratorsComeFromEveryShownRowWithAShortcut) {
    auto units = standard();
    for (auto& u : units)
        if (u.id == 0x2601000F)
            u.shortcut = 0x74 | qv::shortcut_bits::Ctrl; // 访问官网: Ctrl+F5
        else if (u.id == 0x26010010)
            u.shortcut = 'Q'; // 退出: Q
    load(units);
    const auto entries = qv::acceleratorEntries(qv::menuBarModel(windows[0]));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].flags, 0x01 | 0x08); // virtual key, Ctrl
    EXPECT_EQ(entries[0].key, 0x74);
    EXPECT_EQ(entries[0].commandId, 20002);
    EXPECT_EQ(entries[1].flags, 0x01);
    EXPECT_EQ(entries[1].key, 'Q');
    EXPECT_EQ(entries[1].commandId, 20003);
}

/*
 * Builds the main window's template once from the test assets and checks it byte for byte: header
 * words and the unit table at fixed offsets, then what readTemplate decodes from it, namely the
 * window properties, each unit's place, bindings and menu fields, and where each property block
 * sits inside the template's own bytes. Further tests cut the template short, flip an ignored
 * byte, corrupt a record offset and look units up by id. Every test starts from programTemplate(),
 * and those that change bytes copy it first so the shared static stays intact.
 */
#include <gtest/gtest.h>
#include <iterator>
#include "runtime/core/window_events.h"
#include "runtime/format/bytes.h"
#include "runtime/format/template.h"
#include "runtime/format/unit_id.h"
#include "runtime/format/window_properties.h"
#include "shell/window/main_window.h"
#include "tray/format/tray_event.h"
#include "tests/host/asset_bytes.h"

namespace {

// Each caption button gets three images, indexed 0 to 2 in the order normal, hover, pressed; the
// file names are built from the same list, so the array order and the index order must stay in
// step.
quelvar::MainWindowAssets programAssets() {
    quelvar::MainWindowAssets a;
    a.icon = test_support::assetBytes("quelvar.ico");
    a.background = test_support::assetBytes("background.jpg");
    a.logo = test_support::assetBytes("logo.png");
    const char* looks[] = {"normal", "hover", "pressed"};
    for (int i = 0; i < 3; ++i) {
        a.captionMinimise[i] =
            test_support::assetBytes(std::string("caption-min-") + looks[i] + ".png");
        a.captionClose[i] =
            test_support::assetBytes(std::string("caption-close-") + looks[i] + ".png");
    }
    return a;
}

// The template as the program stores it, with the placeholder host.
const std::vector<uint8_t>& programTemplate() {
    // Built on the first call and kept for the whole run; tests that alter bytes take a copy,
    // since changing this vector would change what every later test reads.
    static const std::vector<uint8_t> bytes =
        qv::writeTemplate(quelvar::describeMainWindow(programAssets(), "www.quelvar.test"));
    return bytes;
}

// Reads the 4-byte word at the given offset through ByteReader, in the same byte order the
// template's reader uses; at + 4 must lie within b, because the reader gets a bare pointer and
// length with no check against b's size.
uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
    qv::ByteReader r(b.data() + at, 4);
    uint32_t v = 0;
    r.u32(v);
    return v;
}

} // namespace

// Where the template's header keeps what, as the program stores it.
namespace at {
// The header as these offsets lay it out: one window entry of 8 bytes (id then slot), two window
// numbers, the unit count, the table's byte count, 8 ids of 4 bytes (36 + 32 = 68), then 8 record
// offsets of 4 bytes ending at 100, so a record offset r puts that record's byte count at 100 + r.
constexpr size_t WindowTableSize = 0; // 8 per window
constexpr size_t WindowId = 4;        // the one window's UnitId
constexpr size_t WindowSlot = 8;      // run time, ignored by the reader
constexpr size_t WindowNumber1 = 12;
constexpr size_t WindowNumber2 = 16;
constexpr size_t UnitCount = 28;
// Counted from UnitIds to the end: 36 + 121978 = 122014, the template's whole size.
constexpr size_t TableBytes = 32;    // the unit table's byte count
constexpr size_t UnitIds = 36;       // 8 UnitIds
constexpr size_t RecordOffsets = 68; // 8 record offsets, counted from the end of this list
} // namespace at

TEST(WindowTemplate, ProgramTemplateIsByteExact) {
    const auto& t = programTemplate();
    // Each record is a 4-byte count and then that many bytes, packed back to back: the first, at
    // offset 0 with 4525 bytes, puts the next at 0 + 4 + 4525 = 4529, and the skin's 9446 + 4 +
    // 112464 = 121914, plus the 100 bytes before the offsets' origin, reaches 122014, the end.
    ASSERT_EQ(t.size(), 122014u);
    EXPECT_EQ(u32At(t, at::WindowTableSize), 8u);
    EXPECT_EQ(u32At(t, at::WindowId), 0x52010001u);
    EXPECT_EQ(u32At(t, at::WindowNumber1), 0x00C09F10u);
    EXPECT_EQ(u32At(t, at::WindowNumber2), 0x19010007u);
    EXPECT_EQ(u32At(t, at::UnitCount), 8u);
    EXPECT_EQ(u32At(t, at::TableBytes), 121978u);
    struct Unit {
        const char* name;
        uint32_t id;
        uint32_t recordOffset; // counted from the end of the offset list
        size_t countAt;        // where the record's byte count stands in the template
        uint32_t length;       // the record's byte count
    } const units[] = {
        {"the window's own unit", 0x06010000, 0, 100, 4525},
        {"menu 托盘菜单", 0x2601000D, 4529, 4629, 67},
        {"menu 岚舟匣V2", 0x2601000E, 4600, 4700, 67},
        {"menu 访问官网", 0x2601000F, 4671, 4771, 67},
        {"menu 退出", 0x26010010, 4742, 4842, 63},
        {"tray icon", 0x1601000A, 4809, 4909, 4429},
        {"web view", 0x16010009, 9242, 9342, 200},
        {"skin", 0x16010002, 9446, 9546, 112464},
    };
    for (size_t i = 0; i < std::size(units); ++i) {
        SCOPED_TRACE(units[i].name);
        // countAt is always 100 + recordOffset, so this checks the offset list and the records'
        // own counts against each other.
        EXPECT_EQ(u32At(t, at::UnitIds + 4 * i), units[i].id);
        EXPECT_EQ(u32At(t, at::RecordOffsets + 4 * i), units[i].recordOffset);
        EXPECT_EQ(u32At(t, units[i].countAt), units[i].length);
    }
}

// The window unit's own property record, decoded, field by field as stored.
TEST(WindowTemplate, TheWindowsPropertiesHoldEveryStoredValue) {
    const auto& t = programTemplate();
    auto windows = qv::readTemplate(t.data(), t.size());
    ASSERT_TRUE(windows);
    // A view into t, not a copy, so t must outlive it; the static behind programTemplate keeps it
    // alive.
    const std::string_view data = (*windows)[0].units[0].properties;
    const auto p = qv::readWindowProperties(data.data(), data.size());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->formatVersion, 6);
    EXPECT_EQ(p->borderStyle, qv::border_style::Fixed);
    EXPECT_EQ(p->backPictureMode, qv::back_picture_mode::Tiled);
    EXPECT_EQ(p->backColor, qv::kSystemBackColor);
    EXPECT_EQ(p->maximizeButton, 0);
    EXPECT_EQ(p->minimizeButton, 1);
    EXPECT_EQ(p->controlBox, 1);
    EXPECT_EQ(p->startPosition, qv::start_position::Centred);
    EXPECT_EQ(p->movable, 1);
    EXPECT_EQ(p->musicPlayMode, 0);
    EXPECT_EQ(p->enterMovesFocus, 0);
    EXPECT_EQ(p->escCloses, 0);
    EXPECT_EQ(p->f1OpensHelp, 0);
    EXPECT_EQ(p->helpContext, 0);
    EXPECT_EQ(p->showInTaskbar, 1);
    EXPECT_EQ(p->dragAnywhere, 0);
    EXPECT_EQ(p->shape, qv::window_shape::Rectangle);
    EXPECT_EQ(p->alwaysOnTop, 0);
    EXPECT_EQ(p->keepTitleActive, 0);
    EXPECT_EQ(p->windowClassName, "");
    EXPECT_EQ(p->backPicture, "");
    EXPECT_EQ(p->icon.size(), 4286u);
    // The stored icon is the asset file itself, 4286 bytes, the same count the tray record
    // carries.
    EXPECT_EQ(p->icon, test_support::assetBytes("quelvar.ico"));
    EXPECT_EQ(p->backMusic, "");
    // 28 bytes: ten Han characters at two bytes each, plus the eight bytes of "Quelvar ".
    EXPECT_EQ(p->title.size(), 28u);
    EXPECT_EQ(p->title, "岚舟匣Quelvar 随机密码生成器");
    EXPECT_EQ(p->helpFile, "");
    EXPECT_EQ(data.size(), 4414u);
}

TEST(WindowTemplate, ReadsBackEveryStoredValue) {
    const auto& t = programTemplate();
    auto windows = qv::readTemplate(t.data(), t.size());
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->size(), 1u);
    const qv::TemplateWindow& w = (*windows)[0];
    ASSERT_EQ(w.units.size(), 8u);
    // Property data begins where it should, in the template's own bytes.
    const auto* base = reinterpret_cast<const char*>(t.data());
    // Each property block runs to the end of its record: 215 + 4414 = 4629, where the next
    // record's count stands, and 9660 + 112354 = 122014, the template's end; 4310 and 112354 are
    // also the sizes the tray and skin writers produce.
    EXPECT_EQ(w.units[0].properties.data() - base, 215);
    EXPECT_EQ(w.units[5].properties.data() - base, 5032);
    EXPECT_EQ(w.units[6].properties.data() - base, 9458);
    EXPECT_EQ(w.units[7].properties.data() - base, 9660);
    EXPECT_EQ(w.units[0].properties.size(), 4414u);
    EXPECT_EQ(w.units[5].properties.size(), 4310u);
    EXPECT_EQ(w.units[6].properties.size(), 88u);
    EXPECT_EQ(w.units[7].properties.size(), 112354u);

    // The window unit's place, 50,50 at 502 by 611, is the geometry window_style_test centres, and
    // its four zero bytes of cursor are the form readUnitCursor takes as no cursor of its own.
    const qv::UnitRecord& own = w.units[0];
    EXPECT_EQ(own.typeCode, qv::type::Window);
    EXPECT_EQ(own.flags, 1u);
    EXPECT_EQ((std::vector<int32_t>{own.left, own.top, own.width, own.height}),
              (std::vector<int32_t>{50, 50, 502, 611}));
    ASSERT_EQ(own.bindings.size(), 1u);
    EXPECT_EQ(own.bindings[0].event, qv::window_event::Created);
    EXPECT_EQ(own.bindings[0].handlerRef, 0);
    EXPECT_EQ(own.cursor, std::string_view("\0\0\0\0", 4));

    struct Menu {
        uint32_t level, flags;
        const char* caption;
        int32_t handler;
    } const menus[] = {
        {0, 0, "托盘菜单", -1}, {1, 2, "岚舟匣V2", -1}, {1, 0, "访问官网", 53}, {1, 0, "退出", 7}};
    // Units 1 to 4 hold the menu in stored order, the root at level 0 and its three entries at
    // level 1, which is the run menuRun reports below.
    for (int i = 0; i < 4; ++i) {
        const qv::UnitRecord& m = w.units[1 + i];
        EXPECT_TRUE(m.isMenu);
        EXPECT_EQ(m.typeCode, qv::type::Menu);
        EXPECT_EQ(m.level, menus[i].level);
        EXPECT_EQ(m.menuFlags, menus[i].flags);
        EXPECT_EQ(m.caption, menus[i].caption);
        EXPECT_EQ(m.handlerRef, menus[i].handler);
    }
    EXPECT_EQ(w.units[5].name, "托盘图标");
    ASSERT_EQ(w.units[5].bindings.size(), 1u);
    EXPECT_EQ(w.units[5].bindings[0].event, qv::tray_event::RightClicked);
    EXPECT_EQ(w.units[5].bindings[0].handlerRef, 95);
    EXPECT_EQ(w.units[6].name, "浏览框EX1");
    EXPECT_EQ((std::vector<int32_t>{w.units[6].left, w.units[6].top, w.units[6].width,
                                    w.units[6].height}),
              (std::vector<int32_t>{-6, -13, 515, 638}));
    EXPECT_EQ(w.units[7].name, "窗口EX1");
    EXPECT_EQ(w.units[7].typeCode, qv::type::WindowEx);
}

TEST(WindowTemplate, EveryTemplateCutShortFails) {
    const auto& t = programTemplate();
    // Every length that ends inside a header field or a record, and a spread of the rest.
    for (size_t n = 0; n < t.size(); n += (n < 400 ? 1 : 997)) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(qv::readTemplate(t.data(), n));
    }
    EXPECT_FALSE(qv::readTemplate(t.data(), t.size() - 1));
}

TEST(WindowTemplate, WindowSlotIsIgnored) {
    std::vector<uint8_t> t = programTemplate();
    // Byte 8 lies in the window entry's slot; flipping all its bits must leave the id read from
    // byte 4 unchanged.
    t[at::WindowSlot] ^= 0xFF;
    auto windows = qv::readTemplate(t.data(), t.size());
    ASSERT_TRUE(windows);
    EXPECT_EQ((*windows)[0].id, 0x52010001u);
}

TEST(WindowTemplate, RecordOffsetOutsideTheTableFails) {
    std::vector<uint8_t> t = programTemplate();
    // The skin's offset is the eighth in the list, at 68 + 4 * 7 = 96; two of its bytes are
    // overwritten so it no longer points inside the table, and the whole read must then fail
    // rather than yield the other seven units.
    const size_t skinOffset = at::RecordOffsets + 4 * 7;
    t[skinOffset] = 0xFF;
    t[skinOffset + 3] = 0x7F;
    EXPECT_FALSE(qv::readTemplate(t.data(), t.size()));
}

TEST(UnitIds, OnlyIdsWithSerialAndClassAreFound) {
    const auto& t = programTemplate();
    auto windows = qv::readTemplate(t.data(), t.size());
    ASSERT_TRUE(windows);
    // findWindow and findUnit match stored ids; the ids the comments mark as class 0 or serial 0
    // are not found. findUnit gives an index into units (the tray icon is 5), or -1.
    EXPECT_TRUE(qv::findWindow(*windows, 0x52010001));
    EXPECT_FALSE(qv::findWindow(*windows, 0x50010001)); // class 0
    EXPECT_FALSE(qv::findWindow(*windows, 0x52000000)); // serial 0
    const qv::TemplateWindow& w = (*windows)[0];
    EXPECT_EQ(qv::findUnit(w, 0x1601000A), 5);
    EXPECT_EQ(qv::findUnit(w, 0x00010000), -1);
    EXPECT_EQ(qv::findUnit(w, 0x06000000), -1);
    // isMenuUnitId works on the id alone: a stored menu id passes, while the tray icon's id and an
    // id sharing the menu id's low three bytes both fail.
    EXPECT_TRUE(qv::isMenuUnitId(0x2601000D));
    EXPECT_FALSE(qv::isMenuUnitId(0x1601000A));
    EXPECT_FALSE(qv::isMenuUnitId(0x2201000D));
}

TEST(WindowTemplate, MenuRunEndsAtTheFirstOtherUnit) {
    const auto& t = programTemplate();
    auto windows = qv::readTemplate(t.data(), t.size());
    ASSERT_TRUE(windows);
    // The run starts at unit 1 and holds the four menu units; the tray icon at index 5 is the
    // first other unit and ends it.
    const qv::MenuRun run = qv::menuRun((*windows)[0]);
    EXPECT_EQ(run.first, 1u);
    EXPECT_EQ(run.count, 4u);
}

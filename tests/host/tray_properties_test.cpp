/*
 * Checks the tray icon property record: a version word, a counted icon block, a counted tip and a
 * shown flag, each count and number 4 bytes. readTrayIconProperties returns a value for any input;
 * it starts from defaults (version 1, empty icon and tip, shown 1) and overwrites only what the
 * bytes hold, so data cut short keeps the defaults for what is missing. A block whose count runs
 * past the end takes whatever is left. writeTrayIconProperties produces the same layout, and
 * fitTrayTip shortens a tip to 127 bytes on a character boundary.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/format/bytes.h"
#include "tray/format/tray_icon_properties.h"

using qv::ByteWriter;
using qv::tray::fitTrayTip;
using qv::tray::readTrayIconProperties;
using qv::tray::TrayIconProperties;
using qv::tray::writeTrayIconProperties;

namespace {

// The counts are written as given, apart from the blocks, so tests can store counts that disagree
// with the bytes that follow.
std::vector<uint8_t> record(int32_t iconCount, std::string_view icon, int32_t tipCount,
                            std::string_view tip, int32_t shown) {
    ByteWriter w;
    w.i32(1);
    w.i32(iconCount);
    w.bytes(icon);
    w.i32(tipCount);
    w.bytes(tip);
    w.i32(shown);
    return w.out();
}

TrayIconProperties read(const std::vector<uint8_t>& b) {
    return readTrayIconProperties(b.data(), b.size());
}

} // namespace

TEST(TrayIconProperties, AbsentOrEmptyDataKeepsTheDefaults) {
    const uint8_t one = 7;
    // A null pointer or fewer than 4 bytes leaves every default, even when the size claims 12
    // bytes.
    for (auto [data, size] : {std::pair<const void*, size_t>{nullptr, 0},
                              {nullptr, 12}, // no bytes behind a count
                              {&one, 0},
                              {&one, 1}}) {
        TrayIconProperties p = readTrayIconProperties(data, size);
        EXPECT_EQ(p.version, 1);
        EXPECT_TRUE(p.icon.empty());
        EXPECT_TRUE(p.tip.empty());
        EXPECT_EQ(p.shown, 1);
    }
}

TEST(TrayIconProperties, CountsAtOrBelowZeroMeanNoBytes) {
    for (int32_t count : {0, -1, INT32_MIN}) {
        // A count of 0 or below reads as an empty block that takes no bytes, so shown, which
        // follows, still comes out 0.
        TrayIconProperties p = read(record(count, "", count, "", 0));
        EXPECT_TRUE(p.icon.empty()) << count;
        EXPECT_TRUE(p.tip.empty()) << count;
        EXPECT_EQ(p.shown, 0) << count; // the fields after them still line up
    }
}

TEST(TrayIconProperties, AZeroByteEndsTheTipButNotTheRecord) {
    // The tip's count of 6 is consumed whole though the text stops at the zero after "Hi", which
    // is why shown is still read as 5.
    TrayIconProperties p = read(record(2, "ab", 6, std::string_view("Hi\0xyz", 6), 5));
    EXPECT_EQ(p.icon, "ab");
    EXPECT_EQ(p.tip, "Hi");
    EXPECT_EQ(p.shown, 5);
}

TEST(TrayIconProperties, ATipOf127BytesIsKeptWhole) {
    std::string tip(127, 'x');
    TrayIconProperties p = read(record(0, "", 127, tip, 1));
    EXPECT_EQ(p.tip, tip);
    EXPECT_EQ(fitTrayTip(p.tip), tip);
}

TEST(TrayIconProperties, TheProgramsRecordRoundTrips) {
    TrayIconProperties p;
    p.icon.resize(4286);
    for (size_t i = 0; i < p.icon.size(); ++i)
        p.icon[i] = static_cast<char>(i * 31 + 7);
    p.tip = "岚舟匣V2";
    ASSERT_EQ(p.tip.size(), 8u); // GBK: three double-byte characters, then "V2"
    p.shown = 1;

    std::vector<uint8_t> bytes = writeTrayIconProperties(p);
    // 4 + 4 + 4286 + 4 + 8 + 4 = 4310, the size of the tray unit's property block in the program's
    // template.
    ASSERT_EQ(bytes.size(), 4310u);
    EXPECT_EQ(bytes, record(4286, p.icon, 8, p.tip, 1));

    TrayIconProperties back = read(bytes);
    EXPECT_EQ(back.version, 1);
    EXPECT_EQ(back.icon, p.icon);
    EXPECT_EQ(back.tip, p.tip);
    EXPECT_EQ(back.shown, 1);
}

TEST(TrayIconProperties, WriterAlwaysWritesVersionOneAndNoZeroInTheTip) {
    TrayIconProperties p;
    p.version = 9;
    p.tip = std::string("ab\0c", 4);
    p.shown = 0;
    // p.version is not written, the output begins with 1, and the tip's count becomes 2, the bytes
    // before its zero.
    EXPECT_EQ(writeTrayIconProperties(p), record(0, "", 2, "ab", 0));
}

TEST(TrayIconProperties, CountsPastTheEndTakeWhatIsThere) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string icon, tip;
        int32_t shown;
    };
    // full is 21 bytes: version 0-3, icon count 4-7, "ICO" 8-10, tip count 11-14, "ok" 15-16,
    // shown 17-20.
    std::vector<uint8_t> full = record(3, "ICO", 2, "ok", 0);
    auto cut = [&](size_t n) { return std::vector<uint8_t>(full.begin(), full.begin() + n); };
    // An icon count of 100 with 11 bytes left takes them all, "abc" and the 8 zero bytes meant for
    // the tip count and shown, so shown keeps its default 1. A number with only part of its 4
    // bytes keeps its default, while a block keeps the part it has, as cut(9) gives "I".
    const Case cases[] = {
        {record(100, "abc", 0, "", 0), std::string("abc") + std::string(8, '\0'), "", 1},
        {[] {
             ByteWriter w;
             w.i32(1);
             w.i32(0);
             w.i32(50);
             w.bytes("tip");
             return w.out();
         }(),
         "", "tip", 1},
        {cut(2), "", "", 1},     // not even the version
        {cut(6), "", "", 1},     // half an icon count
        {cut(9), "I", "", 1},    // the icon cut short
        {cut(11), "ICO", "", 1}, // the tip count cut short
        {cut(16), "ICO", "o", 1},
        {cut(19), "ICO", "ok", 1}, // Shown cut short keeps its default
        {full, "ICO", "ok", 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        TrayIconProperties p = read(cases[i].bytes);
        EXPECT_EQ(p.icon, cases[i].icon) << i;
        EXPECT_EQ(p.tip, cases[i].tip) << i;
        EXPECT_EQ(p.shown, cases[i].shown) << i;
    }
}

// Bytes 0x80 and 0xFF count as single bytes, while 0xB0 and the Han bytes lead a pair. The scan
// walks pairs from the first byte, so a trail byte is never taken for a lead, and a pair that
// would end past byte 127 is dropped: 126 'a' and a pair keep 126, 125 'a' and a pair keep 127,
// and 'a' with 80 pairs keeps 1 + 63 * 2 = 127.
TEST(TrayTip, IsCutTo127BytesWithoutSplittingACharacter) {
    const std::string han = "岚"; // two bytes in GBK
    ASSERT_EQ(han.size(), 2u);
    struct Case {
        std::string tip;
        size_t kept;
    };
    const Case cases[] = {
        {std::string(200, 'a'), 127},
        {std::string(128, 'a'), 127},
        {std::string(127, 'a'), 127},
        {"岚舟匣V2", 8},
        {std::string(126, 'a') + han + "tail", 126}, // the pair would straddle 127
        {std::string(125, 'a') + han + "tail", 127}, // the pair ends at 127
        {std::string(1, 'a') +
             [&] {
                 std::string s;
                 for (int i = 0; i < 80; ++i)
                     s += han;
                 return s;
             }(),
         127}, // 'a' and 63 pairs
        // A trail byte in the high range is not taken for a lead byte.
        {[&] {
             std::string s;
             for (int i = 0; i < 70; ++i)
                 s += "\xB0\xA1";
             return s;
         }(),
         126},
        // 0x80 and 0xFF are single bytes.
        {std::string(126, 'a') + "\xFF\xB0\xA1", 127},
        {std::string(126, 'a') + "\x80\xB0\xA1", 127},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string_view out = fitTrayTip(cases[i].tip);
        EXPECT_EQ(out.size(), cases[i].kept) << i;
        EXPECT_EQ(out, std::string_view(cases[i].tip).substr(0, cases[i].kept)) << i;
    }
}

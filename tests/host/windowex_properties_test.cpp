/*
 * Checks the skin record's byte layout and its reader. writeWindowExProperties lays out a 12-byte
 * header and then 34 fields: 4-byte numbers, 2-byte flags, counted byte blocks and a zero-ended
 * title. The reader keeps the fields its version word lists, leaves those an older version lacks
 * at their defaults, leaves the rest zero or empty when data ends early or a block's count runs
 * past the end, and maps a fade interval of 1 or 2 to 15. A record of the program's byte counts
 * and a copy with a distinct value in every fixed field anchor the offsets and the round trips.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/format/bytes.h"
#include "uikit/format/windowex_properties.h"

using namespace qv;

namespace {

// Picture stand-ins of the program's byte counts; their content does not matter here.
const std::string kBack(87507, '\x5A');
// These byte counts match the program's pictures, so the written record has the program's length
// of 112354.
const std::string kMaterial(21357, '\x3C');
const std::string kLogo(3333, '\x7E');
constexpr std::string_view kTitle = "岚舟匣Quelvar 随机密码生成器";

// The skin record as this program stores it.
WindowExProperties programRecord() {
    // Written, this gives the 112354 bytes the template's skin unit carries as its property block.
    WindowExProperties p;
    p.borderType = 0;
    p.outerBorderColor = 0x96808080;
    p.innerBorderColor = 0x8CFFFFFF;
    p.backPicture = kBack;
    p.backPictureMode = 0;
    p.captionButtonMaterial = kMaterial;
    p.showLogo = 1;
    p.showTitle = 1;
    p.showCaptionButtons = 1;
    p.edgeResizing = 0;
    p.dragMode = drag_mode::TitleBar;
    p.layeredAlpha = 0;
    p.titleColor = 0;
    p.elementVisible = 1;
    p.elementOpacity = 255;
    p.minWidth = p.minHeight = p.maxWidth = p.maxHeight = -1;
    p.logo = kLogo;
    p.titleText = kTitle;
    p.captionFadeInterval = 0;
    return p;
}

// The same layout with a distinct value in every fixed-size field, so that a
// value read at an offset tells which field stands there.
WindowExProperties markedRecord() {
    // Fixed fields get 1000 upward in the order of the two lists, 1000 to 1013 for numbers and
    // 1014 to 1021 for flags, all below 65536 so the flags survive their 2-byte slot;
    // captionFadeInterval gets 1010, which the reader leaves alone, so the round trip holds.
    WindowExProperties p = programRecord();
    int32_t* ints[] = {&p.borderType,       &p.backPictureMode,     &p.dragMode,
                       &p.maximizeMode,     &p.layeredAlpha,        &p.elementOpacity,
                       &p.minWidth,         &p.minHeight,           &p.maxWidth,
                       &p.maxHeight,        &p.captionFadeInterval, &p.frameSkinIndex,
                       &p.backPictureIndex, &p.captionMaterialIndex};
    int32_t v = 1000;
    for (int32_t* f : ints)
        *f = v++;
    int32_t* flags[] = {&p.showLogo,       &p.showTitle,          &p.showCaptionButtons,
                        &p.edgeResizing,   &p.childrenInTitleBar, &p.layered,
                        &p.elementVisible, &p.elementDisabled};
    for (int32_t* f : flags)
        *f = v++;
    p.outerBorderColor = 0x11111111;
    p.innerBorderColor = 0x22222222;
    p.titleColor = 0x00333333;
    return p;
}

int32_t i32At(const std::vector<uint8_t>& b, size_t at) {
    // If the seek fails the read is skipped, the test is marked failed and 0 comes back.
    ByteReader r(b.data(), b.size());
    int32_t v = 0;
    EXPECT_TRUE(r.seek(at) && r.i32(v)) << "no int32 at " << at;
    return v;
}
// Flags take 2 bytes; widening to int32_t lets them share a table with the 4-byte fields.
int32_t u16At(const std::vector<uint8_t>& b, size_t at) {
    ByteReader r(b.data(), b.size());
    uint16_t v = 0;
    EXPECT_TRUE(r.seek(at) && r.u16(v)) << "no flag at " << at;
    return v;
}

std::string_view view(const std::vector<uint8_t>& b, size_t from = 0,
                      size_t n = std::string_view::npos) {
    // A view into b, so b must outlive it; a from past b's end makes substr throw.
    return asView(b).substr(from, n);
}

} // namespace

TEST(WindowExProperties, ProgramRecordHasItsLengthAndFieldOffsets) {
    const auto rec = writeWindowExProperties(programRecord());
    ASSERT_EQ(rec.size(), 112354u);
    // The header: version 0xFF3C, a zero word, and OwnerPage, which the writer's optional second
    // argument sets.
    EXPECT_EQ(i32At(rec, 0), 0xFF3C);
    EXPECT_EQ(i32At(rec, 4), 0);
    EXPECT_EQ(i32At(rec, 8), 0);

    // Byte-block counts and the text at the table's offsets.
    EXPECT_EQ(i32At(rec, 24), 0);     // FrameSkin
    // Each block is its 4-byte count and then its bytes: BackPicture's count at 28 puts its bytes
    // at 32 to 87538, so BackPictureMode lands at 32 + 87507 = 87539 and the caption material's
    // count at 87543.
    EXPECT_EQ(i32At(rec, 28), 87507); // BackPicture
    EXPECT_EQ(i32At(rec, 87543), 21357);
    EXPECT_EQ(i32At(rec, 108928), 0); // TitleTextStyle
    // The logo's bytes run from 108962 to 112294, so the title starts at 112295, and its 28 bytes
    // and a zero reach 112324.
    EXPECT_EQ(i32At(rec, 108958), 3333);
    EXPECT_EQ(view(rec, 112295, 29), std::string(kTitle) + '\0');
    EXPECT_EQ(i32At(rec, 112324), 0); // SkinCursors
    EXPECT_EQ(i32At(rec, 112334), 0); // SkinListA
    EXPECT_EQ(i32At(rec, 112338), 0); // SkinListB

    // Every fixed-size field at its offset, told apart by distinct values.
    const auto marked = writeWindowExProperties(markedRecord());
    ASSERT_EQ(marked.size(), 112354u);
    // Flags step by 2 and numbers by 4: four flags from 108904, then dragMode at 108912. A value
    // read here names its field, so 1014 at 108904 is showLogo, the first of the flag list.
    const struct {
        size_t at;
        bool flag;
        int32_t value;
    } fields[] = {
        {12, false, 1000},     {16, false, 0x11111111},   {20, false, 0x22222222},
        {87539, false, 1001},  {108904, true, 1014},      {108906, true, 1015},
        {108908, true, 1016},  {108910, true, 1017},      {108912, false, 1002},
        {108916, true, 1018},  {108918, false, 1003},     {108922, true, 1019},
        {108924, false, 1004}, {108932, false, 0x333333}, {108936, true, 1020},
        {108938, false, 1005}, {108942, false, 1006},     {108946, false, 1007},
        {108950, false, 1008}, {108954, false, 1009},     {112328, true, 1021},
        {112330, false, 1010}, {112342, false, 1011},     {112346, false, 1012},
        {112350, false, 1013},
    };
    for (const auto& f : fields)
        EXPECT_EQ(f.flag ? u16At(marked, f.at) : i32At(marked, f.at), f.value) << "at " << f.at;
}

TEST(WindowExProperties, RoundTrip) {
    for (const WindowExProperties& p : {programRecord(), markedRecord()}) {
        const auto rec = writeWindowExProperties(p, 3);
        // The writer's second argument lands in the header's OwnerPage word at 8, and reading back
        // must still give p unchanged.
        EXPECT_EQ(i32At(rec, 8), 3); // OwnerPage
        EXPECT_EQ(readWindowExProperties(asView(rec)), p);
    }
}

TEST(WindowExProperties, OlderVersionsLackTheLimitsOrTheLaterFields) {
    WindowExProperties p = markedRecord();
    p.skinCursors = "cur";
    const struct {
        int32_t version;
        bool limits;
        bool later;
    } cases[] = {
        {0xFF38, false, false}, {0xFF39, true, false}, {0xFF3B, true, false}, {0xFF3C, true, true}};
    for (const auto& c : cases) {
        // Only the 4-byte version word changes, so every field's bytes stay present: 0xFF38
        // ignores the limits, 0xFF39 and 0xFF3B also ignore the later fields, and what is ignored
        // holds its default, -1 for the limits and kWindowExDefaultTitle for the title.
        auto rec = writeWindowExProperties(p);
        ByteWriter patch;
        patch.i32(c.version);
        std::copy(patch.out().begin(), patch.out().end(), rec.begin());
        const WindowExProperties q = readWindowExProperties(asView(rec));
        SCOPED_TRACE(c.version);
        EXPECT_EQ(q.elementOpacity, p.elementOpacity); // fields 0-19 at every version
        EXPECT_EQ(q.minWidth, c.limits ? p.minWidth : -1);
        EXPECT_EQ(q.maxHeight, c.limits ? p.maxHeight : -1);
        EXPECT_EQ(q.logo, c.later ? p.logo : "");
        EXPECT_EQ(q.titleText, c.later ? kTitle : kWindowExDefaultTitle);
        EXPECT_EQ(q.skinCursors, c.later ? "cur" : "");
        EXPECT_EQ(q.elementDisabled, c.later ? p.elementDisabled : 0);
        EXPECT_EQ(q.captionMaterialIndex, c.later ? p.captionMaterialIndex : 0);
    }
    // The default title is compared as raw bytes.
    EXPECT_EQ(kWindowExDefaultTitle, "QV_UI\xB4\xB0\xBF\xDA----------QV_UI\xBA\xCB\xD0\xC4\xB0\xE6"
                                     "\xB1\xBE"
                                     "201601.25");
}

TEST(WindowExProperties, DataWithoutHeaderIsVersionZeroFromItsFirstByte) {
    // Equal to the whole of p, limits and later fields included, where an 0xFF38 header drops
    // both: data without the header is read with every field.
    const WindowExProperties p = markedRecord();
    const auto rec = writeWindowExProperties(p);
    // Without its header the record's fields start at byte 0, all 34 of them.
    EXPECT_EQ(readWindowExProperties(view(rec, 12)), p);
}

TEST(WindowExProperties, ShortDataKeepsWhatFitsAndLeavesTheRestZeroOrEmpty) {
    // A block is kept only when all its bytes are there, unlike the tray record, so a cut at 1000
    // inside BackPicture leaves it empty and stops the read. Fields past the cut come back 0 or
    // empty, not their defaults: minWidth is 0 for cuts before 108946 and -1, its stored value,
    // once read whole, and a title with no zero before the cut stays empty.
    const WindowExProperties p = programRecord();
    const auto rec = writeWindowExProperties(p);
    const struct {
        size_t cut;
        bool backPicture; // read whole
        bool opacity;     // field 19 read
        bool logo;
        bool title;
        int32_t minWidth;
    } cases[] = {
        {20, false, false, false, false, 0},    // inside InnerBorderColor
        {1000, false, false, false, false, 0},  // inside BackPicture's bytes
        {108942, true, true, false, false, 0},  // right after field 19
        {108944, true, true, false, false, 0},  // inside MinWidth
        {112000, true, true, false, false, -1}, // inside Logo's bytes
        {112310, true, true, true, false, -1},  // inside the title, no zero yet
        {112326, true, true, true, true, -1},   // inside SkinCursors' count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cut);
        const WindowExProperties q = readWindowExProperties(view(rec, 0, c.cut));
        EXPECT_EQ(q.outerBorderColor, p.outerBorderColor);
        EXPECT_EQ(q.innerBorderColor, c.cut >= 24 ? p.innerBorderColor : 0u);
        EXPECT_EQ(q.backPicture, c.backPicture ? p.backPicture : "");
        EXPECT_EQ(q.showLogo, c.opacity ? 1 : 0);
        EXPECT_EQ(q.elementOpacity, c.opacity ? 255 : 0);
        EXPECT_EQ(q.minWidth, c.minWidth);
        EXPECT_EQ(q.logo, c.logo ? p.logo : "");
        EXPECT_EQ(q.titleText, c.title ? kTitle : "");
        EXPECT_EQ(q.captionMaterialIndex, 0);
    }
}

TEST(WindowExProperties, BlockCountsPastTheEndOrBelowOne) {
    WindowExProperties p;
    p.borderType = 7;
    p.backPictureMode = 9;
    p.titleText = "t";
    auto rec = writeWindowExProperties(p);

    // FrameSkin's count (offset 24) below 1: an empty block, reading goes on.
    ByteWriter w;
    // A count of -5 at FrameSkin gives an empty block that takes only the count's 4 bytes, so the
    // fields after it still line up.
    w.i32(-5);
    std::copy(w.out().begin(), w.out().end(), rec.begin() + 24);
    WindowExProperties q = readWindowExProperties(asView(rec));
    EXPECT_EQ(q.frameSkin, "");
    EXPECT_EQ(q.backPictureMode, 9);
    EXPECT_EQ(q.titleText, "t");

    // A count that runs past the end: the block stays empty and nothing after it is read.
    w.out().clear();
    // A count of 1000000 runs past the end: reading stops there, borderType before it keeps 7, and
    // the fields after it come back 0 or empty rather than as the kit defaults.
    w.i32(1000000);
    std::copy(w.out().begin(), w.out().end(), rec.begin() + 24);
    q = readWindowExProperties(asView(rec));
    EXPECT_EQ(q.borderType, 7);
    EXPECT_EQ(q.frameSkin, "");
    EXPECT_EQ(q.backPictureMode, 0);
    EXPECT_EQ(q.titleText, "");
}

TEST(WindowExProperties, FadeIntervalOfOneOrTwoBecomesFifteen) {
    // Only 1 and 2 change, to 15; 0, 3, 15 and -1 pass through.
    const struct {
        int32_t stored, read;
    } cases[] = {{0, 0}, {1, 15}, {2, 15}, {3, 3}, {15, 15}, {-1, -1}};
    for (const auto& c : cases) {
        WindowExProperties p = programRecord();
        p.captionFadeInterval = c.stored;
        EXPECT_EQ(readWindowExProperties(asView(writeWindowExProperties(p))).captionFadeInterval,
                  c.read)
            << c.stored;
    }
}

TEST(WindowExProperties, NoDataGivesTheKitDefaults) {
    // Empty data yields windowExKitDefaults(), which differs from the program's record in
    // edgeResizing 1, layeredAlpha 255 and captionFadeInterval 15, whereas data cut short yields
    // zeros.
    const WindowExProperties q = readWindowExProperties({});
    EXPECT_EQ(q, windowExKitDefaults());
    EXPECT_EQ(q.borderType, 0);
    EXPECT_EQ(q.outerBorderColor, 0x96808080u);
    EXPECT_EQ(q.innerBorderColor, 0x8CFFFFFFu);
    EXPECT_EQ(q.showLogo, 1);
    EXPECT_EQ(q.showTitle, 1);
    EXPECT_EQ(q.showCaptionButtons, 1);
    EXPECT_EQ(q.edgeResizing, 1);
    EXPECT_EQ(q.dragMode, qv::drag_mode::TitleBar);
    EXPECT_EQ(q.layered, 0);
    EXPECT_EQ(q.layeredAlpha, 255);
    EXPECT_EQ(q.elementVisible, 1);
    EXPECT_EQ(q.elementOpacity, 255);
    EXPECT_EQ(q.minWidth, -1);
    EXPECT_EQ(q.minHeight, -1);
    EXPECT_EQ(q.maxWidth, -1);
    EXPECT_EQ(q.maxHeight, -1);
    EXPECT_EQ(q.captionFadeInterval, 15);
    EXPECT_EQ(q.titleText, kWindowExDefaultTitle);
    EXPECT_EQ(q.elementDisabled, 0);
}

#include <gtest/gtest.h>

#include <string>

#include "runtime/format/bytes.h"
#include "uikit/format/caption_strip.h"
#include "uikit/format/material_pack.h"

using namespace qv;

namespace {

// A picture stand-in of `size` bytes: a PNG signature and filler.
std::string standIn(size_t size, char fill) {
    // The explicit length 8 keeps the whole signature; resize then pads the string with the fill
    // byte up to `size`.
    std::string s("\x89PNG\r\n\x1A\n", 8);
    s.resize(size, fill);
    return s;
}

// ReadsBackTheProgramMaterial expects these codes to read back as -3 and -1.
constexpr auto kMinimiseCode = static_cast<int32_t>(qv::CaptionAction::Minimize);
constexpr auto kCloseCode = static_cast<int32_t>(qv::CaptionAction::Close);

struct ProgramPack {
    const char* element;
    int32_t code;
    size_t png[3];
    size_t size, l1, l3, names;
    size_t slots[4];
};
// Each picture slot is its picture plus a 94-byte info block (3174 + 94 = 3268), and the shared
// slot is a 4-byte key plus the block (98). names = 32 + (4+3268)+(4+3361)+(4+3359)+(4+98) + 16 =
// 10150, and size = names + 68 = 10218.
const ProgramPack kMinimise{"控制按钮缩小", kMinimiseCode, {3174, 3267, 3265},    10218, 10198,
                            10122,          10150,         {3268, 3361, 3359, 98}};
const ProgramPack kClose{"控制按钮关闭", kCloseCode, {3538, 3521, 3568},    11139, 11119,
                         11043,          11071,      {3632, 3615, 3662, 98}};

struct Pictures {
    std::string normal, hover, pressed;
};
Pictures picturesOf(const ProgramPack& p) {
    return {standIn(p.png[0], 'n'), standIn(p.png[1], 'h'), standIn(p.png[2], 'p')};
}
std::vector<uint8_t> writePack(const ProgramPack& p, const Pictures& pics) {
    return writeCaptionButtonPack(pics.normal, pics.hover, pics.pressed, p.element, p.code);
}

// If the word cannot be read, the failed expectation names the offset and 0 is returned.
int32_t i32At(std::string_view b, size_t at) {
    ByteReader r(b);
    int32_t v = 0;
    EXPECT_TRUE(r.seek(at) && r.i32(v)) << "no int32 at " << at;
    return v;
}

// Writes each int in order as a 4-byte word, then appends the tail bytes unchanged.
std::string bytesOf(std::initializer_list<int32_t> ints, std::string_view tail = {}) {
    ByteWriter w;
    for (int32_t v : ints)
        w.i32(v);
    w.bytes(tail);
    return std::string(asView(w.out()));
}

} // namespace

// The cases fit key = key * 31 + byte over unsigned bytes, mod 2^32. For example, "ab" gives 97 *
// 31 + 98 = 3105, and "\xFF" gives 255 rather than -1.
TEST(MaterialContentKey, KnownStrings) {
    const struct {
        std::string_view bytes;
        uint32_t key;
    } cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 97 * 31 + 98},
        {std::string_view("\xFF", 1), 255},
        {std::string_view("\x80\x01", 2), 128 * 31 + 1},
        {"hello", 99162322},
        {"Hello World", 3432422020u}, // wraps around 32 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(contentKey(c.bytes), c.key) << c.bytes;
}

// The layout is walked as a 12-byte head and version 5, then l1, l1-4, l3 and l3-4, then from
// offset 32 each slot's length word followed by its bytes.
TEST(MaterialPackWriter, ProgramPacksHaveTheirLengthsAndOffsets) {
    size_t together = 0;
    for (const ProgramPack& p : {kMinimise, kClose}) {
        SCOPED_TRACE(p.code);
        const auto bytes = writePack(p, picturesOf(p));
        const std::string_view pack = asView(bytes);
        ASSERT_EQ(pack.size(), p.size);
        together += pack.size();
        EXPECT_EQ(pack.substr(0, 12), kMaterialPackHead);
        EXPECT_EQ(i32At(pack, 12), 5);
        EXPECT_EQ(i32At(pack, 16), int32_t(p.l1));
        EXPECT_EQ(i32At(pack, 20), int32_t(p.l1 - 4)); // L2
        EXPECT_EQ(i32At(pack, 24), int32_t(p.l3));
        EXPECT_EQ(i32At(pack, 28), int32_t(p.l3 - 4)); // L4
        size_t at = 32;
        for (size_t len : p.slots) {
            EXPECT_EQ(i32At(pack, at), int32_t(len)) << "slot at " << at;
            at += 4 + len;
        }
        // Slots 4 to 7 are present only as zero length words.
        for (int i = 4; i < 8; ++i, at += 4)
            EXPECT_EQ(i32At(pack, at), 0);
        // l3 counts bytes from offset 28, so it ends exactly where the name block begins.
        EXPECT_EQ(at, 28 + p.l3);
        ASSERT_EQ(at, p.names);
        // The 48 is the byte length of the list that follows; the list's own total word is 44, so
        // 4 + 44 = 48 bytes are passed to the reader.
        EXPECT_EQ(i32At(pack, at), 48);
        EXPECT_EQ(i32At(pack, at + 4), 44);
        const MaterialList names = readMaterialList(pack.substr(at + 4, 48), 8);
        ASSERT_EQ(names.count, 5u);
        EXPECT_EQ(names.members[0], "控制按钮");
        EXPECT_EQ(names.members[1], p.element);
        EXPECT_EQ(names.members[2], "vopa");
        EXPECT_EQ(names.members[3], "");
        EXPECT_EQ(names.members[4], "");
        // Three words follow the 52-byte name block, and the code is written 4 bytes after them,
        // giving size = names + 68.
        EXPECT_EQ(i32At(pack, p.names + 52), 12);
        EXPECT_EQ(i32At(pack, p.names + 56), 0);
        EXPECT_EQ(i32At(pack, p.names + 60), 0);
        EXPECT_EQ(i32At(pack, p.size - 4), p.code); // the pack ends with the code
    }
    // 10218 + 11139 = 21357.
    EXPECT_EQ(together, 21357u);
}

TEST(MaterialPackReader, ReadsBackTheProgramMaterial) {
    const Pictures minPics = picturesOf(kMinimise), closePics = picturesOf(kClose);
    auto material = writePack(kMinimise, minPics);
    const auto closePack = writePack(kClose, closePics);
    material.insert(material.end(), closePack.begin(), closePack.end());

    // Splitting at each head gives back the two packs at their written sizes.
    const auto packs = splitMaterialPacks(asView(material));
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0].size(), 10218u);
    EXPECT_EQ(packs[1].size(), 11139u);

    const auto buttons = loadButtonMaterials(asView(material));
    ASSERT_EQ(buttons.size(), 2u);
    const struct {
        const Pictures& pics;
        int32_t code;
    } expect[] = {{minPics, -3}, {closePics, -1}};
    for (size_t i = 0; i < 2; ++i) {
        const ButtonMaterial& b = buttons[i];
        SCOPED_TRACE(i);
        ASSERT_TRUE(b.valid);
        EXPECT_EQ(b.version, 5);
        // numbers ends with the pack's code.
        EXPECT_EQ(b.numbers, (std::vector<int32_t>{0, 0, expect[i].code}));
        const std::string* files[] = {&expect[i].pics.normal, &expect[i].pics.hover,
                                      &expect[i].pics.pressed};
        for (int s = 0; s < 3; ++s) {
            ASSERT_TRUE(b.slots[s]);
            EXPECT_EQ(b.slots[s]->kind, kItemPicture);
            ASSERT_TRUE(b.slots[s]->info);
            EXPECT_EQ(b.slots[s]->picture, *files[s]);
            EXPECT_EQ(b.slots[s]->key, contentKey(*files[s]));
        }
        ASSERT_TRUE(b.slots[3]);
        EXPECT_EQ(b.slots[3]->kind, kItemSharedPicture);
        EXPECT_EQ(b.slots[3]->key, b.slots[0]->key); // the disabled look is the normal picture
        EXPECT_EQ(b.slots[3]->picture, "");
        for (int s = 4; s < 8; ++s)
            EXPECT_FALSE(b.slots[s]) << s;
    }
}

// Bytes before the first head are dropped, and 11 head bytes do not count as a head. Each pack
// runs from its head to the next head or to the end.
TEST(MaterialPackSplit, CutsAtEveryHeadAndDropsWhatComesFirst) {
    const std::string head(kMaterialPackHead);
    const struct {
        std::string material;
        std::vector<std::string> packs;
    } cases[] = {
        {"", {}},
        {"no head here", {}},
        {head.substr(0, 11), {}},
        {head, {head}},
        {"junk" + head + "A" + head + "BB", {head + "A", head + "BB"}},
        {head + head, {head, head}},
    };
    for (const auto& c : cases) {
        const auto packs = splitMaterialPacks(c.material);
        ASSERT_EQ(packs.size(), c.packs.size()) << c.material;
        for (size_t i = 0; i < packs.size(); ++i)
            EXPECT_EQ(packs[i], c.packs[i]);
    }
}

// Per the cases, count is how many members it takes for their length words and lengths to reach
// the total. For example, with total 20 and length 10 the sums are 14, then 18, then 22, which
// gives 3. A length below 1 or past the end takes 4 bytes and reads empty.
TEST(MaterialList, ShortReads) {
    const struct {
        const char* what;
        std::string bytes;
        size_t count;
        std::vector<std::string_view> members;
    } cases[] = {
        {"nothing", "", 0, {}},
        {"total 0", bytesOf({0}, "xx"), 0, {}},
        {"negative total", bytesOf({-8, 1}), 0, {}},
        {"members", bytesOf({13, 2}, "ab" + bytesOf({3}, "cde")), 2, {"ab", "cde"}},
        {"length below 1 is empty", bytesOf({8, -5, 0}), 2, {"", ""}},
        {"lengths past the end read 0", bytesOf({12}), 3, {"", "", ""}},
        {"member cut at the end", bytesOf({20, 10}, "abc"), 3, {"abc", "", ""}},
        {"partial length word", bytesOf({13, 1}, "a") + "\x01\x02", 3, {"a", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MaterialList list = readMaterialList(c.bytes, 8);
        EXPECT_EQ(list.count, c.count);
        EXPECT_EQ(list.members, c.members);
    }
}

// Each missing member takes 4 bytes, so the count is ceil(0x7FFFFFFF / 4) = 0x20000000, while only
// 4 members are kept.
TEST(MaterialList, KeepsOnlyTheMembersAskedForButCountsAll) {
    const MaterialList list = readMaterialList(bytesOf({0x7FFFFFFF}), 4);
    EXPECT_EQ(list.count, 0x20000000u);
    EXPECT_EQ(list.members.size(), 4u);
}

// A pack is built from the head, version 5 and the member list's length, followed by the list.
// Only exactly three members make it valid, with rightMargin taken from the first number word and
// code from the last. The slots list {8, 0, 0} holds two empty members, so every slot stays empty.
TEST(MaterialPackReader, MemberListWithoutThreeMembersGivesNothing) {
    const std::string head(kMaterialPackHead);
    auto pack = [&](const std::string& memberList) {
        return head + bytesOf({5, int32_t(memberList.size())}) + memberList;
    };
    const std::string slots = bytesOf({8, 0, 0});
    const std::string numbers = bytesOf({7, 8, -1});
    auto list = [](std::initializer_list<std::string> members) {
        std::string body;
        for (const auto& m : members)
            body += bytesOf({int32_t(m.size())}, m);
        return bytesOf({int32_t(body.size())}, body);
    };
    const struct {
        const char* what;
        std::string pack;
        bool valid;
    } cases[] = {
        {"three", pack(list({slots, "", numbers})), true},
        {"two", pack(list({slots, numbers})), false},
        {"four", pack(list({slots, "", numbers, ""})), false},
        {"head only", head, false},
        {"cut short", pack(list({slots, "", numbers})).substr(0, 30), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ButtonMaterial b = loadMaterialPack(c.pack);
        EXPECT_EQ(b.valid, c.valid);
        EXPECT_EQ(b.code(), c.valid ? -1 : 0);
        EXPECT_EQ(b.rightMargin(), c.valid ? 7 : 0);
        for (const auto& s : b.slots)
            EXPECT_FALSE(s);
    }
}

// The info block is the 14-byte tag followed by 20 words, 14 + 80 = 94 bytes.
TEST(MaterialItem, InfoBlockOnlyWhenTheLast94BytesBeginWithTheTag) {
    ByteWriter block;
    block.bytes(kItemInfoTag);
    ASSERT_EQ(block.size(), 14u);
    EXPECT_EQ(kItemInfoTag, "素材信息文件头");
    for (int32_t v = -1; v < 19; ++v)
        block.i32(v); // kind -1, rectangle 0..3, params 4..18
    ASSERT_EQ(block.size(), kItemInfoSize);
    const std::string info(asView(block.out()));

    // With kind -1, the 4 bytes before the block are read as the shared picture's key.
    const MaterialItem shared = readMaterialItem(bytesOf({0x01020304}) + info);
    ASSERT_TRUE(shared.info);
    EXPECT_EQ(shared.kind, kItemSharedPicture);
    EXPECT_EQ(shared.key, 0x01020304u);
    EXPECT_EQ(shared.info->x, 0);
    EXPECT_EQ(shared.info->height, 3);
    EXPECT_EQ(shared.info->params[0], 4);
    EXPECT_EQ(shared.info->params[14], 18);

    // Kind -1 with data too short for its key: the key reads 0.
    EXPECT_EQ(readMaterialItem("ab" + info).key, 0u);

    // No tag where the block would begin: the whole item is a picture file.
    for (const std::string& whole :
         {std::string("short picture"), "x" + info.substr(1), info + "x", std::string(200, 'q')}) {
        const MaterialItem it = readMaterialItem(whole);
        EXPECT_FALSE(it.info);
        EXPECT_EQ(it.kind, kItemPicture);
        EXPECT_EQ(it.picture, whole);
        EXPECT_EQ(it.key, contentKey(whole));
    }
}

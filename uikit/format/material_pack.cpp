/*
 * Reads and writes skin material packs in one byte layout. Reading goes from splitMaterialPacks to
 * loadMaterialPack, which reads the pack's member list and then its slot list with
 * readMaterialList, and hands each non-empty slot to readMaterialItem. Reading never fails: short
 * data reads as zeros or empty members, and only `valid` tells a usable pack. Writing builds the
 * lists from the inside out with listOf (items, names, numbers), then puts the head, version and
 * L1 before them. A shared picture is found again by contentKey, so the writer and the reader must
 * hash the same bytes.
 */
#include "uikit/format/material_pack.h"

#include <utility>

#include "runtime/format/bytes.h"

namespace qv {

namespace {

constexpr int32_t kPackVersion = 5;
// 12 head bytes, then the version at 12 and L1 at 16, which loadMaterialPack reads from those
// offsets.
constexpr size_t kPackListStart = 20; // after the head, the version and L1

// An int32 at `at`, 0 when it does not fit.
int32_t int32At(std::string_view bytes, size_t at) {
    ByteReader r(bytes);
    int32_t v = 0;
    if (r.seek(at)) r.i32(v);
    return v;
}

// Counts every member but keeps views only up to `keep`, so a caller can check the real count
// while storing only what it uses.
void addMember(MaterialList& list, std::string_view member, size_t keep) {
    if (list.members.size() < keep) list.members.push_back(member);
    ++list.count;
}

// A list: T, then each member as its length and bytes.
std::vector<uint8_t> listOf(const std::vector<std::vector<uint8_t>>& members) {
    // The body is written first because T, which goes before it, is the body's size.
    ByteWriter body;
    for (const auto& m : members)
        body.counted(m);
    ByteWriter w;
    w.u32(static_cast<uint32_t>(body.size()));
    w.bytes(body.out());
    return std::move(w.out());
}

std::vector<uint8_t> itemOf(const PackSlot& slot) {
    ByteWriter w;
    // A shared slot's data is just the 4-byte key, which readMaterialItem takes back as the data's
    // first int32.
    int32_t kind = kItemPicture;
    if (slot.what == PackSlot::What::Picture) {
        w.bytes(slot.picture);
    } else {
        kind = kItemSharedPicture;
        w.u32(slot.key);
    }
    w.bytes(kItemInfoTag);
    w.i32(kind);
    // 94 - 14 tag bytes - 4 kind bytes = 76 bytes = 19 int32s: the four of the source rectangle
    // and the 15 parameters that readMaterialItem reads.
    w.zeros(kItemInfoSize - kItemInfoTag.size() - 4); // source rectangle and parameters
    return std::move(w.out());
}

std::vector<uint8_t> textOf(std::string_view s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

} // namespace

// The wrapped product keeps the key within 32 bits; for example "AB" gives 0*31+65 = 65, then
// 65*31+66 = 2081, and an empty string gives 0.
uint32_t contentKey(std::string_view bytes) {
    uint32_t key = 0;
    for (unsigned char b : bytes)
        key = key * 31u + b;
    return key;
}

std::vector<std::string_view> splitMaterialPacks(std::string_view material) {
    std::vector<std::string_view> packs;
    size_t at = material.find(kMaterialPackHead);
    while (at != std::string_view::npos) {
        // The search starts past this head so that it does not find the same head again; a pack
        // runs up to the next occurrence of the head, wherever it lies, or to the end.
        const size_t next = material.find(kMaterialPackHead, at + kMaterialPackHead.size());
        const size_t end = next == std::string_view::npos ? material.size() : next;
        packs.push_back(material.substr(at, end - at));
        at = next;
    }
    return packs;
}

MaterialList readMaterialList(std::string_view bytes, size_t keep) {
    MaterialList list;
    ByteReader r(bytes);
    int32_t first = 0;
    // A negative or zero total, or a missing one (read as 0), skips the loop and gives an empty
    // list.
    r.i32(first);
    // 64 bits, so that subtracting a member's length never wraps.
    int64_t total = first;
    while (total >= 1) {
        if (r.left() < 4) {
            // Every further length reads as 0: an empty member per 4 bytes of the total.
            const size_t rest = static_cast<size_t>((total + 3) / 4);
            for (size_t i = 0; i < rest && list.members.size() < keep; ++i)
                list.members.push_back({});
            list.count += rest;
            break;
        }
        int32_t n = 0;
        r.i32(n);
        total -= 4;
        std::string_view member;
        if (n >= 1) {
            r.bytesUpTo(static_cast<size_t>(n), member);
            // The total drops by the claimed length even when bytesUpTo cut the member short, so
            // the next pass finds fewer than 4 bytes left.
            total -= n;
        }
        addMember(list, member, keep);
    }
    return list;
}

MaterialItem readMaterialItem(std::string_view item) {
    MaterialItem it;
    it.data = item;
    // The info block is recognised only when the tag starts exactly 94 bytes before the end;
    // otherwise the whole item stays picture data of kind 0.
    if (item.size() >= kItemInfoSize &&
        item.substr(item.size() - kItemInfoSize, kItemInfoTag.size()) == kItemInfoTag) {
        const std::string_view block = item.substr(item.size() - kItemInfoSize);
        ByteReader r(block);
        r.skip(kItemInfoTag.size());
        ItemInfoBlock info;
        r.i32(info.kind);
        r.i32(info.x);
        r.i32(info.y);
        r.i32(info.width);
        r.i32(info.height);
        for (int32_t& p : info.params)
            r.i32(p);
        it.info = info;
        it.kind = info.kind;
        it.data = item.substr(0, item.size() - kItemInfoSize);
    }
    if (it.kind == kItemPicture) {
        it.picture = it.data;
        it.key = contentKey(it.picture);
    } else if (it.kind == kItemSharedPicture) {
        // Other kinds keep key 0 and an empty picture.
        it.key = static_cast<uint32_t>(int32At(it.data, 0));
    }
    return it;
}

ButtonMaterial loadMaterialPack(std::string_view pack) {
    ButtonMaterial b;
    b.version = int32At(pack, 12);
    const int32_t l1 = int32At(pack, 16);
    std::string_view memberList;
    // substr cuts L1 to the bytes the pack actually has; an L1 below 1 leaves the member list
    // empty, its count 0, and the pack invalid.
    if (l1 >= 1 && pack.size() > kPackListStart)
        memberList = pack.substr(kPackListStart, static_cast<size_t>(l1));
    const MaterialList members = readMaterialList(memberList, 3);
    // With exactly three counted and keep 3, members[0] to [2] exist; the names member, [1], is
    // not read.
    if (members.count != 3) return b;
    b.valid = true;

    // Keeping at most kMaterialSlots views keeps i within b.slots.
    const MaterialList slots = readMaterialList(members.members[0], kMaterialSlots);
    for (size_t i = 0; i < slots.members.size(); ++i)
        if (!slots.members[i].empty()) b.slots[i] = readMaterialItem(slots.members[i]);

    ByteReader numbers(members.members[2]);
    // Stops at the first int32 that does not fit.
    for (int32_t v = 0; numbers.i32(v);)
        b.numbers.push_back(v);
    return b;
}

std::vector<ButtonMaterial> loadButtonMaterials(std::string_view material) {
    std::vector<ButtonMaterial> buttons;
    for (std::string_view pack : splitMaterialPacks(material))
        buttons.push_back(loadMaterialPack(pack));
    return buttons;
}

std::vector<uint8_t> writeSkinMaterialPack(const std::array<PackSlot, kMaterialSlots>& slots,
                                           std::string_view elementName, int32_t rightMargin,
                                           int32_t topOffset, int32_t code) {
    std::vector<std::vector<uint8_t>> items;
    for (const PackSlot& s : slots)
        items.push_back(s.what == PackSlot::What::Empty ? std::vector<uint8_t>{} : itemOf(s));

    ByteWriter numbers;
    numbers.i32(rightMargin);
    numbers.i32(topOffset);
    numbers.i32(code);

    // The order here sets the member indexes that loadMaterialPack reads: slots 0, names 1,
    // numbers 2.
    const std::vector<uint8_t> memberList = listOf(
        {listOf(items), listOf({textOf("控制按钮"), textOf(elementName), textOf("vopa"), {}, {}}),
         numbers.out()});

    ByteWriter w;
    w.bytes(kMaterialPackHead);
    w.i32(kPackVersion);
    // L1 covers the member list, including its own 4-byte total T.
    w.u32(static_cast<uint32_t>(memberList.size()));
    w.bytes(memberList);
    return std::move(w.out());
}

std::vector<uint8_t> writeCaptionButtonPack(std::string_view normal, std::string_view hover,
                                            std::string_view pressed, std::string_view elementName,
                                            int32_t code) {
    // Slot 3's key equals the key readMaterialItem computes for slot 0's picture, so a reader can
    // reuse that loaded picture; slots 4 to 7 start as value-initialised PackSlots, which are
    // Empty.
    return writeSkinMaterialPack({PackSlot::pictureFile(normal), PackSlot::pictureFile(hover),
                                  PackSlot::pictureFile(pressed),
                                  PackSlot::shared(contentKey(normal))},
                                 elementName, 0, 0, code);
}

} // namespace qv

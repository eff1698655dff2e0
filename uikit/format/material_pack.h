// Skin material packs: the stored pictures and numbers of the kit's caption
// buttons, one pack per button, packs back to back.
//
// A pack: the 12-byte head, a version (int32), L1 (int32, the bytes after it)
// and a member list of three members: the item slots (a list), the names (a
// list of texts) and the numbers (int32s). A list is an int32 total T of the
// bytes after it, then members, each an int32 length and that many bytes.
//
// Pictures are not decoded here: an item hands out its picture file's bytes
// and the ContentKey by which the loaded pictures are shared.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qv {

// FF D8 FF E0 00 10 "QV_UI-"
inline constexpr std::string_view kMaterialPackHead{"\xFF\xD8\xFF\xE0\x00\x10QV_UI-", 12};
// The tag that begins an item's info block: "素材信息文件头" in GBK, spelt
// out so that the stored format never depends on the compiler's charset.
inline constexpr std::string_view kItemInfoTag{
    "\xCB\xD8\xB2\xC4\xD0\xC5\xCF\xA2\xCE\xC4\xBC\xFE\xCD\xB7", 14};
constexpr size_t kItemInfoSize = 94;
constexpr size_t kMaterialSlots = 8;
constexpr int32_t kItemPicture = 0;        // the item data is a picture file
constexpr int32_t kItemSharedPicture = -1; // the item data is the key of a loaded picture

// The key by which loaded pictures are shared: key = key * 31 + byte, in 32 bits.
uint32_t contentKey(std::string_view bytes);

// The packs of a material, each a view that begins with the head. Bytes
// before the first head are ignored; no head, no packs.
std::vector<std::string_view> splitMaterialPacks(std::string_view material);

struct MaterialList {
    std::vector<std::string_view> members; // the first ones, up to the number asked for
    size_t count = 0;                      // how many members the list has in all
};
// Reads a list. An int32 read past the end reads as 0 (so the rest of the
// total counts as empty members, one per 4 bytes); a member longer than what
// is left is cut at the end; a length below 1 is an empty member. Keeps at
// most `keep` member views but counts them all.
MaterialList readMaterialList(std::string_view bytes, size_t keep);

struct ItemInfoBlock {
    int32_t kind = 0;
    int32_t x = 0, y = 0, width = 0, height = 0; // source rectangle
    std::array<int32_t, 15> params{};            // drawing parameters
};

struct MaterialItem {
    int32_t kind = kItemPicture;
    std::string_view data; // the item without its info block
    std::optional<ItemInfoBlock> info;
    // The picture file's bytes (kind 0 or an item without info block).
    std::string_view picture;
    // Kind 0: the key of `picture`; kind -1: the key of the loaded picture it
    // shows (the data's first int32, 0 when the data is shorter).
    uint32_t key = 0;
};
// One non-empty item slot.
MaterialItem readMaterialItem(std::string_view item);

// One button's material.
struct ButtonMaterial {
    bool valid = false; // the member list held exactly three members
    int32_t version = 0;
    std::array<std::optional<MaterialItem>, kMaterialSlots> slots; // empty slots have nothing
    std::vector<int32_t> numbers; // right margin, top offset, code, ...

    int32_t number(size_t i) const { return i < numbers.size() ? numbers[i] : 0; }
    int32_t rightMargin() const { return number(0); }
    int32_t topOffset() const { return number(1); }
    int32_t code() const { return number(2); }
};
// Reads one pack (it begins with the head). A pack whose member list does not
// hold exactly three members gives no items and no numbers. Slots beyond the
// eighth are ignored; trailing bytes of the numbers that make no int32 too.
ButtonMaterial loadMaterialPack(std::string_view pack);

// Every pack of a material, in order.
std::vector<ButtonMaterial> loadButtonMaterials(std::string_view material);

// One item slot to write.
struct PackSlot {
    enum class What { Empty, Picture, SharedPicture } what = What::Empty;
    std::string_view picture; // Picture: the picture file
    uint32_t key = 0;         // SharedPicture: the key of a picture in another slot

    static PackSlot pictureFile(std::string_view file) { return {What::Picture, file, 0}; }
    static PackSlot shared(uint32_t key) { return {What::SharedPicture, {}, key}; }
};
// Writes one pack of version 5. Every item gets an info block of its kind
// with a zero source rectangle and zero parameters. The names member holds
// the five texts "控制按钮", elementName, "vopa", "" and "".
std::vector<uint8_t> writeSkinMaterialPack(const std::array<PackSlot, kMaterialSlots>& slots,
                                           std::string_view elementName, int32_t rightMargin,
                                           int32_t topOffset, int32_t code);

// A caption button pack as this program stores them: slots 0-2 the normal,
// hover and pressed pictures, slot 3 (disabled) the normal picture again by
// its key, slots 4-7 empty, margins 0.
std::vector<uint8_t> writeCaptionButtonPack(std::string_view normal, std::string_view hover,
                                            std::string_view pressed, std::string_view elementName,
                                            int32_t code);

} // namespace qv

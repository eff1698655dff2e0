/*
 * readUnitCursor sorts a unit's cursor field into three kinds: none, a system cursor id held as a
 * 4-byte number (32512 up to 32651 in these cases), or a cursor file whose hot spot and image it
 * exposes. A zero, a number such as 7 or 32652, fewer than 4 bytes, an icon-type file or a file
 * whose image is cut short all give None.
 */
#include <gtest/gtest.h>
#include <string>
#include "runtime/format/bytes.h"
#include "runtime/format/unit_cursor.h"

namespace {
std::string number(uint32_t v) {
    qv::ByteWriter w;
    w.u32(v);
    return std::string(qv::asView(w.out()));
}
// A .CUR file of one entry with the given hot spot and image bytes.
std::string curFile(uint16_t type, uint16_t hotX, uint16_t hotY, const std::string& image,
                    uint32_t imageBytes) {
    // One directory entry follows the 6-byte header, holding the hot spot where an icon entry
    // keeps planes and bit count; the image starts at 22 = 6 + 16, and imageBytes may exceed the
    // image given, to build a truncated file.
    qv::ByteWriter w;
    w.u16(0);
    w.u16(type);
    w.u16(1);
    w.zeros(4); // width, height, colours, reserved
    w.u16(hotX);
    w.u16(hotY);
    w.u32(imageBytes);
    w.u32(22);
    w.bytes(image);
    return std::string(qv::asView(w.out()));
}
} // namespace

TEST(UnitCursor, TheFieldsForms) {
    using K = qv::UnitCursor::Kind;
    struct Case {
        const char* what;
        std::string field;
        K kind;
        uint32_t systemId;
    } const cases[] = {
        {"no cursor of its own", number(0), K::None, 0},
        {"the arrow", number(32512), K::System, 32512},
        {"the hand", number(32649), K::System, 32649},
        {"the last system cursor", number(32651), K::System, 32651},
        {"a number that names no cursor", number(32652), K::None, 0},
        {"a small number", number(7), K::None, 0},
        {"empty", "", K::None, 0},
        {"three bytes", std::string(3, '\0'), K::None, 0},
        {"an icon file is no cursor", curFile(1, 0, 0, "image", 5), K::None, 0},
        {"a cursor file cut short", curFile(2, 0, 0, "imag", 5), K::None, 0},
        {"a cursor file", curFile(2, 3, 9, "image", 5), K::File, 0},
    };
    for (const Case& c : cases) {
        const qv::UnitCursor u = qv::readUnitCursor(c.field);
        EXPECT_EQ(u.kind, c.kind) << c.what;
        EXPECT_EQ(u.systemId, c.systemId) << c.what;
    }
    const std::string cursorFile = curFile(2, 3, 9, "image", 5); // the cursor's image views it
    const qv::UnitCursor file = qv::readUnitCursor(cursorFile);
    EXPECT_EQ(file.hotX, 3);
    EXPECT_EQ(file.hotY, 9);
    EXPECT_EQ(file.image, "image");
}

/*
 * Turns a unit's stored cursor field into a UnitCursor. A 4-byte field is kept only when its
 * number lies in the system cursor range. A longer field is parsed as a cursor file whose first
 * entry gives the hot spot and the image. Every failed read gives None.
 */
#include "runtime/format/unit_cursor.h"
#include "runtime/format/bytes.h"

namespace qv {

UnitCursor readUnitCursor(std::string_view field) {
    UnitCursor c;
    ByteReader r(field);
    if (field.size() == 4) {
        uint32_t id = 0;
        r.u32(id);
        if (id >= FirstSystemCursor && id <= LastSystemCursor) {
            c.kind = UnitCursor::System;
            c.systemId = id;
        }
        return c;
    }
    // A .CUR file: reserved 0, type 2, at least one entry; the first entry's
    // hot spot and image.
    uint16_t reserved = 1, type = 0, count = 0, hotX = 0, hotY = 0;
    uint32_t bytes = 0, offset = 0;
    std::string_view image;
    if (!r.u16(reserved) || !r.u16(type) || !r.u16(count) || reserved != 0 || type != 2 ||
        count == 0)
        return c;
    if (!r.skip(4) || !r.u16(hotX) || !r.u16(hotY) || !r.u32(bytes) || !r.u32(offset)) return c;
    // The image is a view into the field, so the field's bytes must outlive the returned cursor.
    if (!r.seek(offset) || !r.bytes(bytes, image) || image.empty()) return c;
    c.kind = UnitCursor::File;
    c.hotX = hotX;
    c.hotY = hotY;
    c.image = image;
    return c;
}

} // namespace qv

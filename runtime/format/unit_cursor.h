// A unit's own mouse cursor, as its record's cursor field stores it.
// Platform-neutral.
//
// The field is counted bytes:
//  - 4 bytes: a number; 0 is no cursor of its own, a number from 32512 to
//    32651 is that system cursor (the system's cursor resource numbers, 32512
//    the arrow, 32649 the hand), any other number is no cursor;
//  - more bytes: a .CUR file, whose first image (with its hot spot) is the cursor;
//  - anything else: no cursor.
#pragma once
#include <cstdint>
#include <string_view>

namespace qv {

struct UnitCursor {
    enum Kind { None, System, File } kind = None;
    uint32_t systemId = 0;       // System
    uint16_t hotX = 0, hotY = 0; // File: the hot spot
    std::string_view image;      // File: the image bytes, inside the field
};

constexpr uint32_t FirstSystemCursor = 32512, LastSystemCursor = 32651;

UnitCursor readUnitCursor(std::string_view field);

} // namespace qv

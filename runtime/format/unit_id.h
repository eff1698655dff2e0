// Identifiers of windows and units, and the type codes of unit types.
#pragma once
#include <cstdint>

namespace qv {

constexpr uint32_t idKind(uint32_t id) {
    return id >> 28;
}
constexpr uint32_t idClass(uint32_t id) {
    return (id >> 24) & 0xF;
}
constexpr uint32_t idSerial(uint32_t id) {
    return id & 0xFFFFFF;
}
// Only ids with a serial and a class are ever looked up.
constexpr bool idLookable(uint32_t id) {
    return idSerial(id) != 0 && idClass(id) != 0;
}
constexpr bool isMenuUnitId(uint32_t id) {
    return idKind(id) == 2 && idClass(id) == 6;
}

namespace kind {
constexpr uint32_t OwnUnit = 0;
constexpr uint32_t Control = 1;
constexpr uint32_t MenuItem = 2;
constexpr uint32_t Window = 5;
} // namespace kind

constexpr uint32_t typeCode(uint32_t component, uint32_t type) {
    return component * 65536u + type;
}
namespace type {
constexpr uint32_t Window = 0x10001;
constexpr uint32_t Menu = 0x10003;
constexpr uint32_t WindowEx = 0x20001;
constexpr uint32_t BrowseboxEx = 0x2001A;
constexpr uint32_t TrayIcon = 0x30001;
constexpr uint32_t Text = 0x80000004; // a value type, never a unit type
} // namespace type

// Value types have the top bit set and the next bit clear.
constexpr bool isValueType(uint32_t code) {
    return (code & 0xC0000000u) == 0x80000000u;
}

} // namespace qv

// The framework's key table: what a menu unit's stored shortcut key number
// means, the name shown after the item's caption, and the window's
// accelerator entries. Platform-neutral.
//
// A shortcut number holds a virtual-key code in its low 16 bits and the
// modifiers in bits 16 (Shift), 17 (Ctrl) and 18 (Alt); 0 is no shortcut.
// Keys the table has no name for make no shortcut.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "runtime/core/menu_model.h"

namespace qv {

namespace shortcut_bits {
constexpr uint32_t KeyMask = 0xFFFF;
constexpr uint32_t Shift = 1u << 16;
constexpr uint32_t Ctrl = 1u << 17;
constexpr uint32_t Alt = 1u << 18;
} // namespace shortcut_bits

struct Shortcut {
    uint16_t virtualKey = 0;
    bool shift = false, ctrl = false, alt = false;
    std::string name; // "Ctrl+Shift+F5"
};

std::optional<Shortcut> decodeShortcut(uint32_t number);

// One entry of an accelerator table, in the system's ACCEL layout terms.
struct AcceleratorEntry {
    uint8_t flags; // virtual key (1), Shift (4), Ctrl (8), Alt (0x10)
    uint16_t key;
    uint16_t commandId;
};

// The entries for the rows of a menu (the bar and its drop-downs, at every
// depth) whose unit has a shortcut, with their command ids.
std::vector<AcceleratorEntry> acceleratorEntries(const std::vector<MenuNode>& menu);

} // namespace qv

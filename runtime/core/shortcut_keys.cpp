/*
 * Turns a stored shortcut number into a key code, modifier flags and a shown name, and turns a
 * menu tree's shortcuts into accelerator entries. keyName names a virtual key either by rule or
 * from the table. decodeShortcut rejects a number with other bits set or with an unnamed key.
 * acceleratorEntries decodes each row's number and walks the children depth first.
 */
#include "runtime/core/shortcut_keys.h"

namespace qv {
namespace {

struct NamedKey {
    uint16_t key;
    const char* name;
};
// Virtual-key codes with their names; letters, digits and F1 to F24 follow a rule.
constexpr NamedKey kNamedKeys[] = {
    {0x08, "Backspace"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
    {0x21, "PgUp"},      {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
    {0x26, "Up"},        {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"},
};

std::optional<std::string> keyName(uint16_t key) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return std::string(1, static_cast<char>(key));
    // 0x70 to 0x87 are F1 to F24: 0x74 gives "F5".
    if (key >= 0x70 && key <= 0x87) return "F" + std::to_string(key - 0x70 + 1);
    for (const NamedKey& k : kNamedKeys)
        if (k.key == key) return std::string(k.name);
    return std::nullopt;
}

} // namespace

std::optional<Shortcut> decodeShortcut(uint32_t number) {
    using namespace shortcut_bits;
    // Any bit from 19 up makes no shortcut; 0 also ends with nothing, because key 0 has no name.
    if (number & ~(KeyMask | Shift | Ctrl | Alt)) return std::nullopt;
    Shortcut s;
    s.virtualKey = static_cast<uint16_t>(number & KeyMask);
    auto name = keyName(s.virtualKey);
    if (!name) return std::nullopt;
    s.shift = number & Shift;
    s.ctrl = number & Ctrl;
    s.alt = number & Alt;
    // Modifiers are named in the order Ctrl, Shift, Alt: 0x30074 gives "Ctrl+Shift+F5".
    s.name = std::string(s.ctrl ? "Ctrl+" : "") + (s.shift ? "Shift+" : "") +
             (s.alt ? "Alt+" : "") + *name;
    return s;
}

std::vector<AcceleratorEntry> acceleratorEntries(const std::vector<MenuNode>& menu) {
    constexpr uint8_t kVirtKey = 0x01, kShift = 0x04, kControl = 0x08, kAlt = 0x10;
    std::vector<AcceleratorEntry> out;
    for (const MenuNode& n : menu) {
        if (n.kind != MenuNode::Separator)
            if (const auto s = decodeShortcut(n.shortcut)) {
                const uint8_t flags = kVirtKey | (s->shift ? kShift : 0) |
                                      (s->ctrl ? kControl : 0) | (s->alt ? kAlt : 0);
                out.push_back({flags, s->virtualKey, static_cast<uint16_t>(n.commandId)});
            }
        // A row's own entry comes before the entries of the rows under it.
        const auto inner = acceleratorEntries(n.children);
        out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
}

} // namespace qv

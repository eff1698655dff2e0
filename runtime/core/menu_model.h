// The rows that menus built from a window's run of menu units show.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>
#include "runtime/format/template.h"

namespace qv {

struct MenuNode {
    enum Kind { Item, Separator, Popup } kind = Item;
    uint32_t commandId = 0; // 20000 + the unit's place in the run
    size_t unitPosition = 0;
    std::string_view caption;
    uint32_t shortcut = 0; // the unit's stored shortcut key number
    bool greyed = false;
    bool checked = false;
    std::vector<MenuNode> children; // for Popup
};

// The menu bar: a drop-down per shown level-0 unit.
std::vector<MenuNode> menuBarModel(const TemplateWindow& window);

// The rows of a stand-alone pop-up of the menu unit at `menuPosition`;
// nothing when that unit is not a menu unit of the run with items after it.
std::optional<std::vector<MenuNode>> popupModel(const TemplateWindow& window, size_t menuPosition);

} // namespace qv

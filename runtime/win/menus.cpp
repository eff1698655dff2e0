// The menus built from a window's run of menu units: the menu bar with its
// drop-downs, the stand-alone pop-up, and the accelerator table.
#include <string>
#include "runtime/core/shortcut_keys.h"
#include "runtime/win/framework_state.h"

namespace qv::detail {

MenuHandle buildMenu(const std::vector<MenuNode>& nodes, bool bar, std::vector<HMENU>* dropDowns) {
    MenuHandle menu(bar ? CreateMenu() : CreatePopupMenu());
    if (!menu) return {};
    for (const MenuNode& n : nodes) {
        std::string caption(n.caption);
        if (const auto key = decodeShortcut(n.shortcut)) caption += "\t" + key->name;
        const UINT grey = n.greyed ? MF_GRAYED : 0;
        if (n.kind == MenuNode::Separator) {
            AppendMenuA(menu.get(), MF_SEPARATOR, 0, nullptr);
        } else if (n.kind == MenuNode::Popup) {
            MenuHandle sub = buildMenu(n.children, false, dropDowns);
            if (!sub) continue;
            if (dropDowns && n.unitPosition < dropDowns->size())
                (*dropDowns)[n.unitPosition] = sub.get();
            // The drop-down belongs to the menu that holds it from here on.
            if (AppendMenuA(menu.get(), MF_POPUP | MF_STRING | grey,
                            reinterpret_cast<UINT_PTR>(sub.get()), caption.c_str()))
                sub.release();
        } else {
            AppendMenuA(menu.get(), MF_STRING | grey | (n.checked ? MF_CHECKED : 0), n.commandId,
                        caption.c_str());
        }
    }
    return menu;
}

AcceleratorHandle acceleratorTable(const std::vector<MenuNode>& bar) {
    std::vector<ACCEL> table;
    for (const AcceleratorEntry& e : acceleratorEntries(bar))
        table.push_back(ACCEL{e.flags, e.key, e.commandId});
    if (table.empty()) return {};
    return AcceleratorHandle(CreateAcceleratorTableA(table.data(), static_cast<int>(table.size())));
}

} // namespace qv::detail

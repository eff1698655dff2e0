/*
 * Turns a window's run of menu units, stored flat in order with a nesting level, into trees of
 * menu rows. Walker pairs the window with its run. It takes a unit's subtree to be the units after
 * it with a deeper level. items recurses over those spans, and both public functions step from one
 * span to the next. A hidden unit is dropped together with every unit under it.
 */
#include "runtime/core/menu_model.h"
#include "runtime/core/events.h"

namespace qv {
namespace {

struct Walker {
    const TemplateWindow& w;
    MenuRun run;

    uint32_t level(size_t i) const { return w.units[i].level; }
    // One past the last unit that belongs under the unit at i.
    size_t endOfItems(size_t i) const {
        size_t j = i + 1;
        // With levels 0, 1, 2, 0 from the run's start, the first unit's span ends three units on;
        // the run's end also stops the span.
        while (j < run.first + run.count && level(j) > level(i))
            ++j;
        return j;
    }
    MenuNode node(size_t i, MenuNode::Kind kind) const {
        const UnitRecord& u = w.units[i];
        MenuNode n;
        n.kind = kind;
        n.unitPosition = i;
        // The id counts from the run's start, not the window's: the unit at first + 2 gets 20002.
        n.commandId = FirstMenuCommand + static_cast<uint32_t>(i - run.first);
        n.caption = u.caption;
        n.shortcut = u.shortcut;
        n.greyed = (u.menuFlags & menu_flags::Greyed) != 0;
        n.checked = kind == MenuNode::Item && (u.menuFlags & menu_flags::Checked) != 0;
        return n;
    }
    std::vector<MenuNode> items(size_t begin, size_t end) const {
        std::vector<MenuNode> out;
        for (size_t i = begin; i < end;) {
            const size_t j = endOfItems(i);
            const UnitRecord& u = w.units[i];
            if (!(u.menuFlags & menu_flags::Hidden)) {
                if (j > i + 1) {
                    MenuNode n = node(i, MenuNode::Popup);
                    n.children = items(i + 1, j);
                    out.push_back(std::move(n));
                } else {
                    // A unit with nothing under it is a separator when its caption is exactly "-",
                    // and an item otherwise.
                    out.push_back(node(i, u.caption == "-" ? MenuNode::Separator : MenuNode::Item));
                }
            }
            i = j;
        }
        return out;
    }
};

} // namespace

std::vector<MenuNode> menuBarModel(const TemplateWindow& window) {
    Walker walk{window, menuRun(window)};
    std::vector<MenuNode> bar;
    const size_t end = walk.run.first + walk.run.count;
    for (size_t i = walk.run.first; i < end;) {
        const size_t j = walk.endOfItems(i);
        // Deeper units met here are skipped with their spans; a level-0 unit with nothing under it
        // becomes an item.
        if (window.units[i].level == 0 && !(window.units[i].menuFlags & menu_flags::Hidden)) {
            MenuNode n = walk.node(i, j > i + 1 ? MenuNode::Popup : MenuNode::Item);
            n.children = walk.items(i + 1, j);
            bar.push_back(std::move(n));
        }
        i = j;
    }
    return bar;
}

std::optional<std::vector<MenuNode>> popupModel(const TemplateWindow& window, size_t menuPosition) {
    Walker walk{window, menuRun(window)};
    const size_t end = walk.run.first + walk.run.count;
    // The next unit must lie inside the run and one level deeper, so the run's last unit has no
    // pop-up.
    if (menuPosition < walk.run.first || menuPosition + 1 >= end) return std::nullopt;
    if (walk.level(menuPosition + 1) <= walk.level(menuPosition)) return std::nullopt;
    return walk.items(menuPosition + 1, walk.endOfItems(menuPosition));
}

} // namespace qv

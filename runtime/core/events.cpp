/*
 * Binds the template windows' units to handler functions once, then finds and calls them when
 * events arrive. The constructor resolves every unit's handler refs against the handler array into
 * resolved_, laid out by window and unit index in step with windows_. lookup finds the window and
 * unit, moves to the unit that holds the bindings and picks the handler by event. raise calls it
 * with the source window and unit set for the call. hold and resume nest a counter under which
 * find and raise return nothing.
 */
#include "runtime/core/events.h"
#include "runtime/format/unit_id.h"

namespace qv {

Events::Events(const std::vector<TemplateWindow>& windows, const HandlerEntry* handlers,
               size_t handlerCount, EventHost& host)
    : windows_(windows), host_(host) {
    // A ref of -1 means no handler; a ref missing from the array is noted in unknown_ and resolves
    // to null, so the slot still exists.
    auto resolve = [&](int32_t ref) -> HandlerFn {
        if (ref == -1) return nullptr;
        for (size_t i = 0; i < handlerCount; ++i)
            if (handlers[i].ref == ref) return handlers[i].fn;
        unknown_.push_back(ref);
        return nullptr;
    };
    resolved_.resize(windows.size());
    for (size_t w = 0; w < windows.size(); ++w) {
        for (const UnitRecord& u : windows[w].units) {
            std::vector<HandlerFn> fns;
            // A menu unit gets one slot from its own ref; any other unit gets one slot per
            // binding, in binding order, which lookup relies on when it indexes fns by binding
            // position.
            if (u.isMenu) {
                fns.push_back(resolve(u.handlerRef));
            } else {
                for (const Binding& b : u.bindings)
                    fns.push_back(resolve(b.handlerRef));
            }
            resolved_[w].push_back(std::move(fns));
        }
    }
}

HandlerFn Events::lookup(uint32_t windowId, uint32_t unitId, int32_t event,
                         uint32_t& srcUnit) const {
    const TemplateWindow* win = findWindow(windows_, windowId);
    if (!win) host_.fatal(fatal_text::NoWindow);
    // Unit id 0 stands for the window's first unit, or -1 when the window has none.
    int pos = unitId == 0 ? (win->units.empty() ? -1 : 0) : findUnit(*win, unitId);
    if (pos < 0) host_.fatal(fatal_text::NoUnit);
    srcUnit = win->units[pos].id;
    // srcUnit keeps the unit that was asked for, while the handlers come from the unit bindingUnit
    // returns.
    pos = bindingUnit(*win, pos);
    const UnitRecord& unit = win->units[pos];
    if (host_.kindOf(unit.typeCode) == TypeKind::None) host_.fatal(fatal_text::BadUnit);
    // The window's offset in windows_ is its row in resolved_, since both follow the same vector.
    const auto& fns = resolved_[win - windows_.data()][pos];
    if (unit.typeCode == type::Menu) return unit.isMenu && !fns.empty() ? fns[0] : nullptr;
    if (unit.isMenu) return nullptr; // a menu record under another type has no bindings
    for (size_t i = 0; i < unit.bindings.size(); ++i)
        if (unit.bindings[i].event == event) return fns[i];
    return nullptr;
}

HandlerFn Events::find(uint32_t windowId, uint32_t unitId, int32_t event) const {
    if (hold_ > 0) return nullptr;
    uint32_t src;
    return lookup(windowId, unitId, event, src);
}

int Events::raise(EventRecord& record) {
    if (hold_ > 0) return 0;
    uint32_t srcUnit = 0;
    HandlerFn fn = lookup(record.windowId, record.unitId, record.event, srcUnit);
    if (!fn) return 0;
    // Saved and restored, so a handler that raises another event still sees its own source
    // afterwards.
    const uint32_t savedWindow = srcWindow_, savedUnit = srcUnit_;
    srcWindow_ = record.windowId;
    srcUnit_ = srcUnit;
    // At most 5 arguments are passed, whatever argCount claims: 7 becomes 5.
    const uint32_t count = record.argCount > 5 ? 5 : record.argCount;
    intptr_t result = fn(record.args, count);
    srcWindow_ = savedWindow;
    srcUnit_ = savedUnit;
    record.result = result;
    record.hasResult = 1;
    return 1;
}

void Events::hold() {
    host_.dispatchWaiting();
    ++hold_;
}

void Events::resume() {
    host_.dispatchWaiting();
    if (hold_ > 0) --hold_;
}

MenuCommand menuCommandFor(const TemplateWindow& window, uint32_t commandId) {
    // For example, FirstMenuCommand + 2 with a menu run of count 5 gives Raise with run.first + 2;
    // with count 2 it is ignored.
    if (commandId >= FirstReservedCommand) return {MenuCommand::Ignore, 0};
    if (commandId < FirstMenuCommand) return {MenuCommand::PassOn, 0};
    const MenuRun run = menuRun(window);
    const size_t index = commandId - FirstMenuCommand;
    if (index < run.count) return {MenuCommand::Raise, run.first + index};
    return {MenuCommand::Ignore, 0};
}

} // namespace qv

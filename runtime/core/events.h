// Finding and raising the handlers bound in the template, holding events,
// and menu commands. Platform-neutral: what it needs of Windows comes
// through EventHost.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>
#include "runtime/format/template.h"
#include "runtime/notify.h"

namespace qv {

enum class TypeKind { None, Menu, WindowOrControl };

class EventHost {
  public:
    virtual ~EventHost() = default;
    // The kind of a unit type; None when there is no type description.
    virtual TypeKind kindOf(uint32_t typeCode) = 0;
    // Dispatch the messages waiting in the thread's queue, stopping before WM_QUIT.
    virtual void dispatchWaiting() = 0;
    // Reports a fatal error; does not return.
    [[noreturn]] virtual void fatal(std::string_view text) = 0;
};

struct HandlerEntry {
    int32_t ref;
    HandlerFn fn;
};

namespace fatal_text {
inline constexpr std::string_view NoWindow = "未找到引发事件的窗口";
inline constexpr std::string_view NoUnit = "未找到引发事件的窗口组件";
inline constexpr std::string_view BadUnit = "引发事件的窗口组件无效";
} // namespace fatal_text

class Events {
  public:
    // Resolves every stored handler reference once: -1 and references the
    // program does not know become no handler.
    Events(const std::vector<TemplateWindow>& windows, const HandlerEntry* handlers,
           size_t handlerCount, EventHost& host);

    HandlerFn find(uint32_t windowId, uint32_t unitId, int32_t event) const;
    // 1 when a handler ran (its result stored in the record), else 0.
    int raise(EventRecord& record);

    void hold();
    void resume();
    // Raises the hold count for good, without dispatching (the end of the program).
    void block() { ++hold_; }
    int holdCount() const { return hold_; }

    // The unit whose event is being handled, for commands that ask for it.
    uint32_t sourceWindow() const { return srcWindow_; }
    uint32_t sourceUnit() const { return srcUnit_; }

    // Stored references that the program maps to nothing (a template fault).
    const std::vector<int32_t>& unknownReferences() const { return unknown_; }

  private:
    HandlerFn lookup(uint32_t windowId, uint32_t unitId, int32_t event, uint32_t& srcUnit) const;

    const std::vector<TemplateWindow>& windows_;
    EventHost& host_;
    // Per window, per unit: one handler per binding, or the menu unit's one.
    std::vector<std::vector<std::vector<HandlerFn>>> resolved_;
    std::vector<int32_t> unknown_;
    int hold_ = 0;
    uint32_t srcWindow_ = 0, srcUnit_ = 0;
};

// What a WM_COMMAND id means for a window.
struct MenuCommand {
    enum Kind { Ignore, PassOn, Raise } kind;
    size_t unitPosition; // for Raise
};
constexpr uint32_t FirstMenuCommand = 20000;
// Ids from here up (57600) are never the template's: they do nothing.
constexpr uint32_t FirstReservedCommand = 0xE100;
MenuCommand menuCommandFor(const TemplateWindow& window, uint32_t commandId);

} // namespace qv

// How a component talks to the framework: the NotifySystem pointer it was
// given at start, and raising one of its units' events. Platform-neutral.
#pragma once
#include <cstdint>
#include "runtime/notify.h"

namespace qv {

// What raising an event came to.
struct EventOutcome {
    bool ran = false;    // a handler ran
    intptr_t result = 0; // its answer, when it ran

    // A handler ran and answered false (0): the caller keeps things as they are.
    bool refused() const { return ran && result == 0; }
};

// Raises `event` of a unit (unitId 0: the window's own unit) with up to five
// arguments, through the framework's NotifySystem.
template <class... Args>
EventOutcome raiseEvent(NotifyFn notify, uint32_t windowId, uint32_t unitId, int32_t event,
                        Args... args) {
    static_assert(sizeof...(Args) <= 5, "an event carries at most five arguments");
    EventOutcome outcome;
    if (!notify) return outcome;
    EventRecord r;
    r.windowId = windowId;
    r.unitId = unitId;
    r.event = event;
    r.argCount = sizeof...(Args);
    uint32_t i = 0;
    ((r.args[i++] = static_cast<intptr_t>(args)), ...);
    outcome.ran = notify(notify::RaiseEvent, reinterpret_cast<intptr_t>(&r), 0) != 0;
    if (outcome.ran && r.hasResult) outcome.result = r.result;
    return outcome;
}

// A component's link to the framework: set by the start notification, cleared
// by the end one. Every call through a cleared link answers 0 and does nothing.
class NotifyLink {
  public:
    // Feed it the component notification routine's code and first argument.
    void onComponentCode(int code, intptr_t first) {
        if (code == component_code::Start) fn_ = reinterpret_cast<NotifyFn>(first);
        if (code == component_code::End) fn_ = nullptr;
    }
    NotifyFn get() const { return fn_; }
    explicit operator bool() const { return fn_ != nullptr; }

    intptr_t call(int code, intptr_t first = 0, intptr_t second = 0) const {
        return fn_ ? fn_(code, first, second) : 0;
    }
    template <class... Args>
    EventOutcome raise(uint32_t windowId, uint32_t unitId, int32_t event, Args... args) const {
        return raiseEvent(fn_, windowId, unitId, event, args...);
    }
    void unitDestroyed(uint32_t windowId, uint32_t unitId) const {
        call(notify::UnitDestroyed, static_cast<intptr_t>(windowId), static_cast<intptr_t>(unitId));
    }

  private:
    NotifyFn fn_ = nullptr;
};

} // namespace qv

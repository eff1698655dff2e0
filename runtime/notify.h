// The framework's one service entry, as the components see it, and the
// record with which an event is raised. Platform-neutral.
#pragma once
#include <cstdint>

namespace qv {

// NotifySystem(code, first, second). On the 32-bit product intptr_t is the
// 32-bit value every stored layout speaks of.
using NotifyFn = intptr_t (*)(int code, intptr_t first, intptr_t second);

namespace notify {
constexpr int LoadedWindows = 1001;     // -> the collection of loaded windows
constexpr int TypeDescriptionOf = 1002; // (type code) -> const TypeDescription* or 0
constexpr int UnitDestroyed = 2000;     // (window id, unit id)
constexpr int UnitObjectOrNull = 2006;  // (window id, unit id) -> UnitObject* or 0
constexpr int UnitObjectOrFatal = 2007; // as 2006, finding nothing is fatal
constexpr int RaiseEvent = 2008;        // (EventRecord*) -> 1 when a handler ran
constexpr int HoldEvents = 2009;
constexpr int ResumeEvents = 2010;
constexpr int EndComponents = 2011; // every component hears the end now (a fatal box
                                    // of a component, which then exits at once)
} // namespace notify

// Component notification codes (the component's own routine).
namespace component_code {
constexpr int Start = 1; // (NotifyFn as intptr_t, 0)
constexpr int End = 6;   // (0, 0)
} // namespace component_code

struct EventRecord {
    uint32_t windowId = 0;
    uint32_t unitId = 0; // 0: the window's own unit
    int32_t event = 0;
    uint32_t argCount = 0; // 0 to 5
    intptr_t args[5] = {0, 0, 0, 0, 0};
    uint32_t hasResult = 0;
    intptr_t result = 0;
};

// A handler of the shell: the event's arguments in order; its return value
// becomes the record's result.
using HandlerFn = intptr_t (*)(const intptr_t* args, uint32_t count);

} // namespace qv

namespace qv {

// An argument of a framework command: a value of up to 64 bits and the type
// code that says what it holds.
//  - type 0: omitted; the command uses its default.
//  - type::Text (0x80000004): value is a pointer to a terminated GBK text.
//  - a unit type code: a UnitRef, the window's UnitId in the low 32 bits and
//    the unit's UnitId in the high 32 bits.
struct TaggedValue {
    uint64_t value = 0;
    uint32_t type = 0;
};

inline TaggedValue unitRef(uint32_t windowId, uint32_t unitId, uint32_t typeCode) {
    return TaggedValue{static_cast<uint64_t>(windowId) | (static_cast<uint64_t>(unitId) << 32),
                       typeCode};
}
inline uint32_t refWindow(const TaggedValue& v) {
    return static_cast<uint32_t>(v.value);
}
inline uint32_t refUnit(const TaggedValue& v) {
    return static_cast<uint32_t>(v.value >> 32);
}

// A framework command: fills *result (left empty by every command here).
using CommandFn = void (*)(TaggedValue* result, uint32_t argCount, const TaggedValue* args);

} // namespace qv

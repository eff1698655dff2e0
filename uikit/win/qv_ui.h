// The QV_UI kit as a component of the window framework: its unit types and
// its way back to the framework.
#pragma once
#include <cstdint>

#include "runtime/notify.h"
#include "runtime/win/component.h"

namespace qv {

extern const Component kQvUiComponent;

namespace ui {
// The framework's notify routine, handed over when the component starts
// (code 1); null before that and after the end (code 6).
NotifyFn notifySystem();
// Raises `event` on a unit with two values; does nothing without the framework.
void raiseEvent(uint32_t windowId, uint32_t unitId, int32_t event, intptr_t first, intptr_t second);
// Has the framework tell every component that the program ends (the tray
// icon leaves the notification area), for a fatal error after which the
// caller ends the process at once.
void endComponents();
// Tells the framework that a unit's window is gone.
void unitDestroyed(uint32_t windowId, uint32_t unitId);
} // namespace ui

} // namespace qv

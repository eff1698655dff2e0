// The event numbers of the window's own unit, and those that every unit
// shares. Platform-neutral.
#pragma once
#include <cstdint>

namespace qv {

namespace window_event {
constexpr int32_t Created = 0;    // once the window and its units exist, before it is shown
constexpr int32_t CloseQuery = 1; // WM_CLOSE after CloseRequested; WM_QUERYENDSESSION
constexpr int32_t Destroyed = 2;  // WM_DESTROY, the units still there
constexpr int32_t Moved = 3;      // WM_MOVE; once after Created
constexpr int32_t Resized = 4;    // WM_SIZE; once after Moved
constexpr int32_t Activated = 5;
constexpr int32_t Deactivated = 6;
constexpr int32_t Idle = 7;           // (milliseconds idle) -> true asks again
constexpr int32_t FirstActivated = 8; // before the first Activated
// 9 is never raised for a window.
constexpr int32_t Shown = 10;
constexpr int32_t Hidden = 11;
constexpr int32_t CloseRequested = 12; // WM_CLOSE, first
} // namespace window_event

// Events every unit shares; mouse events carry (x, y) in the unit's client area.
namespace unit_event {
constexpr int32_t LeftDown = -1;
constexpr int32_t LeftUp = -2;
constexpr int32_t LeftDoubleClick = -3;
constexpr int32_t RightDown = -4;
constexpr int32_t RightUp = -5;
constexpr int32_t MouseMoved = -6;
constexpr int32_t FocusReceived = -7;
constexpr int32_t FocusLost = -8;
constexpr int32_t KeyDown = -9; // (virtual key)
constexpr int32_t KeyUp = -10;  // (virtual key)
constexpr int32_t Character = -11;
constexpr int32_t Wheel = -12; // (wheel delta)
} // namespace unit_event

// A menu unit's one event.
namespace menu_event {
constexpr int32_t Chosen = 0;
} // namespace menu_event

} // namespace qv

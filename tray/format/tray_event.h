// The events a TrayIcon unit raises, by number. Platform-neutral.
#pragma once
#include <cstdint>

namespace qv::tray_event {
constexpr int32_t LeftClicked = 0;       // no arguments
constexpr int32_t LeftDoubleClicked = 1; // no arguments
constexpr int32_t RightClicked = 2;      // no arguments
constexpr int32_t MouseMoved = 3;        // the cursor's screen x and y
} // namespace qv::tray_event

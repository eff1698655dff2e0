// Where a left press drags a skinned window (the WindowEx unit's DragMode).
#pragma once
#include <cstdint>

namespace qv::drag_mode {
constexpr int32_t Nowhere = 0;
constexpr int32_t TitleBar = 1;
constexpr int32_t TitleBarAndMargin = 2;
constexpr int32_t TitleBarAndContent = 3;
constexpr int32_t Anywhere = 4;
} // namespace qv::drag_mode

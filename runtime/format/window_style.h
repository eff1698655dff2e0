// The window unit's styles and place, worked out from its properties before
// the window is made. Platform-neutral: the style bits are the system's
// values, restated here so that the arithmetic runs and is tested anywhere.
#pragma once
#include <cstdint>
#include "runtime/format/window_properties.h"

namespace qv {

namespace style_bit {
constexpr uint32_t Popup = 0x80000000;
constexpr uint32_t Minimize = 0x20000000;
constexpr uint32_t ClipChildren = 0x02000000;
constexpr uint32_t Maximize = 0x01000000;
constexpr uint32_t Caption = 0x00C00000; // includes DlgFrame
constexpr uint32_t DlgFrame = 0x00400000;
constexpr uint32_t SysMenu = 0x00080000;
constexpr uint32_t ThickFrame = 0x00040000;
constexpr uint32_t MinimizeBox = 0x00020000;
constexpr uint32_t MaximizeBox = 0x00010000;
// The caption styles that the window's creation brings in line afterwards.
constexpr uint32_t CaptionMask = Caption | SysMenu | MinimizeBox | MaximizeBox;
} // namespace style_bit

namespace ex_style_bit {
constexpr uint32_t ToolWindow = 0x00000080;
constexpr uint32_t ClientEdge = 0x00000200;
} // namespace ex_style_bit

enum class WindowOwner {
    None,        // its own taskbar button
    Parent,      // the window given as its parent owns it (and it is a pop-up)
    HiddenOwner, // the framework's hidden owner keeps it out of the taskbar
};

struct FrameStyle {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int x = 0, y = 0; // the outer top-left corner
    WindowOwner owner = WindowOwner::None;
};

// The unit's own style bits (disabled, tab stop) come in `unitStyle`; the
// stored rectangle and the primary screen's size give the place.
struct FrameGeometry {
    int left = 0, top = 0, width = 0, height = 0;
    int screenWidth = 0, screenHeight = 0;
    bool hasParent = false;
};

FrameStyle frameStyle(const WindowProperties& p, uint32_t unitStyle, const FrameGeometry& g);

} // namespace qv

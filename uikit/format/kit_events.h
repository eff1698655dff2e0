// The events the kit's units raise, by number, one set per family.
// Platform-neutral.
#pragma once
#include <cstdint>

namespace qv {

// Raised on the skin unit by its caption strip; the argument is the button's
// position counted from 1 (for HoverChanged: minus the position left, or the
// position entered).
namespace caption_event {
constexpr int32_t Pressed = 0;
constexpr int32_t Released = 1;
constexpr int32_t Clicked = 2;
constexpr int32_t DoublePressed = 3;
constexpr int32_t RightPressed = 4;
constexpr int32_t RightReleased = 5;
constexpr int32_t RightClicked = 6;
constexpr int32_t RightDoublePressed = 7;
constexpr int32_t HoverChanged = 8;
} // namespace caption_event

// Raised on the web view unit. The first two carry the engine's client-handler
// table and string; the input events the message's wParam and the position.
namespace browsebox_event {
constexpr int32_t UrlChanged = 0;
constexpr int32_t TitleChanged = 1;
constexpr int32_t MouseMoved = 2;
constexpr int32_t PointerEntered = 3;
constexpr int32_t PointerLeft = 4;
constexpr int32_t LeftPressed = 5;
constexpr int32_t LeftReleased = 6;
constexpr int32_t LeftDoubleClicked = 7;
constexpr int32_t RightPressed = 8;
constexpr int32_t RightReleased = 9;
constexpr int32_t RightDoubleClicked = 10;
constexpr int32_t Wheel = 11;
constexpr int32_t Character = 12;
constexpr int32_t Key = 13;
constexpr int32_t Focus = 14;
} // namespace browsebox_event

} // namespace qv

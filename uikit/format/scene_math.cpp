/*
 * Holds the page geometry, the mouse routing and flags, and the premultiplied blending.
 * routePointer updates HeldButtons in place, and its flags are then derived from the updated
 * state.
 */
#include "uikit/format/scene_math.h"

namespace qv {

namespace {
// Message numbers written into EngineMouseCall::message.
constexpr uint32_t kMouseMove = 0x200;
constexpr uint32_t kLeftDown = 0x201;
constexpr uint32_t kLeftUp = 0x202;
constexpr uint32_t kRightDown = 0x204;
constexpr uint32_t kRightUp = 0x205;

bool inside(Point p, PageSize page) {
    return p.x >= 0 && p.y >= 0 && p.x < page.width && p.y < page.height;
}
} // namespace

PageSize pageSizeFor(int elementWidth, int elementHeight, const Margins& m) {
    const int w = elementWidth - m.left - m.right;
    const int h = elementHeight - m.top - m.bottom;
    return {w > 0 ? w : 0, h > 0 ? h : 0};
}

Point windowToElement(Point window, Point origin) {
    return {window.x - origin.x, window.y - origin.y};
}

Point elementToPage(Point element, const Margins& m) {
    // Each result is cut to int16, so 40000 becomes -25536.
    return {static_cast<int16_t>(element.x - m.left), static_cast<int16_t>(element.y - m.top)};
}

uint32_t mouseFlags(const HeldButtons& held, bool shift, bool ctrl) {
    return (held.left ? mouse_flag::Left : 0) | (held.right ? mouse_flag::Right : 0) |
           keyFlags(shift, ctrl);
}

uint32_t keyFlags(bool shift, bool ctrl) {
    return (shift ? mouse_flag::Shift : 0) | (ctrl ? mouse_flag::Ctrl : 0);
}

uint32_t charFlags(uint32_t lParam) {
    // Bit 30 of lParam maps to Repeat and bit 24 to Extended; any other bits are dropped.
    return ((lParam >> 30) & 1 ? char_flag::Repeat : 0) |
           ((lParam >> 24) & 1 ? char_flag::Extended : 0);
}

EngineMouseCall routePointer(PointerInput in, Point at, PageSize page, bool shift, bool ctrl,
                             HeldButtons& held) {
    EngineMouseCall c;
    c.x = at.x;
    c.y = at.y;
    const bool in_page = inside(at, page);
    switch (in) {
    case PointerInput::Move:
        c.message = kMouseMove;
        c.pass = held.left || in_page;
        break;
    case PointerInput::LeftDown:
        c.message = kLeftDown;
        c.capture = CaptureChange::Take;
        held.left = true;
        c.pass = in_page;
        break;
    case PointerInput::LeftUp:
        c.message = kLeftUp;
        c.capture = CaptureChange::Release;
        held.left = false;
        // Passed even outside the page, so a left drag that ends off the page still reaches the
        // engine.
        c.pass = true;
        break;
    case PointerInput::RightDown:
        c.message = kRightDown;
        c.capture = CaptureChange::Take;
        held.right = true;
        c.pass = in_page;
        break;
    case PointerInput::RightUp:
        c.message = kRightUp;
        c.capture = CaptureChange::Release;
        held.right = false;
        c.pass = in_page;
        break;
    }
    // Computed after the switch, so a LeftDown already carries Left and a LeftUp no longer does.
    c.flags = mouseFlags(held, shift, ctrl);
    return c;
}

int wheelDelta(uint64_t wParam) {
    // The sign comes from the int16 cast: a high word of 0xFF88 gives -120.
    return static_cast<int16_t>((wParam >> 16) & 0xFFFF);
}

uint8_t blendChannel(uint8_t src, uint8_t dst, uint8_t srcAlpha, uint8_t constAlpha) {
    // Over the common denominator 255 * 255.
    const uint32_t num = src * constAlpha * 255u + dst * (65025u - srcAlpha * constAlpha);
    // Adding half the denominator rounds to nearest. For src 128, dst 200, srcAlpha 128 and
    // constAlpha 255, num is 14800200, which gives 228.
    const uint32_t v = (num + 65025u / 2) / 65025u;
    // A channel above its alpha (not premultiplied) can exceed 255, up to 510, so the result is
    // clamped.
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

uint32_t blendPixel(uint32_t src, uint32_t dst, uint8_t constAlpha) {
    const uint8_t a = static_cast<uint8_t>(src >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint8_t s = static_cast<uint8_t>(src >> shift);
        const uint8_t d = static_cast<uint8_t>(dst >> shift);
        out |= static_cast<uint32_t>(blendChannel(s, d, a, constAlpha)) << shift;
    }
    return out;
}

} // namespace qv

// Window-free arithmetic of the element scene and the web view: where a
// position lands on the page, what a mouse input becomes for the engine,
// and the premultiplied blend with which elements are composed.
#pragma once
#include <cstdint>

namespace qv {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Margins {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Margins&) const = default;
};

// The kit's built-in frame: the page sits inside the element inset by these.
inline constexpr Margins kBuiltinFrameMargins{4, 4, 7, 7};

struct PageSize {
    int width = 0, height = 0;
    bool operator==(const PageSize&) const = default;
};

// The element's size less the margins; never negative.
PageSize pageSizeFor(int elementWidth, int elementHeight, const Margins& m);

// A host-window position in the coordinates of an element placed at `origin`.
Point windowToElement(Point window, Point origin);

// An element position on the page: less the left and top margins, each taken
// as a signed 16-bit value.
Point elementToPage(Point element, const Margins& m);

// Flags that the engine takes with mouse input.
namespace mouse_flag {
constexpr uint32_t Left = 1;  // the view's left-button-held flag
constexpr uint32_t Right = 2; // the view's right-button-held flag
constexpr uint32_t Shift = 4;
constexpr uint32_t Ctrl = 8;
} // namespace mouse_flag

// Flags of a character passed to the engine, from the character message's lParam.
namespace char_flag {
constexpr uint32_t Extended = 0x100; // bit 24
constexpr uint32_t Repeat = 0x4000;  // bit 30
} // namespace char_flag

struct HeldButtons {
    bool left = false;
    bool right = false;
    bool operator==(const HeldButtons&) const = default;
};

enum class PointerInput { Move, LeftDown, LeftUp, RightDown, RightUp };
enum class CaptureChange { None, Take, Release };

// What the view does with one pointer input.
struct EngineMouseCall {
    bool pass = false;    // call the engine's mouse event
    uint32_t message = 0; // WM_MOUSEMOVE, WM_LBUTTONDOWN, ...
    int x = 0, y = 0;     // page coordinates
    uint32_t flags = 0;   // taken after the held flags changed
    CaptureChange capture = CaptureChange::None;
    bool operator==(const EngineMouseCall&) const = default;
};

uint32_t mouseFlags(const HeldButtons& held, bool shift, bool ctrl);
uint32_t keyFlags(bool shift, bool ctrl);
uint32_t charFlags(uint32_t lParam);

// Updates the held flags and decides the engine call for a pointer input at
// page position `at` on a page of `page` size. A press takes the capture and
// is passed inside the page; a release drops its flag and the capture. A
// move is passed inside the page or while the left button is held; a left
// release is passed wherever it happens, a right release only inside.
EngineMouseCall routePointer(PointerInput in, Point at, PageSize page, bool shift, bool ctrl,
                             HeldButtons& held);

// The signed high word of a wheel message's wParam (120 a notch, negative
// towards the user).
int wheelDelta(uint64_t wParam);

// Premultiplied "source over" with a constant alpha, one channel:
// src * ca/255 + dst * (1 - srcAlpha/255 * ca/255), rounded to nearest.
uint8_t blendChannel(uint8_t src, uint8_t dst, uint8_t srcAlpha, uint8_t constAlpha);

// The same for a pixel 0xAARRGGBB (alpha included).
uint32_t blendPixel(uint32_t src, uint32_t dst, uint8_t constAlpha);

} // namespace qv

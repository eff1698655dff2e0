// The page the stand-in engine paints. Every pixel outside the label box
// follows from its position and the page size alone, so that tests and
// screenshots can tell exactly where the page lands. Platform-neutral.
//
// Look of a page of w x h pixels (x to the right, y down, both from 0):
//   - the page edge (x == 0, y == 0, x == w - 1 or y == h - 1): a 1-px frame
//     in kBorder (dark slate);
//   - the header, rows 1 to kHeaderRows - 1 (71) inside the frame: kBackground
//     (pale green-grey), except in the label box;
//   - the label box, x from kLabelLeft (8) to w - 1 - kLabelLeft, y from
//     kLabelTop (40) to kHeaderRows - 1 (71), clipped to the inside of the
//     frame: kBackground with two lines of text in kText (the loaded address,
//     or "(html)", or the file's path; then "wke stand-in"); its pixels
//     depend on the fonts present and are the only ones not fixed here;
//   - below the header, rows 72 to h - 2 inside the frame: diagonal stripes
//     kStripeWidth (16) pixels wide along x: ((x + y) / 16) % 4 is 0 for
//     kMagenta, 2 for kTeal, 1 and 3 for kBackground.
// Every pixel is opaque (alpha 255) and stored blue, green, red, alpha.
#pragma once
#include <cstdint>

namespace wke_standin {

// Colours as 0xRRGGBB.
constexpr uint32_t kBackground = 0xF0F4E8;
constexpr uint32_t kBorder = 0x283040;
constexpr uint32_t kMagenta = 0xD040A0;
constexpr uint32_t kTeal = 0x20A0A0;
constexpr uint32_t kText = 0x102030;

constexpr int kHeaderRows = 72;
constexpr int kStripeWidth = 16;
constexpr int kLabelLeft = 8;
constexpr int kLabelTop = 40;

// Whether page pixel (x, y) of a w x h page lies in the label box.
inline bool InLabelBox(int x, int y, int w, int h) {
    return x >= kLabelLeft && x <= w - 1 - kLabelLeft && x >= 1 && x <= w - 2 && y >= kLabelTop &&
           y < kHeaderRows && y <= h - 2;
}

// The colour (0xRRGGBB) of page pixel (x, y) of a w x h page; in the label box
// this is the box's background, under the text.
inline uint32_t PageColour(int x, int y, int w, int h) {
    if (x <= 0 || y <= 0 || x >= w - 1 || y >= h - 1) return kBorder;
    if (y < kHeaderRows) return kBackground;
    switch (((x + y) / kStripeWidth) % 4) {
    case 0:
        return kMagenta;
    case 2:
        return kTeal;
    default:
        return kBackground;
    }
}

// The same pixel as the 32-bit value the engine stores (little-endian bytes
// blue, green, red, alpha 255).
inline uint32_t PagePixel(int x, int y, int w, int h) {
    return 0xFF000000u | PageColour(x, y, w, h);
}

} // namespace wke_standin

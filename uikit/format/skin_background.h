// The window skin's prepared background, without a window system: the photo
// over its average colour with the fades, squeezed into the frame, with the
// two frame lines. Everything a repaint of the skin starts from.
#pragma once
#include <cstdint>

#include "uikit/format/pixels.h"

namespace qv {

// A linear fade of one colour, "source over" what is there: along `axis`,
// the alpha runs from `from` at the start of the defined span to `to` at its
// end (pixel centres sampled; past the end the fade starts again, as a tiled
// gradient does). It covers columns [left, left + width) and rows
// [top, top + height) of the target, clipped to it.
enum class FadeAxis { Horizontal, Vertical };
struct Fade {
    FadeAxis axis = FadeAxis::Vertical;
    int definedStart = 0, definedLength = 1; // along the axis
    int left = 0, top = 0, width = 0, height = 0;
    uint32_t rgb = 0; // 0x00RRGGBB
    uint8_t from = 0, to = 0;
};
void applyFade(PixelBuffer& target, const Fade& fade);

// A photo at its natural size from (0, 0) over its average colour, in a
// buffer of opaque pixels made for a window.
struct PhotoOverAverage {
    PixelBuffer pixels;   // empty when the photo does not decode
    uint32_t average = 0; // 0x00RRGGBB
    int photoWidth = 0, photoHeight = 0;
};

// The background of a w x h skin from its photo over the average, made for
// w x h. The photo's right and bottom parts fade into the average (from
// alpha 20 to 250 over max(50, photo width / 5) pixels); the result is
// squeezed into (1, 1, w - 2, h - 2) of a transparent buffer, and the outer
// and inner frame lines are drawn over it. Without a photo of that size only
// the frame lines are there.
PixelBuffer prepareBackground(PhotoOverAverage photo, int w, int h, uint32_t outerBorder,
                              uint32_t innerBorder);

} // namespace qv

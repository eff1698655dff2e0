/*
 * Builds the prepared skin background. applyFade blends a linear gradient of one colour, source
 * over, into a clipped rectangle of a pixel buffer. prepareBackground runs two such fades over the
 * right and bottom edges of the photo buffer. Only then does it scale that buffer into a
 * transparent base and stroke the two rounded frame lines. The fades must come before drawScaled,
 * because only the base is returned.
 */
#include "uikit/format/skin_background.h"

#include <algorithm>

#include "uikit/format/rounded_outline.h"
#include "uikit/format/scene_math.h"

namespace qv {

namespace {

constexpr uint8_t kFadeFrom = 20, kFadeTo = 250;

// The fade's alpha at pixel `at` along its axis.
uint8_t fadeAlpha(const Fade& f, int at) {
    // t is the pixel centre's fraction of the defined span: start 100, length 50 and at 124 give
    // (124.5 - 100) / 50 = 0.49.
    double t = (at + 0.5 - f.definedStart) / f.definedLength;
    // Only the fraction is kept; a pixel before the start gives a negative t, which the next line
    // wraps, so -0.2 becomes 0.8.
    t -= static_cast<int64_t>(t); // tiled past the end
    if (t < 0) t += 1;
    // With from 20 and to 250, t = 0.49 gives 20 + 230 * 0.49 + 0.5 = 133.2, which truncates to
    // 133.
    return static_cast<uint8_t>(f.from + (f.to - f.from) * t + 0.5);
}

} // namespace

void applyFade(PixelBuffer& target, const Fade& f) {
    if (!target || f.definedLength <= 0 || f.width <= 0 || f.height <= 0) return;
    // The clip is computed in int64_t, so left + width cannot overflow int.
    const int64_t left = std::max<int64_t>(0, f.left), top = std::max<int64_t>(0, f.top);
    const int64_t right = std::min<int64_t>(target.width, int64_t{f.left} + f.width);
    const int64_t bottom = std::min<int64_t>(target.height, int64_t{f.top} + f.height);
    const uint32_t rgb = f.rgb & 0xFFFFFF;
    const auto colourAt = [&](int64_t at) {
        return premultiplied((uint32_t{fadeAlpha(f, static_cast<int>(at))} << 24) | rgb);
    };
    for (int64_t y = top; y < bottom; ++y) {
        uint32_t* row = target.row(static_cast<int>(y));
        // A vertical fade's colour depends only on the row, so it is computed once per row instead
        // of once per pixel.
        const uint32_t rowColour = f.axis == FadeAxis::Vertical ? colourAt(y) : 0;
        for (int64_t x = left; x < right; ++x)
            row[x] =
                blendPixel(f.axis == FadeAxis::Vertical ? rowColour : colourAt(x), row[x], 255);
    }
}

PixelBuffer prepareBackground(PhotoOverAverage photo, int w, int h, uint32_t outerBorder,
                              uint32_t innerBorder) {
    // The frame outside the squeezed photo stays clear.
    PixelBuffer base;
    base.reset(w, h, premultiplied(kTransparentWhite));
    if (!base) return base;
    PixelBuffer& pixels = photo.pixels;
    if (pixels && pixels.width == w && pixels.height == h && photo.photoWidth > 0 &&
        photo.photoHeight > 0) {
        // The photo's right and bottom parts fade into its average colour.
        const uint32_t average = photo.average;
        const int iw = photo.photoWidth, ih = photo.photoHeight;
        // The fade is at least 50 pixels wide; a photo 400 wide gets 80.
        const int f = std::max(50, iw / 5);
        // The defined span starts at iw - f but coverage starts one pixel later, so the first
        // covered column is already past alpha 20. For iw 400 the span is 320..399 and the covered
        // columns are 321..400, clipped to the buffer.
        Fade right{
            FadeAxis::Horizontal, iw - f, f, iw - f + 1, 0, f, ih, average, kFadeFrom, kFadeTo};
        Fade bottom{FadeAxis::Vertical, ih - f, f, 0, ih - f + 1, iw, f, average,
                    kFadeFrom,          kFadeTo};
        applyFade(pixels, right);
        applyFade(pixels, bottom);
        // The one-pixel inset leaves the outermost ring for the outer frame line.
        drawScaled(base.pixels.data(), base.width, base.height, pixels, 1, 1, w - 2, h - 2);
    }
    strokeRoundedRect(base, 0, 0, w - 1, h - 1, 6, outerBorder);
    strokeRoundedRect(base, 1, 1, w - 3, h - 3, 4, innerBorder);
    return base;
}

} // namespace qv

/*
 * Builds the window skin's background buffer at w x h. It first fills the buffer with
 * premultiplied transparent white, and returns that empty buffer if allocation fails. The photo is
 * used only when its buffer already has the same size. Its right and bottom edges are then faded
 * in place toward its average colour with GDI+ gradients, and the whole photo buffer is scaled
 * into (1, 1, w - 2, h - 2). Two rounded frame lines are stroked last, whether or not the photo
 * was drawn.
 */
#include "uikit/win/windowex_skin_pictures.h"

#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>

namespace qv::ui {

namespace gp = Gdiplus::DllExports;

namespace {

// The alpha goes in the top byte and any top byte of rgb is dropped: 0x123456 with alpha 20 gives
// 0x14123456.
Gdiplus::ARGB withAlpha(uint32_t rgb, uint8_t alpha) {
    return (static_cast<uint32_t>(alpha) << 24) | (rgb & 0xFFFFFF);
}

// A linear gradient from `from` to `to` defined on `defined`, filled over `filled`.
void fillGradient(Gdiplus::GpGraphics* g, const Gdiplus::Rect& defined, const Gdiplus::Rect& filled,
                  Gdiplus::ARGB from, Gdiplus::ARGB to, Gdiplus::LinearGradientMode mode) {
    Gdiplus::GpLineGradient* brush = nullptr;
    // WrapModeTile repeats the gradient outside the defined rectangle; if GDI+ cannot make the
    // brush, this fade is skipped with no error.
    if (gp::GdipCreateLineBrushFromRectI(&defined, from, to, mode, Gdiplus::WrapModeTile, &brush) !=
        Gdiplus::Ok)
        return;
    gp::GdipFillRectangleI(g, brush, filled.X, filled.Y, filled.Width, filled.Height);
    gp::GdipDeleteBrush(brush);
}

} // namespace

PixelBuffer prepareBackground(PhotoOverAverage photo, int w, int h, uint32_t outerBorder,
                              uint32_t innerBorder) {
    // The frame outside the squeezed photo stays clear.
    PixelBuffer base;
    base.reset(w, h, premultiplied(kTransparentWhite));
    if (!base) return base;
    PixelBuffer& prepared = photo.pixels;
    if (prepared && prepared.width == w && prepared.height == h) {
        const uint32_t average = photo.average;
        // The photo's right and bottom parts fade into its average colour.
        Canvas canvas(prepared);
        if (canvas) {
            const int iw = photo.photoWidth, ih = photo.photoHeight;
            // The fade band is a fifth of the photo side but at least 50 pixels: 400 wide gives
            // 80, 100 wide gives 50.
            const int f = std::max(50, iw / 5);
            const Gdiplus::ARGB from = withAlpha(average, 20), to = withAlpha(average, 250);
            // Example with iw 400: the gradient runs over columns 320..399 from almost clear to
            // almost opaque average, and the fill covers columns 321..400.
            fillGradient(canvas.graphics(), {iw - f, 0, f, ih}, {iw - f + 1, 0, f, ih}, from, to,
                         Gdiplus::LinearGradientModeHorizontal);
            fillGradient(canvas.graphics(), {0, ih - f, iw, f}, {0, ih - f + 1, iw, f}, from, to,
                         Gdiplus::LinearGradientModeVertical);
        }
        // The photo is squeezed by one pixel on each side, which leaves a clear one-pixel ring
        // where the frame lines go.
        drawScaled(base.pixels.data(), base.width, base.height, prepared, 1, 1, w - 2, h - 2);
    }
    // The outer line is drawn from the origin with radius 6 and the inner one from (1, 1), two
    // pixels smaller each way, with radius 4.
    strokeRoundedRect(base, 0, 0, w - 1, h - 1, 6, outerBorder);
    strokeRoundedRect(base, 1, 1, w - 3, h - 3, 4, innerBorder);
    return base;
}

} // namespace qv::ui

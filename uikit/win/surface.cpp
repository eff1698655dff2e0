/*
 * Keeps a 32-bit top-down DIB section selected into its own memory DC, so GDI can draw through
 * dc() while code writes the same pixels directly. create() always calls reset() first, so a
 * failed create leaves an empty surface and operator bool reports false. The pixel methods call
 * GdiFlush() before they touch the bits, so batched GDI drawing lands before them. alphaBlend()
 * looks up msimg32's AlphaBlend once and then reuses it.
 */
#include "uikit/win/surface.h"

#include <algorithm>

#include "runtime/win/library_function.h"

namespace qv::ui {

bool Surface::create(int width, int height) {
    reset();
    if (width <= 0 || height <= 0) return false;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    // A negative height makes row 0 the top one, so pixel (x, y) is bits_[y * width + x] with no
    // row flipping.
    bi.bmiHeader.biHeight = -height; // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        return false;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        DeleteObject(bitmap);
        return false;
    }
    // The DC's original bitmap is kept so reset() can select it back before DeleteDC; a bitmap
    // still selected into a DC is not deleted by DeleteObject.
    oldBitmap_ = SelectObject(dc, bitmap);
    dc_ = dc;
    bitmap_ = bitmap;
    bits_ = static_cast<uint32_t*>(bits);
    width_ = width;
    height_ = height;
    return true;
}

void Surface::reset() {
    if (dc_) {
        SelectObject(dc_, oldBitmap_);
        DeleteDC(dc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    oldBitmap_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = 0;
}

void Surface::fill(uint32_t argb) {
    if (!bits_) return;
    GdiFlush();
    // The count is computed in size_t, so a large surface such as 50000 x 50000 cannot overflow
    // int.
    std::fill_n(bits_, static_cast<size_t>(width_) * height_, argb);
}

void Surface::fill(const RECT& rect, uint32_t argb) {
    if (!bits_) return;
    // Example: rect {-5, 2, 20, 8} on a 10 x 10 surface becomes columns 0..9 of rows 2..7; an
    // empty or fully outside rect returns before GdiFlush.
    const int left = std::max<int>(rect.left, 0), right = std::min<int>(rect.right, width_);
    const int top = std::max<int>(rect.top, 0), bottom = std::min<int>(rect.bottom, height_);
    if (left >= right || top >= bottom) return;
    GdiFlush();
    for (int y = top; y < bottom; ++y)
        std::fill_n(bits_ + static_cast<size_t>(y) * width_ + left, right - left, argb);
}

uint32_t Surface::pixel(int x, int y) const {
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    GdiFlush();
    return bits_[static_cast<size_t>(y) * width_ + x];
}

namespace {
using AlphaBlendFn = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);

AlphaBlendFn alphaBlendEntry() {
    // A function-local static, so the lookup runs once; a failed lookup stays null for every later
    // call and each alphaBlend returns false.
    static const AlphaBlendFn fn = libraryFunction<AlphaBlendFn>("msimg32.dll", "AlphaBlend");
    return fn;
}
} // namespace

bool alphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                uint8_t constantAlpha) {
    AlphaBlendFn fn = alphaBlendEntry();
    if (!fn) return false;
    // AC_SRC_ALPHA makes AlphaBlend use each source pixel's own alpha as well as constantAlpha, so
    // the source must already be premultiplied; 255 leaves the per-pixel alpha alone.
    BLENDFUNCTION bf = {AC_SRC_OVER, 0, constantAlpha, AC_SRC_ALPHA};
    return fn(dst, x, y, width, height, src, srcX, srcY, width, height, bf) != FALSE;
}

} // namespace qv::ui

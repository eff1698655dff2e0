/*
 * Works on premultiplied 0xAARRGGBB pixels: buffer setup, premultiplying, blending at natural
 * size, underlaying a colour, bilinear scaling into raw memory, averaging and sample conversion.
 * Every blend goes through sourceOver, which copies opaque pixels and otherwise uses the scene's
 * blendPixel at alpha 255. Scaling maps each destination pixel centre into the source in 16.16
 * fixed point with sourceAt, then mixes the four nearest source pixels with mix. ColourSum lets a
 * caller add rows one at a time and divide once at the end; averageColour uses it for a whole
 * view.
 */
#include "uikit/format/pixels.h"

#include <algorithm>

#include "uikit/format/scene_math.h"

namespace qv {

namespace {

// Where destination pixel i of n lands in a source of m pixels, in 1/65536ths
// (pixel centres mapped onto each other).
int64_t sourceAt(int i, int n, int m) {
    // Worked example: n=2, m=4 gives i=0 at 32768 (0.5) and i=1 at 163840 (2.5). When enlarging,
    // the edges fall outside the source: n=4, m=2, i=0 gives -16384, which is clamped to 0.
    const int64_t at = ((2 * static_cast<int64_t>(i) + 1) * m * 65536) / (2 * n) - 32768;
    return std::clamp<int64_t>(at, 0, static_cast<int64_t>(m - 1) * 65536);
}

// f of 256 parts of b, the rest of a, two channels at a time.
uint32_t mix(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    // Two channels share a 32-bit product without spilling into each other: 255*256 + 128 = 65408
    // still fits in 16 bits. Adding 0x80 to each channel rounds the result.
    const uint32_t even = (((a & 0x00FF00FF) * g + (b & 0x00FF00FF) * f + 0x00800080) >> 8);
    const uint32_t odd =
        ((((a >> 8) & 0x00FF00FF) * g + ((b >> 8) & 0x00FF00FF) * f + 0x00800080) >> 8);
    return (even & 0x00FF00FF) | ((odd & 0x00FF00FF) << 8);
}

// `src` over `dst`, both premultiplied.
uint32_t sourceOver(uint32_t src, uint32_t dst) {
    // An opaque source replaces the destination outright, without blending.
    return (src >> 24) == 0xFF ? src : blendPixel(src, dst, 255);
}

} // namespace

void PixelBuffer::reset(int w, int h, uint32_t argb) {
    // Cleared first, so a side below 1 leaves an empty buffer whose bool is false.
    pixels.clear();
    width = height = 0;
    if (w <= 0 || h <= 0) return;
    width = w;
    height = h;
    pixels.assign(static_cast<size_t>(w) * h, argb);
}

uint32_t premultiplied(uint32_t argb) {
    const uint32_t alpha = argb >> 24;
    uint32_t out = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((argb >> shift) & 0xFF) * alpha + 127) / 255) << shift;
    return out;
}

void drawOver(PixelBuffer& target, const PixelView& source, int x, int y) {
    if (!target || !source.pixels || source.width <= 0 || source.height <= 0) return;
    // The clip is computed in 64 bits so that x + width cannot overflow; a source wholly outside
    // gives right <= left or bottom <= top, and nothing is drawn.
    const int64_t left = std::max<int64_t>(0, x), top = std::max<int64_t>(0, y);
    const int64_t right = std::min<int64_t>(target.width, int64_t{x} + source.width);
    const int64_t bottom = std::min<int64_t>(target.height, int64_t{y} + source.height);
    for (int64_t ty = top; ty < bottom; ++ty) {
        const uint32_t* src = source.row(static_cast<int>(ty - y)) + (left - x);
        uint32_t* dst = target.row(static_cast<int>(ty)) + left;
        for (int64_t tx = left; tx < right; ++tx, ++src, ++dst)
            *dst = sourceOver(*src, *dst);
    }
}

void underlay(PixelBuffer& target, int width, int height, uint32_t colour) {
    // Clamping keeps the kept region inside the buffer; rows from h down and columns from w across
    // get the plain colour.
    const int w = std::clamp(width, 0, target.width), h = std::clamp(height, 0, target.height);
    for (int y = 0; y < target.height; ++y) {
        uint32_t* row = target.row(y);
        const int kept = y < h ? w : 0;
        for (int x = 0; x < kept; ++x)
            row[x] = sourceOver(row[x], colour);
        std::fill(row + kept, row + target.width, colour);
    }
}

void drawScaled(uint32_t* target, int stride, int targetHeight, const PixelBuffer& source, int x,
                int y, int w, int h) {
    if (!target || !source || w <= 0 || h <= 0 || stride <= 0) return;
    // Columns are mapped once and reused for every row.
    std::vector<int64_t> columns(static_cast<size_t>(w));
    for (int i = 0; i < w; ++i)
        columns[static_cast<size_t>(i)] = sourceAt(i, w, source.width);
    for (int j = 0; j < h; ++j) {
        const int64_t ty = int64_t{y} + j;
        if (ty < 0 || ty >= targetHeight) continue;
        const int64_t sy = sourceAt(j, h, source.height);
        const int y0 = static_cast<int>(sy >> 16), y1 = std::min(y0 + 1, source.height - 1);
        // Only the top 8 bits of the fraction are kept, so mix gets a weight of 0 to 255; for
        // example sy = 32768 gives fy = 128, half of each row.
        const uint32_t fy = static_cast<uint32_t>((sy & 0xFFFF) >> 8);
        const uint32_t* r0 = source.row(y0);
        const uint32_t* r1 = source.row(y1);
        uint32_t* out = target + static_cast<ptrdiff_t>(ty) * stride;
        for (int i = 0; i < w; ++i) {
            const int64_t tx = int64_t{x} + i;
            // Columns outside 0 to stride-1, and rows outside 0 to targetHeight-1, are skipped, so
            // a rectangle partly off the target still draws its visible part.
            if (tx < 0 || tx >= stride) continue;
            const int64_t sx = columns[static_cast<size_t>(i)];
            const int x0 = static_cast<int>(sx >> 16), x1 = std::min(x0 + 1, source.width - 1);
            const uint32_t fx = static_cast<uint32_t>((sx & 0xFFFF) >> 8);
            out[tx] = mix(mix(r0[x0], r0[x1], fx), mix(r1[x0], r1[x1], fx), fy);
        }
    }
}

uint32_t averageColour(const PixelView& source) {
    // An empty view sums to alpha 0, and mean then gives 0.
    if (!source.pixels) return 0;
    ColourSum sum;
    for (int y = 0; y < source.height; ++y)
        sum.add(source.row(y), source.width);
    return sum.mean();
}

void ColourSum::add(const uint32_t* row, int count) {
    for (int x = 0; x < count; ++x) {
        const uint32_t p = row[x];
        a += p >> 24;
        r += (p >> 16) & 0xFF;
        g += (p >> 8) & 0xFF;
        b += p & 0xFF;
    }
}

uint32_t ColourSum::mean() const {
    if (!a) return 0;
    // Premultiplied sums over the alpha sum: the colour weighted by alpha.
    auto channel = [this](uint64_t sum) {
        // The min keeps a premultiplied channel above its alpha within 255. Worked example: one
        // pixel of alpha 128 and red 128 gives (128*255 + 64) / 128 = 255.
        return static_cast<uint32_t>(std::min<uint64_t>(255, (sum * 255 + a / 2) / a));
    };
    return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

void premultipliedFromSamples(const uint8_t* samples, int channels, int count, uint32_t* out) {
    const uint8_t* s = samples;
    switch (channels) {
    case 1:
        for (int i = 0; i < count; ++i, ++s)
            out[i] = 0xFF000000u | 0x010101u * *s;
        break;
    case 2:
        for (int i = 0; i < count; ++i, s += 2)
            out[i] = premultiplied(static_cast<uint32_t>(s[1]) << 24 | 0x010101u * s[0]);
        break;
    case 3:
        for (int i = 0; i < count; ++i, s += 3)
            out[i] = 0xFF000000u | static_cast<uint32_t>(s[0]) << 16 |
                     static_cast<uint32_t>(s[1]) << 8 | s[2];
        break;
    case 4:
        for (int i = 0; i < count; ++i, s += 4) {
            const uint32_t argb = static_cast<uint32_t>(s[3]) << 24 |
                                  static_cast<uint32_t>(s[0]) << 16 |
                                  static_cast<uint32_t>(s[1]) << 8 | s[2];
            // Opaque pixels skip premultiplying, which would leave them unchanged.
            out[i] = s[3] == 0xFF ? argb : premultiplied(argb);
        }
        break;
    // Any other channel count leaves `out` untouched.
    default:
        break;
    }
}

} // namespace qv

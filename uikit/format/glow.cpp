/*
 * Turns glyph coverage into halo alpha through horizontal and vertical box blurs, then boosts and
 * scales it; haloPixel then colours each resulting alpha value as a premultiplied pixel.
 */
#include "uikit/format/glow.h"

#include <algorithm>

namespace qv {

namespace {

// One pass of a box blur of radius r along rows (step 1) or columns.
void boxBlur(std::vector<int>& v, int width, int height, int r, bool rows) {
    const int lines = rows ? height : width, length = rows ? width : height;
    const size_t step = rows ? 1 : static_cast<size_t>(width);
    std::vector<int> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        int* at = v.data() + (rows ? static_cast<size_t>(l) * width : static_cast<size_t>(l));
        for (int i = 0; i < length; ++i)
            line[static_cast<size_t>(i)] = at[i * step];
        // The window for position 0 spans -r to r; samples outside the line count as zero.
        int64_t sum = 0;
        for (int i = -r; i <= r; ++i)
            if (i >= 0 && i < length) sum += line[static_cast<size_t>(i)];
        for (int i = 0; i < length; ++i) {
            // Edges are still divided by the full 2r + 1, so they fade toward zero.
            at[i * step] = static_cast<int>(sum / (2 * int64_t{r} + 1));
            // Slides the window one step: the sample leaving on the left goes out, the next one on
            // the right comes in.
            const int64_t out = int64_t{i} - r, in = int64_t{i} + r + 1;
            if (out >= 0) sum -= line[static_cast<size_t>(out)];
            if (in < length) sum += line[static_cast<size_t>(in)];
        }
    }
}

} // namespace

std::vector<int> haloOf(std::vector<int> mask, int width, int height, int blur, uint8_t alpha) {
    if (width <= 0 || height <= 0 || mask.size() != static_cast<size_t>(width) * height) return {};
    // A blur of 0 or 1 still gives radius 1; a blur of 6 gives radius 3.
    const int r = std::max(1, blur / 2);
    for (int pass = 0; pass < 2; ++pass) {
        boxBlur(mask, width, height, r, true);
        boxBlur(mask, width, height, r, false);
    }
    for (int& a : mask)
        a = std::min(255, std::clamp(a, 0, 255) * 2) * alpha / 255;
    return mask;
}

uint32_t haloPixel(uint32_t a, uint32_t rgb) {
    a = std::min<uint32_t>(a, 255);
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
}

} // namespace qv

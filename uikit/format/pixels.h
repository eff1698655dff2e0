// Premultiplied 32-bit pixels (0xAARRGGBB) without a window system: a buffer
// of its own, the "source over" blend, copies at natural size and scaled,
// the average colour, and conversions from straight colours and decoded samples.
// Every operation clips to its target; nothing is read or written outside.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// Pixels of their own, rows top to bottom.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    // A new buffer of that size with every pixel `argb` (none for a side below 1).
    void reset(int w, int h, uint32_t argb = 0);
    explicit operator bool() const { return !pixels.empty(); }
    uint32_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const uint32_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
};

// Pixels that belong to someone else: `stride` bytes from a row to the next.
struct PixelView {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0;

    const uint32_t* row(int y) const {
        return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                 static_cast<ptrdiff_t>(y) * stride);
    }
};
inline PixelView viewOf(const PixelBuffer& b) {
    return {b.pixels.data(), b.width, b.height, static_cast<ptrdiff_t>(b.width) * 4};
}

// Transparent white in straight alpha: what a skin clears to. Premultiplied,
// as every pixel here is, it is 0.
inline constexpr uint32_t kTransparentWhite = 0x00FFFFFF;

// A straight-alpha colour premultiplied, each channel rounded.
uint32_t premultiplied(uint32_t argb);

// `source` at its natural size over the buffer at (x, y), "source over"
// (the scene's blend at constant alpha 255).
void drawOver(PixelBuffer& target, const PixelView& source, int x, int y);

// An opaque colour under the buffer's top-left width x height pixels (they
// are drawn over it, "source over"), and the rest of the buffer that colour.
void underlay(PixelBuffer& target, int width, int height, uint32_t colour);

// The whole of `source` scaled (bilinear, pixel centres onto pixel centres)
// into the rectangle (x, y, w, h) of `target`, `stride` pixels a row and
// `targetHeight` rows, replacing what is there.
void drawScaled(uint32_t* target, int stride, int targetHeight, const PixelBuffer& source, int x,
                int y, int w, int h);

// The average colour, 0x00RRGGBB: the pixels weighted by their alpha, each
// channel rounded; 0 when every pixel is transparent.
uint32_t averageColour(const PixelView& source);

// The same, summed a row at a time.
struct ColourSum {
    uint64_t r = 0, g = 0, b = 0, a = 0;
    void add(const uint32_t* row, int count);
    uint32_t mean() const;
};

// `count` pixels of 8-bit samples, `channels` a pixel (1 grey, 2 grey and
// alpha, 3 red, green and blue, 4 those and alpha; straight alpha), as
// premultiplied pixels, each channel rounded.
void premultipliedFromSamples(const uint8_t* samples, int channels, int count, uint32_t* out);

} // namespace qv

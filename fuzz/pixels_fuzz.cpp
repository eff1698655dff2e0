// The kit's pixel arithmetic with sizes, places and pixels taken from the
// input: nothing may be read or written outside the buffers (the sanitizers
// watch), and pixels that are premultiplied stay so.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "uikit/format/glow.h"
#include "uikit/format/pixels.h"
#include "uikit/format/rounded_outline.h"

namespace {

// Reads the input front to back; zeros once it is used up.
struct Input {
    const uint8_t* data;
    size_t size;
    template <class T> T take() {
        T v{};
        const size_t n = size < sizeof v ? size : sizeof v;
        std::memcpy(&v, data, n);
        data += n;
        size -= n;
        return v;
    }
    int side() { return take<uint8_t>() % 40; } // 0 to 39: tiny buffers, every edge case
    int place() { return take<int16_t>(); }
    // A premultiplied pixel: no channel above its alpha.
    uint32_t pixel() {
        const uint32_t p = take<uint32_t>(), a = p >> 24;
        uint32_t out = a << 24;
        for (int s = 0; s < 24; s += 8)
            out |= ((((p >> s) & 0xFF) * a) / 255) << s;
        return out;
    }
};

bool premultipliedEverywhere(const std::vector<uint32_t>& pixels) {
    for (uint32_t p : pixels) {
        const uint32_t a = p >> 24;
        if (((p >> 16) & 0xFF) > a || ((p >> 8) & 0xFF) > a || (p & 0xFF) > a) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    qv::PixelBuffer target, source;
    target.reset(in.side(), in.side(), in.pixel());
    source.reset(in.side(), in.side());
    for (uint32_t& p : source.pixels)
        p = in.pixel();

    qv::drawOver(target, qv::viewOf(source), in.place(), in.place());
    if (target) {
        const int x = in.place(), y = in.place(), w = in.side() * 3, h = in.side() * 3;
        qv::drawScaled(target.pixels.data(), target.width, target.height, source, x, y, w, h);
    }
    const int x = in.place(), y = in.place(), w = in.place(), h = in.place(), d = in.place();
    qv::strokeRoundedRect(target, x, y, w, h, d, in.take<uint32_t>());
    if (!premultipliedEverywhere(target.pixels)) std::abort();
    (void)qv::averageColour(qv::viewOf(target));

    const int mw = in.side(), mh = in.side();
    std::vector<int> mask(static_cast<size_t>(mw) * mh);
    for (int& m : mask)
        m = in.take<uint8_t>();
    const std::vector<int> halo = qv::haloOf(mask, mw, mh, in.take<uint8_t>(), in.take<uint8_t>());
    for (int a : halo)
        if (a < 0 || a > 255) std::abort();
    return 0;
}

// The kit's pixel arithmetic: premultiplying, "source over", copies at
// natural size and scaled with their clipping, the average colour, the
// rounded outline and the text halo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "uikit/format/glow.h"
#include "uikit/format/pixels.h"
#include "uikit/format/rounded_outline.h"
#include "uikit/format/scene_math.h"

namespace {

qv::PixelBuffer filled(int w, int h, uint32_t argb) {
    qv::PixelBuffer b;
    b.reset(w, h, argb);
    return b;
}

int count(const qv::PixelBuffer& b, uint32_t value) {
    return static_cast<int>(std::count(b.pixels.begin(), b.pixels.end(), value));
}

} // namespace

TEST(PixelsTest, PremultipliedRoundsEachChannel) {
    const struct {
        uint32_t straight, premultiplied;
    } cases[] = {
        {qv::kTransparentWhite, 0x00000000}, // the skin's clear colour
        {0xFFFFFFFF, 0xFFFFFFFF},
        {0x96808080, 0x964B4B4B}, // the outer frame line
        {0x8CFFFFFF, 0x8C8C8C8C}, // the inner frame line
        {0x80FF0001, 0x80800001},
        {0x01FFFFFF, 0x01010101},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::premultiplied(c.straight), c.premultiplied) << std::hex << c.straight;
}

TEST(PixelsTest, ABufferHasNoPixelsForASideBelowOne) {
    for (const auto& [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, 4}}) {
        qv::PixelBuffer b = filled(w, h, 1);
        EXPECT_FALSE(b);
        EXPECT_EQ(b.width, 0);
        EXPECT_EQ(b.height, 0);
    }
    EXPECT_EQ(count(filled(3, 2, 7), 7), 6);
}

TEST(PixelsTest, DrawOverBlendsAndClipsToTheTarget) {
    const uint32_t src[4] = {0xFF102030, 0x80400000, 0x00000000, 0xFF0000FF};
    const qv::PixelView view{src, 2, 2, 8};
    const struct {
        int x, y;
    } places[] = {{0, 0}, {2, 1}, {-1, -1}, {3, 2}, {-2, 0}, {4, 4}, {-100000, 2000000000}};
    for (const auto& p : places) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        qv::PixelBuffer target = filled(4, 3, 0xFF808080);
        qv::drawOver(target, view, p.x, p.y);
        for (int ty = 0; ty < 3; ++ty)
            for (int tx = 0; tx < 4; ++tx) {
                const int sx = tx - p.x, sy = ty - p.y;
                const bool covered = sx >= 0 && sx < 2 && sy >= 0 && sy < 2;
                const uint32_t expected =
                    covered ? qv::blendPixel(src[sy * 2 + sx], 0xFF808080, 255) : 0xFF808080;
                EXPECT_EQ(target.row(ty)[tx], expected) << tx << "," << ty;
            }
    }
    // The blend itself: opaque replaces, transparent keeps, half mixes.
    qv::PixelBuffer one = filled(4, 3, 0xFF808080);
    qv::drawOver(one, view, 0, 0);
    EXPECT_EQ(one.row(0)[0], 0xFF102030u);
    EXPECT_EQ(one.row(0)[1], 0xFF804040u);
    EXPECT_EQ(one.row(1)[0], 0xFF808080u);
}

TEST(PixelsTest, ScalingToTheSameSizeCopiesEveryPixel) {
    qv::PixelBuffer source;
    source.reset(5, 4);
    for (size_t i = 0; i < source.pixels.size(); ++i)
        source.pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0A0B0C);
    std::vector<uint32_t> target(5 * 4, 0);
    qv::drawScaled(target.data(), 5, 4, source, 0, 0, 5, 4);
    EXPECT_EQ(target, source.pixels);
}

TEST(PixelsTest, ScalingFiltersAndStaysInsideTheTarget) {
    // Black and white columns squeezed to half: every pixel between them.
    qv::PixelBuffer stripes;
    stripes.reset(8, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            stripes.row(y)[x] = x % 2 ? 0xFFFFFFFF : 0xFF000000;
    std::vector<uint32_t> half(4 * 1, 0);
    qv::drawScaled(half.data(), 4, 1, stripes, 0, 0, 4, 1);
    for (uint32_t px : half)
        EXPECT_EQ(px, 0xFF808080u);

    // A uniform colour stays itself at any size, and nothing is written
    // outside the target, however far the rectangle reaches.
    const qv::PixelBuffer grey = filled(3, 3, 0xC0606060);
    const struct {
        int x, y, w, h;
    } rects[] = {{0, 0, 10, 6}, {-4, -3, 9, 9}, {7, 4, 20, 20}, {2, 1, 1, 1}, {-50, -50, 3, 3}};
    for (const auto& r : rects) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
        // Guard rows before and after the 8 x 5 target.
        std::vector<uint32_t> memory(8 * 7, 0x11111111);
        uint32_t* target = memory.data() + 8;
        std::fill(target, target + 8 * 5, 0u);
        qv::drawScaled(target, 8, 5, grey, r.x, r.y, r.w, r.h);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(memory[i], 0x11111111u);
            EXPECT_EQ(memory[8 * 6 + i], 0x11111111u);
        }
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
                EXPECT_EQ(target[y * 8 + x], inside ? 0xC0606060u : 0u) << x << "," << y;
            }
    }
}

TEST(PixelsTest, TheAverageColourWeighsPixelsByTheirAlpha) {
    const struct {
        std::vector<uint32_t> pixels;
        uint32_t average;
    } cases[] = {
        {{0xFF204060, 0xFF204060}, 0x204060},
        {{0xFFFF0000, 0xFF0000FF}, 0x800080},
        {{0xFFFF0000, 0x00000000}, 0xFF0000},             // transparent pixels do not count
        {{0xFFFF0000, 0x80000080}, 0xAA0055},             // half alpha, half weight
        {{0x00000000, 0x00000000}, 0x000000},             // nothing to average
        {{0xFF010101, 0xFF020202, 0xFF020202}, 0x020202}, // rounded
    };
    for (const auto& c : cases) {
        const qv::PixelView view{c.pixels.data(), static_cast<int>(c.pixels.size()), 1,
                                 static_cast<ptrdiff_t>(c.pixels.size() * 4)};
        EXPECT_EQ(qv::averageColour(view), c.average) << std::hex << c.average;
    }
}

// An opaque colour goes under the kept corner (an opaque pixel stays, a
// transparent one takes the colour, a half one is blended over it) and into
// the rest; a corner larger than the buffer is cut to it.
TEST(PixelsTest, UnderlayPutsAColourUnderTheCornerAndAroundIt) {
    const uint32_t blue = 0xFF0000FF;
    for (const auto& [w, h] : {std::pair{2, 2}, std::pair{2, 9}}) {
        qv::PixelBuffer b = filled(4, 3, 0x12345678);
        b.row(0)[0] = 0xFF102030;
        b.row(0)[1] = 0x00000000;
        b.row(1)[0] = 0x80400000;
        b.row(1)[1] = 0xFF000000;
        qv::underlay(b, w, h, blue);
        const std::vector<uint32_t> corner = {0xFF102030, blue, 0xFF40007F, 0xFF000000};
        EXPECT_EQ((std::vector<uint32_t>{b.row(0)[0], b.row(0)[1], b.row(1)[0], b.row(1)[1]}),
                  corner);
        for (int x = 2; x < 4; ++x)
            EXPECT_EQ(b.row(1)[x], blue);
        // The last row: the corner's own where it reaches that far.
        EXPECT_EQ(b.row(2)[0], h > 2 ? qv::blendPixel(0x12345678, blue, 255) : blue);
    }
}

// Each kind of decoded samples: grey, grey and alpha, RGB, RGBA; alpha
// premultiplied and rounded, opaque pixels as they are.
TEST(PixelsTest, PremultipliedPixelsFromEachKindOfSamples) {
    const struct {
        int channels;
        std::vector<uint8_t> samples;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {1, {0x00, 0x7F, 0xFF}, {0xFF000000, 0xFF7F7F7F, 0xFFFFFFFF}},
        {2, {0xC8, 0xFF, 0xC8, 0x80, 0xC8, 0x00}, {0xFFC8C8C8, 0x80646464, 0x00000000}},
        {3, {0x10, 0x20, 0x30, 0xFF, 0x00, 0x80}, {0xFF102030, 0xFFFF0080}},
        {4,
         {0x10, 0x20, 0x30, 0xFF, 0xFF, 0x80, 0x01, 0x80, 0xFF, 0xFF, 0xFF, 0x00},
         {0xFF102030, 0x80804001, 0x00000000}},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> out(c.pixels.size() + 1, 0xDEADBEEF);
        qv::premultipliedFromSamples(c.samples.data(), c.channels,
                                     static_cast<int>(c.pixels.size()), out.data());
        EXPECT_EQ(out.back(), 0xDEADBEEFu) << c.channels; // nothing past the count
        out.pop_back();
        EXPECT_EQ(out, c.pixels) << c.channels;
    }
}

TEST(RoundedOutlineTest, SidesAndArcsCoverEachPixelOnce) {
    // White at alpha 255 over nothing: a pixel drawn twice would still be
    // white, so colour it half: drawn twice it would come out darker.
    const uint32_t half = 0x80FFFFFF, once = qv::premultiplied(half);
    qv::PixelBuffer b = filled(40, 30, 0);
    qv::strokeRoundedRect(b, 0, 0, 39, 29, 6, half);
    EXPECT_EQ(count(b, 0) + count(b, once), 40 * 30);
    // The straight sides run between the corners' arcs.
    for (int x = 3; x <= 36; ++x) {
        EXPECT_EQ(b.row(0)[x], once) << x;
        EXPECT_EQ(b.row(29)[x], once) << x;
    }
    for (int y = 3; y <= 26; ++y) {
        EXPECT_EQ(b.row(y)[0], once) << y;
        EXPECT_EQ(b.row(y)[39], once) << y;
    }
    // The corners are cut: the corner pixel stays empty, and the arc is
    // closed (each corner pixel of the path has a neighbour on the path).
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{39, 0}, std::pair{0, 29}, std::pair{39, 29}})
        EXPECT_EQ(b.row(y)[x], 0u) << x << "," << y;
    EXPECT_EQ(b.row(1)[1], once);
    EXPECT_EQ(b.row(1)[38], once);
    EXPECT_EQ(b.row(28)[1], once);
    EXPECT_EQ(b.row(28)[38], once);
    // Nothing inside the outline.
    for (int y = 2; y < 28; ++y)
        for (int x = 2; x < 38; ++x)
            EXPECT_EQ(b.row(y)[x], 0u);
}

TEST(RoundedOutlineTest, WithoutRoundingItIsTheRectangle) {
    qv::PixelBuffer b = filled(10, 8, 0);
    qv::strokeRoundedRect(b, 1, 1, 7, 5, 0, 0xFF0000FF);
    EXPECT_EQ(count(b, 0xFF0000FF), 2 * (7 + 5));
}

TEST(RoundedOutlineTest, AnOutlineBeyondTheBufferDrawsOnlyWhatFalls) {
    const struct {
        int x, y, w, h, d;
    } cases[] = {{-5, -5, 30, 30, 8},
                 {-1000000, 3, 2000000, 2, 1000000},
                 {2, 2, -1, 4, 2},
                 {100, 100, 5, 5, 2}};
    for (const auto& c : cases) {
        qv::PixelBuffer b = filled(16, 12, 0);
        qv::strokeRoundedRect(b, c.x, c.y, c.w, c.h, c.d, 0xFFFFFFFF);
        EXPECT_EQ(count(b, 0) + count(b, 0xFFFFFFFF), 16 * 12);
    }
}

TEST(GlowTest, TheHaloSpreadsAroundTheGlyphs) {
    // One covered pixel in the middle of 9 x 9.
    std::vector<int> mask(81, 0);
    mask[4 * 9 + 4] = 255;
    const std::vector<int> halo = qv::haloOf(mask, 9, 9, 4, 255);
    ASSERT_EQ(halo.size(), 81u);
    // Symmetric, strongest in the middle, gone far away.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            EXPECT_EQ(halo[y * 9 + x], halo[(8 - y) * 9 + x]);
            EXPECT_EQ(halo[y * 9 + x], halo[x * 9 + y]);
            EXPECT_LE(halo[y * 9 + x], halo[4 * 9 + 4]);
        }
    EXPECT_GT(halo[4 * 9 + 4], 0);
    EXPECT_GT(halo[4 * 9 + 6], 0);
    EXPECT_EQ(halo[0], 0);
    // Away from the edges (beyond them counts as uncovered) even coverage
    // stays even: doubled, capped at 255, then at the halo's alpha.
    EXPECT_EQ(qv::haloOf(std::vector<int>(400, 255), 20, 20, 4, 235)[10 * 20 + 10], 235);
    EXPECT_EQ(qv::haloOf(std::vector<int>(400, 100), 20, 20, 4, 255)[10 * 20 + 10], 200);
    // A mask of the wrong size gives nothing.
    EXPECT_TRUE(qv::haloOf(std::vector<int>(15, 255), 4, 4, 4, 255).empty());
}

TEST(GlowTest, HaloPixelsArePremultiplied) {
    EXPECT_EQ(qv::haloPixel(235, 0xFFFFFF), 0xEBEBEBEBu);
    EXPECT_EQ(qv::haloPixel(0, 0xFFFFFF), 0u);
    EXPECT_EQ(qv::haloPixel(128, 0x804020), 0x80402010u);
    EXPECT_EQ(qv::haloPixel(999, 0x102030), 0xFF102030u);
}

// The skin's background without a window system: the linear fades, and the
// photo faded, squeezed into the frame and outlined.
#include <gtest/gtest.h>

#include <cstdint>

#include "uikit/format/pixels.h"
#include "uikit/format/skin_background.h"

namespace {

qv::PixelBuffer filled(int w, int h, uint32_t argb) {
    qv::PixelBuffer b;
    b.reset(w, h, argb);
    return b;
}

int channel(uint32_t px, int shift) {
    return static_cast<int>((px >> shift) & 0xFF);
}

// A fade of white over black shows its alpha in every channel.
qv::Fade whiteOverBlack(qv::FadeAxis axis, int start, int length) {
    qv::Fade f;
    f.axis = axis;
    f.definedStart = start;
    f.definedLength = length;
    f.width = f.height = 1000;
    f.rgb = 0xFFFFFF;
    f.from = 20;
    f.to = 250;
    return f;
}

} // namespace

TEST(SkinBackgroundTest, AFadeRunsFromItsFirstAlphaToItsLastAlongItsAxis) {
    const struct {
        const char* what;
        qv::FadeAxis axis;
        int at;       // along the axis
        int expected; // the grey, the fade's alpha over black
    } cases[] = {
        {"first pixel", qv::FadeAxis::Vertical, 10, 21},           // 20 + 230 * 0.5 / 100
        {"middle", qv::FadeAxis::Vertical, 60, 136},               // 20 + 230 * 50.5 / 100
        {"last pixel", qv::FadeAxis::Vertical, 109, 249},          // 20 + 230 * 99.5 / 100
        {"tiled past the end", qv::FadeAxis::Vertical, 110, 21},   // starts again
        {"across: first pixel", qv::FadeAxis::Horizontal, 10, 21}, //
        {"across: last pixel", qv::FadeAxis::Horizontal, 109, 249},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qv::PixelBuffer b = filled(120, 120, 0xFF000000);
        qv::applyFade(b, whiteOverBlack(c.axis, 10, 100));
        const bool vertical = c.axis == qv::FadeAxis::Vertical;
        const uint32_t px = vertical ? b.row(c.at)[7] : b.row(7)[c.at];
        EXPECT_EQ(px >> 24, 0xFFu);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(channel(px, shift), c.expected, 1);
        // Constant across the other axis.
        EXPECT_EQ(vertical ? b.row(c.at)[100] : b.row(100)[c.at], px);
    }
}

TEST(SkinBackgroundTest, AFadeCoversOnlyItsRectangleClippedToTheBuffer) {
    qv::Fade f = whiteOverBlack(qv::FadeAxis::Vertical, 0, 10);
    f.left = 3;
    f.top = 2;
    f.width = 4;
    f.height = 50; // past the bottom
    qv::PixelBuffer b = filled(8, 6, 0xFF000000);
    qv::applyFade(b, f);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 3 && x < 7 && y >= 2;
            EXPECT_EQ(b.row(y)[x] != 0xFF000000u, inside) << x << "," << y;
        }
    // Wholly outside: nothing changes.
    f.left = 8;
    qv::PixelBuffer untouched = filled(8, 6, 0xFF000000);
    qv::applyFade(untouched, f);
    EXPECT_EQ(untouched.pixels, filled(8, 6, 0xFF000000).pixels);
}

TEST(SkinBackgroundTest, TheBackgroundIsThePhotoFadedSqueezedAndOutlined) {
    constexpr int w = 60, h = 50;
    constexpr uint32_t average = 0x404040;
    const uint32_t outer = 0x96808080, inner = 0x8CFFFFFF;
    // A photo wider and taller than the window: its bottom fade begins at
    // row 54 - 50 + 1 = 5 (f = max(50, 80 / 5)); its right fade, at column
    // 80 - 50 + 1 = 31, covers the right half of the window.
    const qv::PixelBuffer photo = filled(w, h, 0xFFFFFFFF);
    const qv::PixelBuffer base =
        qv::prepareBackground({photo, average, 80, 54}, w, h, outer, inner);
    ASSERT_EQ(base.width, w);
    ASSERT_EQ(base.height, h);
    // The frame lines on the edges, the photo inside them.
    EXPECT_EQ(base.row(25)[0], qv::premultiplied(outer));
    EXPECT_EQ(base.row(0)[30], qv::premultiplied(outer));
    EXPECT_EQ(base.row(2)[10] >> 24, 0xFFu);
    // Top left: white photo; lower right: darker, toward the average.
    EXPECT_EQ(base.row(3)[3], 0xFFFFFFFFu);
    EXPECT_LT(channel(base.row(45)[50], 0), channel(base.row(10)[50], 0));
    EXPECT_LT(channel(base.row(10)[50], 0), channel(base.row(10)[10], 0));

    // Without a photo of the window's size: only the frame lines.
    for (const qv::PixelBuffer& none : {qv::PixelBuffer{}, filled(w - 1, h, 0xFFFFFFFF)}) {
        const qv::PixelBuffer lines =
            qv::prepareBackground({none, average, 80, 54}, w, h, outer, inner);
        EXPECT_EQ(lines.row(25)[0], qv::premultiplied(outer));
        EXPECT_EQ(lines.row(25)[30], 0u); // transparent inside
    }
}

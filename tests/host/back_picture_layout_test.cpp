/*
 * Checks backPicturePlacement for each background-picture mode against a 100 x 50 area, comparing
 * the rectangle and tiling flag it returns, or no placement when the picture's or the area's width
 * is zero.
 */
#include <gtest/gtest.h>
#include "runtime/format/back_picture_layout.h"
#include "runtime/format/window_properties.h"

using qv::PicturePlacement;
namespace mode = qv::back_picture_mode;

// Fitting keeps the aspect and truncates: 400 x 100 scaled to width 100 is 25 high with top (50 -
// 25) / 2 = 12; 100 x 400 scaled to height 50 is 12 wide with left (100 - 12) / 2 = 44.
TEST(BackPictureLayout, EachModePlacesThePicture) {
    struct Case {
        const char* what;
        int32_t mode;
        int pw, ph, cw, ch;
        std::optional<PicturePlacement> placement;
    } const cases[] = {
        {"natural size at the corner", mode::TopLeft, 30, 20, 100, 50, {{{0, 0, 30, 20}, false}}},
        {"larger than the area: cut, not shrunk",
         mode::TopLeft,
         300,
         20,
         100,
         50,
         {{{0, 0, 300, 20}, false}}},
        {"tiles over the whole area", mode::Tiled, 40, 30, 100, 50, {{{0, 0, 100, 50}, true}}},
        {"smaller: centred at its size",
         mode::FitCentred,
         30,
         20,
         100,
         50,
         {{{35, 15, 30, 20}, false}}},
        {"too wide: fills the width",
         mode::FitCentred,
         400,
         100,
         100,
         50,
         {{{0, 12, 100, 25}, false}}},
        {"too tall: fills the height",
         mode::FitCentred,
         100,
         400,
         100,
         50,
         {{{44, 0, 12, 50}, false}}},
        {"stretched over the area", mode::Stretched, 30, 20, 100, 50, {{{0, 0, 100, 50}, false}}},
        {"an unknown mode is the corner", 9, 30, 20, 100, 50, {{{0, 0, 30, 20}, false}}},
        {"no picture", mode::Stretched, 0, 20, 100, 50, std::nullopt},
        {"no area", mode::Tiled, 30, 20, 0, 50, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::backPicturePlacement(c.mode, c.pw, c.ph, c.cw, c.ch), c.placement) << c.what;
}

// 2000000000 x 500 does not fit in 32 bits, yet the result must be the exact 2:1 shrink: 500 x 250
// with top (500 - 250) / 2 = 125.
TEST(BackPictureLayout, AHugePictureShrinksWithoutOverflow) {
    const auto p = qv::backPicturePlacement(mode::FitCentred, 2000000000, 1000000000, 500, 500);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->rect, (qv::PictureRect{0, 125, 500, 250}));
}

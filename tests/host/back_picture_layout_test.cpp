#include <gtest/gtest.h>
#include "runtime/format/back_picture_layout.h"
#include "runtime/format/window_properties.h"

using qv::PictureRect;
namespace mode = qv::back_picture_mode;

TEST(BackPictureLayout, EachModePlacesThePicture) {
    struct Case {
        const char* what;
        int32_t mode;
        int pw, ph, cw, ch;
        std::vector<PictureRect> rects;
    } const cases[] = {
        {"natural size at the corner", mode::TopLeft, 30, 20, 100, 50, {{0, 0, 30, 20}}},
        {"larger than the area: cut, not shrunk",
         mode::TopLeft,
         300,
         20,
         100,
         50,
         {{0, 0, 300, 20}}},
        {"tiles cover the area, the last ones cut",
         mode::Tiled,
         40,
         30,
         100,
         50,
         {{0, 0, 40, 30},
          {40, 0, 40, 30},
          {80, 0, 40, 30},
          {0, 30, 40, 30},
          {40, 30, 40, 30},
          {80, 30, 40, 30}}},
        {"smaller: centred at its size", mode::FitCentred, 30, 20, 100, 50, {{35, 15, 30, 20}}},
        {"too wide: fills the width", mode::FitCentred, 400, 100, 100, 50, {{0, 12, 100, 25}}},
        {"too tall: fills the height", mode::FitCentred, 100, 400, 100, 50, {{44, 0, 12, 50}}},
        {"stretched over the area", mode::Stretched, 30, 20, 100, 50, {{0, 0, 100, 50}}},
        {"an unknown mode is the corner", 9, 30, 20, 100, 50, {{0, 0, 30, 20}}},
        {"no picture", mode::Stretched, 0, 20, 100, 50, {}},
        {"no area", mode::Tiled, 30, 20, 0, 50, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::backPicturePlacements(c.mode, c.pw, c.ph, c.cw, c.ch), c.rects) << c.what;
}

TEST(BackPictureLayout, AHugePictureShrinksWithoutOverflow) {
    const auto r = qv::backPicturePlacements(mode::FitCentred, 2000000000, 1000000000, 500, 500);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], (PictureRect{0, 125, 500, 250}));
}

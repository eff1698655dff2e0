#include "runtime/format/back_picture_layout.h"
#include "runtime/format/window_properties.h"

namespace qv {

std::vector<PictureRect> backPicturePlacements(int32_t mode, int pw, int ph, int cw, int ch) {
    if (pw <= 0 || ph <= 0 || cw <= 0 || ch <= 0) return {};
    switch (mode) {
    case back_picture_mode::Tiled: {
        std::vector<PictureRect> tiles;
        for (int y = 0; y < ch; y += ph)
            for (int x = 0; x < cw; x += pw)
                tiles.push_back({x, y, pw, ph});
        return tiles;
    }
    case back_picture_mode::FitCentred: {
        int w = pw, h = ph;
        if (w > cw || h > ch) {
            // The side that limits the scale fills the area; the other keeps
            // the proportion (64-bit products: no overflow for any picture).
            if (static_cast<int64_t>(pw) * ch > static_cast<int64_t>(ph) * cw) {
                w = cw;
                h = static_cast<int>(static_cast<int64_t>(ph) * cw / pw);
            } else {
                h = ch;
                w = static_cast<int>(static_cast<int64_t>(pw) * ch / ph);
            }
            if (w < 1) w = 1;
            if (h < 1) h = 1;
        }
        return {{(cw - w) / 2, (ch - h) / 2, w, h}};
    }
    case back_picture_mode::Stretched:
        return {{0, 0, cw, ch}};
    default:
        return {{0, 0, pw, ph}};
    }
}

} // namespace qv

#include "runtime/format/back_picture_layout.h"
#include "runtime/format/window_properties.h"

namespace qv {

std::optional<PicturePlacement> backPicturePlacement(int32_t mode, int pw, int ph, int cw, int ch) {
    if (pw <= 0 || ph <= 0 || cw <= 0 || ch <= 0) return std::nullopt;
    switch (mode) {
    case back_picture_mode::Tiled:
        return PicturePlacement{{0, 0, cw, ch}, true};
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
        return PicturePlacement{{(cw - w) / 2, (ch - h) / 2, w, h}, false};
    }
    case back_picture_mode::Stretched:
        return PicturePlacement{{0, 0, cw, ch}, false};
    default:
        return PicturePlacement{{0, 0, pw, ph}, false};
    }
}

} // namespace qv

// Where the window's background picture is drawn in its client area, for
// each `backPictureMode`. Platform-neutral.
#pragma once
#include <cstdint>
#include <optional>

namespace qv {

struct PictureRect {
    int x, y, w, h;
    bool operator==(const PictureRect&) const = default;
};

struct PicturePlacement {
    PictureRect rect; // where the picture goes
    bool tiled;       // the rect is filled with copies at natural size from (0, 0)

    bool operator==(const PicturePlacement&) const = default;
};

// Where a picture of pw x ph pixels is drawn in a client area of cw x ch:
//  - TopLeft: once, at its natural size, at (0, 0);
//  - Tiled: at its natural size, repeated from (0, 0) over the whole area;
//  - FitCentred: centred; shrunk to fit, keeping its proportions, when it is
//    larger than the area, else at its natural size;
//  - Stretched: over the whole area.
// A mode outside 0 to 3 draws as TopLeft. Nothing for an empty picture or area.
std::optional<PicturePlacement> backPicturePlacement(int32_t mode, int pw, int ph, int cw, int ch);

} // namespace qv

// Where the window's background picture is drawn in its client area, for
// each `backPictureMode`. Platform-neutral.
#pragma once
#include <cstdint>
#include <vector>

namespace qv {

struct PictureRect {
    int x, y, w, h;
    bool operator==(const PictureRect&) const = default;
};

// The rectangles a picture of pw x ph pixels is drawn into, in a client
// area of cw x ch:
//  - TopLeft: once, at its natural size, at (0, 0);
//  - Tiled: at its natural size, repeated from (0, 0) until the area is covered;
//  - FitCentred: centred; shrunk to fit, keeping its proportions, when it is
//    larger than the area, else at its natural size;
//  - Stretched: over the whole area.
// A mode outside 0 to 3 draws as TopLeft. Nothing for an empty picture or area.
std::vector<PictureRect> backPicturePlacements(int32_t mode, int pw, int ph, int cw, int ch);

} // namespace qv

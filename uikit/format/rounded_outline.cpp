#include "uikit/format/rounded_outline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "uikit/format/scene_math.h"

namespace qv {

void strokeRoundedRect(PixelBuffer& target, int x, int y, int w, int h, int d, uint32_t argb) {
    if (!target || w < 0 || h < 0) return;
    // The pixels of the outline, by index; each is blended once.
    std::vector<size_t> on;
    auto plot = [&](int64_t px, int64_t py) {
        if (px >= 0 && py >= 0 && px < target.width && py < target.height)
            on.push_back(static_cast<size_t>(py) * target.width + static_cast<size_t>(px));
    };
    // Only the rows and columns of the buffer are walked.
    auto from = [](int64_t v) { return std::max<int64_t>(v, 0); };
    d = std::clamp(d, 0, std::min(w, h));
    const int r = d / 2;
    const int64_t right = int64_t{x} + w, bottom = int64_t{y} + h;
    for (int64_t i = from(int64_t{x} + r); i <= std::min<int64_t>(right - r, target.width - 1);
         ++i) {
        plot(i, y);
        plot(i, bottom);
    }
    for (int64_t j = from(int64_t{y} + r); j <= std::min<int64_t>(bottom - r, target.height - 1);
         ++j) {
        plot(x, j);
        plot(right, j);
    }
    // Quarter arcs, thin: where the arc is flatter than 45 degrees one pixel
    // per column, elsewhere one per row, each the nearest to the arc.
    const double radius = d / 2.0, reach = radius / std::sqrt(2.0);
    const auto nearest = [](double v) { return static_cast<int64_t>(std::floor(v + 0.5)); };
    const struct {
        double cx, cy;
        int sx, sy; // the corner's direction from the ellipse's centre
    } corners[] = {
        {x + radius, y + radius, -1, -1},
        {static_cast<double>(right) - radius, y + radius, 1, -1},
        {static_cast<double>(right) - radius, static_cast<double>(bottom) - radius, 1, 1},
        {x + radius, static_cast<double>(bottom) - radius, -1, 1}};
    for (const auto& c : corners) {
        const int64_t px0 = std::max<double>(std::ceil(c.cx - reach), 0);
        const int64_t px1 = std::min<double>(std::floor(c.cx + reach), target.width - 1);
        for (int64_t px = px0; px <= px1; ++px) {
            const double dx = static_cast<double>(px) - c.cx;
            if (dx * c.sx < 0) continue;
            plot(px, nearest(c.cy + c.sy * std::sqrt(std::max(0.0, radius * radius - dx * dx))));
        }
        const int64_t py0 = std::max<double>(std::ceil(c.cy - reach), 0);
        const int64_t py1 = std::min<double>(std::floor(c.cy + reach), target.height - 1);
        for (int64_t py = py0; py <= py1; ++py) {
            const double dy = static_cast<double>(py) - c.cy;
            if (dy * c.sy < 0) continue;
            plot(nearest(c.cx + c.sx * std::sqrt(std::max(0.0, radius * radius - dy * dy))), py);
        }
    }
    std::sort(on.begin(), on.end());
    on.erase(std::unique(on.begin(), on.end()), on.end());
    const uint32_t colour = premultiplied(argb);
    for (size_t i : on)
        target.pixels[i] = blendPixel(colour, target.pixels[i], 255);
}

} // namespace qv

// The halo behind a text's glyphs: their coverage blurred, strengthened and
// coloured, as premultiplied pixels.
#pragma once
#include <cstdint>
#include <vector>

namespace qv {

// A glyph coverage mask (0 to 255 a pixel, rows of `width`) turned into the
// halo's alpha: two box blurs each way of radius max(1, blur / 2), doubled
// and capped at 255, then scaled by alpha / 255. A mask of another size than
// width x height comes back empty.
std::vector<int> haloOf(std::vector<int> mask, int width, int height, int blur, uint8_t alpha);

// One halo pixel: `rgb` (0x00RRGGBB) at alpha a (0 to 255), premultiplied.
uint32_t haloPixel(uint32_t a, uint32_t rgb);

} // namespace qv

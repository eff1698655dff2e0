// Caption material on arbitrary bytes: splitting, lists, packs, items and the
// strip built from them must not crash, and every view must stay inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "uikit/format/caption_strip.h"
#include "uikit/format/material_pack.h"

namespace {

// Aborts when a non-empty view points outside the input; an empty view passes whatever its pointer
// holds, since nothing is read through it.
void mustLieIn(std::string_view part, std::string_view whole) {
    if (part.empty()) return;
    if (part.data() < whole.data() || part.data() + part.size() > whole.data() + whole.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);

    const qv::MaterialList list = qv::readMaterialList(in, 8);
    // The list may hold no more members than its count says, and each member must be a view into
    // the input.
    if (list.members.size() > list.count) std::abort();
    for (std::string_view m : list.members)
        mustLieIn(m, in);

    const std::vector<qv::ButtonMaterial> packs = qv::loadButtonMaterials(in);
    std::vector<qv::CaptionStrip::Size> sizes;
    for (const qv::ButtonMaterial& b : packs) {
        // A pack marked invalid must carry no numbers and a zero code.
        if (!b.valid && (!b.numbers.empty() || b.code() != 0)) std::abort();
        for (const auto& item : b.slots) {
            if (!item) continue;
            mustLieIn(item->data, in);
            mustLieIn(item->picture, in);
        }
        // Each pack gets a width of its number count modulo 64, so 0 to 63, and a height of 20.
        sizes.push_back({static_cast<int32_t>(b.numbers.size() % 64), 20});
    }

    qv::CaptionStrip strip;
    strip.setFromPacks(packs, sizes);
    strip.layout(502);
    // Widened to 64 bits so that left minus one and the added width cannot overflow; the sweep
    // runs from one pixel before the strip to one past its far edge.
    const int64_t from = int64_t{strip.left()} - 1, to = from + strip.width() + 2;
    // Steps of 3 with x - from under 300 give at most 100 points, so a wide strip stays quick;
    // each point gets move, press and release in that order.
    for (int64_t x = from; x <= to && x - from < 300; x += 3) {
        // Points outside int32 are skipped rather than wrapped.
        if (x < INT32_MIN || x > INT32_MAX) continue;
        const int32_t px = static_cast<int32_t>(x);
        strip.move(px, 10);
        strip.press(qv::PointerButton::Left, px, 10);
        strip.release(qv::PointerButton::Left, px, 10);
    }
    strip.leave();
    return 0;
}

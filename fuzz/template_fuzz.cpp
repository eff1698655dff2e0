// Template and window-property readers on arbitrary bytes: they must answer
// (a template or nothing) without reading outside the input; and what is
// worked out from what they read (menus, shortcut keys, cursors, styles, where the
// background picture goes) must hold for any values.
#include <cstddef>
#include <cstdint>
#include "runtime/core/menu_model.h"
#include "runtime/core/shortcut_keys.h"
#include "runtime/format/back_picture_layout.h"
#include "runtime/format/template.h"
#include "runtime/format/unit_cursor.h"
#include "runtime/format/window_properties.h"
#include "runtime/format/window_style.h"

namespace {
void workOut(const qv::WindowProperties& p, const qv::UnitRecord* u) {
    qv::FrameGeometry g;
    if (u) {
        g.left = u->left;
        g.top = u->top;
        g.width = u->width;
        g.height = u->height;
    }
    g.screenWidth = 1920;
    g.screenHeight = 1080;
    qv::frameStyle(p, 0, g);
    qv::backPicturePlacement(p.backPictureMode, g.width, g.height, 502, 611);
    qv::backPicturePlacement(p.backPictureMode, 502, 611, g.width, g.height);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto windows = qv::readTemplate(data, size)) {
        for (const auto& w : *windows) {
            qv::acceleratorEntries(qv::menuBarModel(w));
            for (size_t i = 0; i < w.units.size(); ++i) {
                qv::popupModel(w, i);
                qv::decodeShortcut(w.units[i].shortcut);
                qv::readUnitCursor(w.units[i].cursor);
                const auto& p = w.units[i].properties;
                if (auto props = qv::readWindowProperties(p.data(), p.size()))
                    workOut(*props, &w.units[i]);
            }
        }
    }
    if (auto props = qv::readWindowProperties(data, size)) workOut(*props, nullptr);
    return 0;
}

// Template and window-property readers on arbitrary bytes: they must answer
// (a template or nothing) without reading outside the input.
#include <cstddef>
#include <cstdint>
#include "runtime/core/menu_model.h"
#include "runtime/format/template.h"
#include "runtime/format/window_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto windows = qv::readTemplate(data, size)) {
        for (const auto& w : *windows) {
            qv::menuBarModel(w);
            for (size_t i = 0; i < w.units.size(); ++i) {
                qv::popupModel(w, i);
                const auto& p = w.units[i].properties;
                qv::readWindowProperties(p.data(), p.size());
            }
        }
    }
    qv::readWindowProperties(data, size);
    return 0;
}

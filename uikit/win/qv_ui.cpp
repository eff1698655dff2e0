#include "uikit/win/qv_ui.h"

#include <iterator>

#include "runtime/format/unit_id.h"
#include "runtime/notify_link.h"
#include "uikit/win/browsebox.h"
#include "uikit/win/pictures.h"
#include "uikit/win/windowex_skin.h"

namespace qv {

namespace {

NotifyLink g_framework;

intptr_t componentNotify(int code, intptr_t first, intptr_t) {
    g_framework.onComponentCode(code, first);
    // GDI+ from the kit's start to its end: it decodes and draws the skin's pictures.
    if (code == component_code::Start) ui::startGdiplus();
    if (code == component_code::End) ui::endGdiplus();
    return 0;
}

// The kit's unit types.
const TypeDescription kTypes[] = {
    {type::WindowEx, UnitKind::WindowOrControl, /*frameworkHides=*/true, /*hasPages=*/false,
     &ui::WindowExSkin::create},
    {type::BrowseboxEx, UnitKind::WindowOrControl, /*frameworkHides=*/true, /*hasPages=*/false,
     &ui::Browsebox::create},
};

} // namespace

const Component kQvUiComponent = {"QV_UI", &componentNotify, kTypes, std::size(kTypes)};

namespace ui {

NotifyFn notifySystem() {
    return g_framework.get();
}

void raiseEvent(uint32_t windowId, uint32_t unitId, int32_t event, intptr_t first,
                intptr_t second) {
    g_framework.raise(windowId, unitId, event, first, second);
}

void endComponents() {
    g_framework.call(notify::EndComponents);
}

void unitDestroyed(uint32_t windowId, uint32_t unitId) {
    g_framework.unitDestroyed(windowId, unitId);
}

} // namespace ui

} // namespace qv

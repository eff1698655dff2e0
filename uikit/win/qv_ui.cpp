#include "uikit/win/qv_ui.h"

#include <iterator>

#include "runtime/format/unit_id.h"
#include "uikit/win/browsebox.h"
#include "uikit/win/pictures.h"
#include "uikit/win/windowex_skin.h"

namespace qv {

namespace {

NotifyFn g_notify = nullptr;

intptr_t componentNotify(int code, intptr_t first, intptr_t) {
    if (code == component_code::Start) g_notify = reinterpret_cast<NotifyFn>(first);
    if (code == component_code::End) {
        g_notify = nullptr;
        ui::endGdiplus();
    }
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
    return g_notify;
}

void raiseEvent(uint32_t windowId, uint32_t unitId, int32_t event, intptr_t first,
                intptr_t second) {
    if (!g_notify) return;
    EventRecord record;
    record.windowId = windowId;
    record.unitId = unitId;
    record.event = event;
    record.argCount = 2;
    record.args[0] = first;
    record.args[1] = second;
    g_notify(notify::RaiseEvent, reinterpret_cast<intptr_t>(&record), 0);
}

void unitDestroyed(uint32_t windowId, uint32_t unitId) {
    if (g_notify) g_notify(notify::UnitDestroyed, windowId, unitId);
}

} // namespace ui

} // namespace qv

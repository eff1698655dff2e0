// The framework commands the program's handlers call.
#include "runtime/format/unit_id.h"
#include "runtime/win/framework_state.h"
#include "runtime/win/framework_seams.h"

namespace qv {
using namespace detail;

void DestroyWindowCommand(TaggedValue*, uint32_t argCount, const TaggedValue* args) {
    if (argCount < 1) return;
    const uint32_t windowId = refWindow(args[0]), unitId = refUnit(args[0]);
    const int wi = windowIndex(windowId);
    if (wi < 0) FatalRunTimeError(fatal_text::NoSuchUnit, 0);
    if (unitId == 0 || idKind(unitId) == kind::OwnUnit) {
        FrameWindow* fw = frameOf(wi);
        if (!fw || !IsWindow(fw->hwnd())) FatalRunTimeError(fatal_text::NoSuchUnit, 0);
        fw->markClosing();
        const bool now = argCount > 1 && args[1].type != 0 && args[1].value != 0;
        if (now)
            SendMessageA(fw->hwnd(), msg::DeferredDestroy, 0, 0);
        else
            PostMessageA(fw->hwnd(), msg::DeferredDestroy, 0, 0);
        return;
    }
    UnitObject* o = unitObject(windowId, unitId);
    if (!o) FatalRunTimeError(fatal_text::NoSuchUnit, 0);
    DestroyWindow(o->hwnd());
}

void PopupTrayMenuCommand(TaggedValue*, uint32_t argCount, const TaggedValue* args) {
    if (argCount < 2) return;
    State& s = st();
    const int wi = windowIndex(refWindow(args[0]));
    if (wi < 0) FatalRunTimeError(fatal_text::NoSuchUnit, 0);
    const TemplateWindow& tw = s.windows[wi];
    FrameWindow* fw = frameOf(wi);
    if (refWindow(args[1]) != tw.id || !fw || !IsWindow(fw->hwnd())) return;
    const int pos = findUnit(tw, refUnit(args[1]));
    if (pos < 0 || !tw.units[pos].isMenu) return;
    const auto rows = popupModel(tw, static_cast<size_t>(pos));
    if (!rows) return;
    MenuHandle popup = buildMenu(*rows, false);
    if (!popup) return;
    POINT pt = {};
    GetCursorPos(&pt);
    SetForegroundWindow(fw->hwnd());
    // Anchored 5 pixels up and left of the pointer, right-aligned there, so
    // the menu opens beside the tray icon rather than under the pointer. Only
    // the left button chooses a row (no TPM_RIGHTBUTTON). The WM_NULL after
    // it lets a menu owned by a background window close properly.
    const UINT flags = TPM_RIGHTALIGN;
    const int x = pt.x - 5, y = pt.y - 5;
    if (seams::trackPopupMenu)
        seams::trackPopupMenu(popup.get(), flags, x, y, fw->hwnd());
    else
        TrackPopupMenu(popup.get(), flags, x, y, 0, fw->hwnd(), nullptr);
    PostMessageA(fw->hwnd(), WM_NULL, 0, 0);
}

} // namespace qv

// Creating a loaded window and its units from the template, step by step.
#include "runtime/core/window_events.h"
#include "runtime/format/bytes.h"
#include "runtime/format/unit_cursor.h"
#include "runtime/format/unit_id.h"
#include "runtime/notify_link.h"
#include "runtime/win/framework_seams.h"
#include "runtime/win/framework_state.h"
#include "runtime/win/startup_trace.h"

namespace qv {
using namespace detail;

namespace {

// A window that exists is only activated, or restored when minimised; one
// whose close is pending is finished off first so that it can be built anew.
// True when the window exists and nothing is to be built.
bool activateExisting(int wi) {
    FrameWindow* fw = frameOf(wi);
    if (!fw || !IsWindow(fw->hwnd())) return false;
    if (!fw->closing()) {
        if (IsIconic(fw->hwnd()))
            ShowWindow(fw->hwnd(), SW_RESTORE);
        else
            SetActiveWindow(fw->hwnd());
        return true;
    }
    SendMessageA(fw->hwnd(), msg::DeferredDestroy, 0, 0);
    return false;
}

// Position 0 (the window's own unit) first, then from the last position
// down to 1, passing over the menu units.
std::vector<size_t> creationOrder(const TemplateWindow& tw) {
    std::vector<size_t> order{0};
    for (size_t pos = tw.units.size() - 1; pos >= 1; --pos)
        if (!tw.units[pos].isMenu) order.push_back(pos);
    return order;
}

// What a unit's create operation is given, but for its parent, control id and menu.
CreateParams unitParams(const TemplateWindow& tw, const UnitRecord& u, const TypeDescription& td,
                        bool& shown) {
    CreateParams p;
    p.data = reinterpret_cast<const uint8_t*>(u.properties.data());
    p.size = static_cast<uint32_t>(u.properties.size());
    p.style = (u.flags & unit_flags::TabStop) ? WS_TABSTOP : 0;
    shown = false;
    if (!td.frameworkHides) {
        if (u.flags & unit_flags::Disabled) p.style |= WS_DISABLED;
        shown = (u.flags & unit_flags::Visible) != 0;
    }
    p.left = u.left;
    p.top = u.top;
    p.width = u.width;
    p.height = u.height;
    p.windowId = tw.id;
    p.unitId = u.id;
    return p;
}

// Creates every unit in creation order into the window's object slots; the
// window's own unit takes the menu bar. On failure what was made is undone
// (the window's destruction takes its units and menu bar) and 0 comes back.
HWND createUnits(int wi, HWND owner, MenuHandle& bar, const std::vector<size_t>& order,
                 std::vector<bool>& shown) {
    const TemplateWindow& tw = st().windows[wi];
    LiveWindow& lw = st().live[wi];
    HWND main = nullptr;
    int nextId = 100; // control ids: 100, 110, 120, ... in creation order
    auto fail = [&main]() -> HWND {
        if (main) DestroyWindow(main);
        return nullptr;
    };
    for (size_t pos : order) {
        const UnitRecord& u = tw.units[pos];
        const TypeDescription* td = typeDescription(u.typeCode);
        if (!td || !td->create) return fail();
        bool show = false;
        CreateParams p = unitParams(tw, u, *td, show);
        shown[pos] = show;
        if (pos == 0) {
            p.parent = owner;
            p.controlId = 0;
            p.menu = bar.get();
        } else {
            p.parent = main;
            p.controlId = nextId;
            nextId += 10;
        }
        UnitObject* obj = td->create(p);
        if (pos == 0) {
            if (!obj || !IsWindow(obj->hwnd())) {
                // A window that the system began and then gave up on (its
                // creation messages refused) took the menu bar down with it.
                if (bar && !IsMenu(bar.get())) bar.release();
                return nullptr;
            }
            bar.release(); // the window's own from now on
            main = obj->hwnd();
        }
        if (!obj) return fail();
        lw.objects[pos] = obj;
        trace::mark("unit created", static_cast<int64_t>(pos));
    }
    return main;
}

// Each unit's window becomes a child of its parent unit's (the window's for
// parent 0), then the units stack in stored order, the first on top.
void arrangeUnits(const TemplateWindow& tw, const LiveWindow& lw, HWND main) {
    auto hwndOfUnit = [&](uint32_t unitId) -> HWND {
        if (unitId == 0) return main;
        const int p = findUnit(tw, unitId);
        return p >= 0 && lw.objects[p] ? lw.objects[p]->hwnd() : main;
    };
    for (size_t pos = 1; pos < tw.units.size(); ++pos) {
        if (tw.units[pos].isMenu || !lw.objects[pos]) continue;
        HWND parent = hwndOfUnit(tw.units[pos].parent);
        if (GetParent(lw.objects[pos]->hwnd()) != parent)
            SetParent(lw.objects[pos]->hwnd(), parent);
    }
    for (size_t pos = 1; pos < tw.units.size(); ++pos) {
        if (tw.units[pos].isMenu || !lw.objects[pos]) continue;
        size_t prev = pos;
        while (--prev >= 1)
            if (!tw.units[prev].isMenu && tw.units[prev].parent == tw.units[pos].parent) break;
        const UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
        if (prev == 0)
            SetWindowPos(lw.objects[pos]->hwnd(), HWND_TOP, 0, 0, 0, 0, flags);
        else if (lw.objects[prev])
            SetWindowPos(lw.objects[pos]->hwnd(), lw.objects[prev]->hwnd(), 0, 0, 0, 0, flags);
    }
}

// The cursor a unit's cursor field stores, owned by the unit's cursor slot.
HCURSOR makeUnitCursor(std::string_view field) {
    const UnitCursor c = readUnitCursor(field);
    if (c.kind == UnitCursor::System) {
        // A copy of the shared system cursor, so that the slot owns what it holds.
        HCURSOR shared = LoadCursorA(nullptr, MAKEINTRESOURCEA(c.systemId));
        return shared ? reinterpret_cast<HCURSOR>(CopyIcon(reinterpret_cast<HICON>(shared)))
                      : nullptr;
    }
    if (c.kind == UnitCursor::File) {
        // A cursor resource is the image behind its hot spot (two 16-bit numbers).
        ByteWriter resource;
        resource.u16(c.hotX);
        resource.u16(c.hotY);
        resource.bytes(c.image);
        constexpr DWORD kResourceFormat = 0x30000;
        return reinterpret_cast<HCURSOR>(
            CreateIconFromResourceEx(resource.out().data(), static_cast<DWORD>(resource.size()),
                                     FALSE, kResourceFormat, 0, 0, LR_DEFAULTCOLOR));
    }
    return nullptr;
}

// Each non-menu unit's cursor slot gets the cursor its cursor field stores.
void makeCursors(const TemplateWindow& tw, LiveWindow& lw) {
    for (size_t pos = 0; pos < tw.units.size(); ++pos)
        if (!tw.units[pos].isMenu && lw.objects[pos])
            lw.cursors[pos] = makeUnitCursor(tw.units[pos].cursor);
}

// `message` to every unit's window, from the last position down to the window's own.
void sendToUnits(const TemplateWindow& tw, const LiveWindow& lw, UINT message) {
    for (size_t pos = tw.units.size(); pos-- > 0;)
        if (!tw.units[pos].isMenu && lw.objects[pos])
            SendMessageA(lw.objects[pos]->hwnd(), message, 0, 0);
}

// Created, Moved and Resized, each only while the window still exists (a
// handler may destroy it).
void raiseFirstEvents(uint32_t windowId, HWND main) {
    for (int32_t event : {window_event::Created, window_event::Moved, window_event::Resized}) {
        if (!IsWindow(main)) return;
        raiseEvent(&NotifySystem, windowId, 0, event);
    }
}

} // namespace

bool CreateTemplateWindow(uint32_t windowId, HWND owner) {
    State& s = st();
    const int wi = windowIndex(windowId);
    if (wi < 0 || !s.events) return false;
    const TemplateWindow& tw = s.windows[wi];
    if (tw.units.empty()) return false;
    LiveWindow& lw = s.live[wi];
    if (activateExisting(wi)) return true;

    EventHold hold(&NotifySystem); // resumed on every return
    lw.clear(tw.units.size());
    const bool hasMenus = menuRun(tw).count > 0;
    const auto barModel = hasMenus ? menuBarModel(tw) : std::vector<MenuNode>();
    MenuHandle bar = hasMenus ? buildMenu(barModel, true, &lw.dropDowns) : MenuHandle();
    AcceleratorHandle accelerators = acceleratorTable(barModel);

    const std::vector<size_t> order = creationOrder(tw);
    std::vector<bool> shown(tw.units.size(), false);
    const HWND main = createUnits(wi, owner, bar, order, shown);
    if (!main) return false;
    arrangeUnits(tw, lw, main);
    makeCursors(tw, lw);
    sendToUnits(tw, lw, msg::UnitsCreated);
    SendMessageA(main, msg::LayoutDocked, 0, 0);
    for (size_t i = 1; i < order.size(); ++i)
        if (lw.objects[order[i]])
            ShowWindow(lw.objects[order[i]]->hwnd(), shown[order[i]] ? SW_SHOWNA : SW_HIDE);
    if (FrameWindow* fw = frameOf(wi)) fw->setAccelerators(std::move(accelerators));

    hold.resume();
    if (FrameWindow* fw = frameOf(wi)) fw->noteGeometry();
    raiseFirstEvents(tw.id, main);
    if (FrameWindow* fw = frameOf(wi); fw && IsWindow(main) && shown[0]) fw->show();
    trace::mark("window shown");

    // The units' last word may move the focus; it goes back where it was.
    HWND focus = GetFocus();
    sendToUnits(tw, lw, msg::CreationDone);
    if (focus && GetFocus() != focus && IsWindow(focus)) SetFocus(focus);
    if (FrameWindow* fw = frameOf(wi)) fw->setLoaded();
    return true;
}

void LoadStartWindow(uint32_t windowId) {
    if (seams::startCall) seams::startCall(seams::StartCall::LoadStartWindow, windowId, 0);
    if (windowIndex(windowId) < 0 || !CreateTemplateWindow(windowId, nullptr))
        FatalRunTimeError(fatal_text::StartWindowFailed, 0);
}

} // namespace qv

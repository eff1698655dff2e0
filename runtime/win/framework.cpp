#include "runtime/win/framework.h"
#include <ole2.h>
#include <memory>
#include <string>
#include "runtime/core/fatal_message.h"
#include "runtime/core/menu_model.h"
#include "runtime/core/shortcut_keys.h"
#include "runtime/format/unit_id.h"
#include "runtime/core/window_events.h"
#include "runtime/notify_link.h"
#include "runtime/win/check.h"
#include "runtime/win/framework_testing.h"
#include "runtime/win/handles.h"
#include "runtime/win/program_folder.h"
#include "runtime/win/window_unit.h"

namespace qv {
namespace {

// What the framework keeps of a loaded window while it exists; all empty
// when the window is not created, which is the template's stored state.
struct LiveWindow {
    std::vector<UnitObject*> objects;
    std::vector<HCURSOR> cursors;
    // The first menu slot: the drop-down made for a menu unit with items,
    // while the window's menu bar (which owns it) exists.
    std::vector<HMENU> dropDowns;
    void clear(size_t units) {
        objects.assign(units, nullptr);
        cursors.assign(units, nullptr);
        dropDowns.assign(units, nullptr);
    }
};

enum { GroupMedia, GroupDatabase, GroupCount };

class Host : public EventHost {
  public:
    TypeKind kindOf(uint32_t typeCode) override;
    void dispatchWaiting() override;
    [[noreturn]] void fatal(std::string_view text) override { FatalRunTimeError(text, 0); }
};

struct State {
    const ProgramHeader* header = nullptr;
    std::vector<TemplateWindow> windows;
    std::vector<LiveWindow> live;
    Host host;
    std::unique_ptr<Events> events;
    int holdBeforeTemplate = 0;
    std::vector<void (*)()> atExit;
    std::vector<const Component*> components;
    OutsideRoutineGroup groups[GroupCount];
    HWND hiddenOwner = nullptr;
    DWORD mainThread = 0;
    bool oleStarted = false;
    bool loopEntered = false;
    bool ending = false;
    int lastCode = 0;
};

State& st() {
    static State s;
    return s;
}

// Memory set aside at start and given back when a fatal error is reported,
// so that the box, the end of the program and the system's own work for them
// have room even when the heap is exhausted.
void* g_reserve = nullptr;
constexpr size_t kReserveBytes = 64 * 1024;
bool g_readingTemplate = false;
bool g_reportingFatal = false;

const TypeDescription* typeDescription(uint32_t typeCode) {
    const uint32_t component = typeCode >> 16;
    State& s = st();
    if (component == 0 || component > s.components.size()) return nullptr;
    const Component* c = s.components[component - 1];
    for (size_t i = 0; c && i < c->typeCount; ++i)
        if (c->types[i].typeCode == typeCode) return &c->types[i];
    return nullptr;
}

TypeKind Host::kindOf(uint32_t typeCode) {
    const TypeDescription* d = typeDescription(typeCode);
    if (!d) return TypeKind::None;
    return d->kind == UnitKind::Menu              ? TypeKind::Menu
           : d->kind == UnitKind::WindowOrControl ? TypeKind::WindowOrControl
                                                  : TypeKind::None;
}

void Host::dispatchWaiting() {
    MSG m;
    // A window that keeps posting to itself cannot hold the framework here for ever.
    for (int guard = 0; guard < 100000; ++guard) {
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) || m.message == WM_QUIT) return;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) return;
        if (m.message == WM_QUIT) { // overtook the one we saw: leave it for the loop
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

int windowIndex(uint32_t windowId) {
    const TemplateWindow* w = findWindow(st().windows, windowId);
    return w ? static_cast<int>(w - st().windows.data()) : -1;
}

FrameWindow* frameOf(int index) {
    if (index < 0) return nullptr;
    LiveWindow& lw = st().live[index];
    if (lw.objects.empty() || !lw.objects[0]) return nullptr;
    return static_cast<FrameWindow*>(lw.objects[0]);
}

bool alive(int index) {
    FrameWindow* fw = frameOf(index);
    return fw && IsWindow(fw->hwnd());
}

// A unit's live object: unit id 0 names the window's own unit.
UnitObject* unitObject(uint32_t windowId, uint32_t unitId) {
    const int wi = windowIndex(windowId);
    if (wi < 0) return nullptr;
    const TemplateWindow& tw = st().windows[wi];
    const int pos = unitId == 0 ? 0 : findUnit(tw, unitId);
    if (pos < 0 || tw.units[pos].isMenu) return nullptr;
    const auto& objs = st().live[wi].objects;
    return static_cast<size_t>(pos) < objs.size() ? objs[pos] : nullptr;
}

void unitDestroyed(uint32_t windowId, uint32_t unitId) {
    const int wi = windowIndex(windowId);
    if (wi < 0) return;
    const TemplateWindow& tw = st().windows[wi];
    LiveWindow& lw = st().live[wi];
    if (unitId != 0 && !tw.units.empty() && unitId != tw.units[0].id) {
        const int pos = findUnit(tw, unitId);
        if (pos < 0 || static_cast<size_t>(pos) >= lw.objects.size()) return;
        if (lw.cursors[pos]) DestroyCursor(lw.cursors[pos]);
        lw.cursors[pos] = nullptr;
        lw.objects[pos] = nullptr;
        return;
    }
    // The window itself: back to the stored state.
    for (HCURSOR c : lw.cursors)
        if (c) DestroyCursor(c);
    lw.clear(tw.units.size());
}

// A menu of the given rows; the drop-downs made go into `dropDowns` by unit
// position when it is given.
MenuHandle buildMenu(const std::vector<MenuNode>& nodes, bool bar,
                     std::vector<HMENU>* dropDowns = nullptr) {
    MenuHandle menu(bar ? CreateMenu() : CreatePopupMenu());
    if (!menu) return {};
    for (const MenuNode& n : nodes) {
        std::string caption(n.caption);
        if (const auto key = decodeShortcut(n.shortcut)) caption += "\t" + key->name;
        const UINT grey = n.greyed ? MF_GRAYED : 0;
        if (n.kind == MenuNode::Separator) {
            AppendMenuA(menu.get(), MF_SEPARATOR, 0, nullptr);
        } else if (n.kind == MenuNode::Popup) {
            MenuHandle sub = buildMenu(n.children, false, dropDowns);
            if (!sub) continue;
            if (dropDowns && n.unitPosition < dropDowns->size())
                (*dropDowns)[n.unitPosition] = sub.get();
            // The drop-down belongs to the menu that holds it from here on.
            if (AppendMenuA(menu.get(), MF_POPUP | MF_STRING | grey,
                            reinterpret_cast<UINT_PTR>(sub.get()), caption.c_str()))
                sub.release();
        } else {
            AppendMenuA(menu.get(), MF_STRING | grey | (n.checked ? MF_CHECKED : 0), n.commandId,
                        caption.c_str());
        }
    }
    return menu;
}

AcceleratorHandle acceleratorTable(const std::vector<MenuNode>& bar) {
    std::vector<ACCEL> table;
    for (const AcceleratorEntry& e : acceleratorEntries(bar))
        table.push_back(ACCEL{e.flags, e.key, e.commandId});
    if (table.empty()) return {};
    return AcceleratorHandle(CreateAcceleratorTableA(table.data(), static_cast<int>(table.size())));
}

LRESULT CALLBACK hiddenOwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == msg::EndFromThread) {
        EndProgram(static_cast<int>(w));
        ExitProcess(static_cast<UINT>(w));
    }
    return DefWindowProcA(h, m, w, l);
}

HWND createHiddenOwner() {
    static const char kClass[] = "QvFrameworkOwner";
    WNDCLASSA wc = {};
    wc.lpfnWndProc = hiddenOwnerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
    wc.lpszClassName = kClass;
    WNDCLASSA known;
    if (!GetClassInfoA(wc.hInstance, kClass, &known)) QV_CHECK(RegisterClassA(&wc));
    return QV_CHECK(CreateWindowExA(WS_EX_TOOLWINDOW, kClass, "", 0, 0, 0, 0, 0, nullptr, nullptr,
                                    wc.hInstance, nullptr));
}

// The executable's folder becomes the current directory.
void enterProgramFolder() {
    std::string folder = programFolder();
    if (folder.empty()) return;
    if (folder.back() == ':') folder += '\\'; // a drive's root
    SetCurrentDirectoryA(folder.c_str());
}

void fillGroups() {
    State& s = st();
    for (auto& g : s.groups) {
        g.start = s.header->returnZeroFirst;
        g.lookup = s.header->returnZeroFirst;
        g.stop = s.header->returnZeroSecond;
        g.dropped = false;
    }
}

intptr_t frameworkNotify(int, intptr_t, intptr_t) {
    return 0;
}

const TypeDescription kFrameworkTypes[] = {
    {type::Window, UnitKind::WindowOrControl, false, false, &FrameWindow::create},
    {type::Menu, UnitKind::Menu, false, false, nullptr},
};

} // namespace

const Component kFrameworkComponent = {"framework", frameworkNotify, kFrameworkTypes, 2};

// ---- framework internals for the window unit ----
namespace framework_internal {
bool loopEntered() {
    return st().loopEntered;
}
bool anyWindowAlive() {
    for (size_t i = 0; i < st().live.size(); ++i)
        if (alive(static_cast<int>(i))) return true;
    return false;
}
HWND hiddenOwner() {
    return st().hiddenOwner;
}
void windowGone(uint32_t windowId) {
    unitDestroyed(windowId, 0);
}
int holdCount() {
    return st().events ? st().events->holdCount() : st().holdBeforeTemplate;
}
bool handleMenuCommand(uint32_t windowId, uint32_t commandId) {
    const int wi = windowIndex(windowId);
    if (wi < 0) return true;
    const TemplateWindow& tw = st().windows[wi];
    const MenuCommand c = menuCommandFor(tw, commandId);
    if (c.kind == MenuCommand::PassOn) return false;
    if (c.kind == MenuCommand::Raise)
        raiseEvent(&NotifySystem, windowId, tw.units[c.unitPosition].id, menu_event::Chosen);
    return true;
}
} // namespace framework_internal

intptr_t NotifySystem(int code, intptr_t first, intptr_t second) {
    State& s = st();
    switch (code) {
    case notify::LoadedWindows:
        return reinterpret_cast<intptr_t>(&s.windows);
    case notify::TypeDescriptionOf:
        return reinterpret_cast<intptr_t>(typeDescription(static_cast<uint32_t>(first)));
    case notify::UnitDestroyed:
        unitDestroyed(static_cast<uint32_t>(first), static_cast<uint32_t>(second));
        return 0;
    case notify::UnitObjectOrNull:
    case notify::UnitObjectOrFatal: {
        UnitObject* o = unitObject(static_cast<uint32_t>(first), static_cast<uint32_t>(second));
        if (!o && code == notify::UnitObjectOrFatal) FatalRunTimeError(fatal_text::NoSuchUnit, 0);
        return reinterpret_cast<intptr_t>(o);
    }
    case notify::RaiseEvent: {
        auto* r = reinterpret_cast<EventRecord*>(first);
        return r && s.events ? s.events->raise(*r) : 0;
    }
    case notify::HoldEvents:
        if (s.events) s.events->hold();
        return 0;
    case notify::ResumeEvents:
        if (s.events) s.events->resume();
        return 0;
    case notify::EndComponents:
        EndComponents();
        return 0;
    }
    return 0;
}

void RegisterAtExit(void (*routine)()) {
    for (auto r : st().atExit)
        if (r == routine) return;
    st().atExit.push_back(routine);
}

intptr_t RunTimeService(int number, intptr_t argument) {
    switch (number) {
    case runtime_service::AddAtExit:
        RegisterAtExit(reinterpret_cast<void (*)()>(argument));
        return 0;
    case runtime_service::Init:
        RunTimeInit(kProgramHeader);
        return 0;
    }
    return 0;
}

intptr_t LookUpOutsideRoutine(size_t group, const char*) {
    if (group >= GroupCount) return 0;
    OutsideRoutineGroup& g = st().groups[group];
    if (g.dropped || !g.start || g.start() == 0) {
        g.dropped = true;
        return 0;
    }
    return g.lookup ? g.lookup() : 0;
}

void RunTimeInit(const ProgramHeader& header) {
    State& s = st();
    SetAsideMemory();
    s.header = &header;
    if (!s.oleStarted && SUCCEEDED(OleInitialize(nullptr))) s.oleStarted = true;
    enterProgramFolder();
    fillGroups();
    s.hiddenOwner = createHiddenOwner();
    s.mainThread = GetCurrentThreadId();
    s.components.assign(header.components, header.components + header.componentCount);
    for (const Component* c : s.components)
        if (c && c->notify)
            c->notify(component_code::Start, reinterpret_cast<intptr_t>(&NotifySystem), 0);
    if (header.templSize == 0) return;
    g_readingTemplate = true;
    auto windows = readTemplate(header.templ, header.templSize);
    g_readingTemplate = false;
    if (!windows) FatalRunTimeError(fatal_text::TemplateUnreadable, 0);
    s.windows = std::move(*windows);
    s.live.resize(s.windows.size());
    for (size_t i = 0; i < s.windows.size(); ++i)
        s.live[i].clear(s.windows[i].units.size());
    s.events = std::make_unique<Events>(s.windows, header.handlers, header.handlerCount, s.host);
    for (int i = 0; i < s.holdBeforeTemplate; ++i)
        s.events->block();
}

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
    // Units' own cursors: no unit here has one (a stored 0); other forms are not made.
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

    // The units' last word may move the focus; it goes back where it was.
    HWND focus = GetFocus();
    sendToUnits(tw, lw, msg::CreationDone);
    if (focus && GetFocus() != focus && IsWindow(focus)) SetFocus(focus);
    if (FrameWindow* fw = frameOf(wi)) fw->setLoaded();
    return true;
}

void LoadStartWindow(uint32_t windowId) {
    if (windowIndex(windowId) < 0 || !CreateTemplateWindow(windowId, nullptr))
        FatalRunTimeError(fatal_text::StartWindowFailed, 0);
}

namespace {
bool preTranslate(const MSG& m) {
    for (HWND h = m.hwnd; h;) {
        if (FrameWindow* fw = FrameWindow::fromHwnd(h); fw && fw->preTranslate(m)) return true;
        h = (GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr;
    }
    return false;
}

bool countsAsActivity(const MSG& m, POINT& lastMouse) {
    if (m.message == WM_PAINT || m.message == 0x0118 /* caret blink */) return false;
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
        const bool same = m.pt.x == lastMouse.x && m.pt.y == lastMouse.y;
        lastMouse = m.pt;
        return !same;
    }
    return true;
}
// Whether some living window binds its Idle event (a lookup in the
// template, no message traffic).
bool anyIdleHandler() {
    State& s = st();
    for (size_t i = 0; i < s.windows.size(); ++i)
        if (alive(static_cast<int>(i)) && s.events &&
            s.events->find(s.windows[i].id, 0, window_event::Idle))
            return true;
    return false;
}
} // namespace

void RunMessageLoop() {
    State& s = st();
    s.loopEntered = true;
    if (!framework_internal::anyWindowAlive()) return;
    POINT lastMouse = {-1, -1};
    int idlePass = 0;
    DWORD idleStart = GetTickCount();
    std::vector<bool> idleDone(s.windows.size(), false);
    MSG m;
    for (;;) {
        // Idle processing while nothing waits: from the third pass on, the
        // windows' Idle event, until none asks for more. Without an Idle
        // handler there is nothing to raise, and the queue is not even looked at.
        while (anyIdleHandler() && !PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            if (++idlePass < 3) continue;
            bool wantMore = false;
            for (size_t i = 0; i < s.windows.size(); ++i) {
                if (idleDone[i] || !alive(static_cast<int>(i))) continue;
                const EventOutcome idle =
                    raiseEvent(&NotifySystem, s.windows[i].id, 0, window_event::Idle,
                               static_cast<intptr_t>(GetTickCount() - idleStart));
                if (idle.ran && idle.result != 0)
                    wantMore = true;
                else
                    idleDone[i] = true;
            }
            if (!wantMore) break;
        }
        const BOOL got = GetMessageA(&m, nullptr, 0, 0);
        s.lastCode = static_cast<int>(m.wParam);
        if (got == 0 || got == -1) break;
        if (countsAsActivity(m, lastMouse)) {
            idlePass = 0;
            idleStart = GetTickCount();
            idleDone.assign(s.windows.size(), false);
        }
        if (preTranslate(m)) continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

int LastMessageCode() {
    return st().lastCode;
}

void EndProgram(int exitCode) {
    State& s = st();
    if (s.events)
        s.events->block();
    else
        ++s.holdBeforeTemplate;
    if (s.mainThread && GetCurrentThreadId() != s.mainThread) {
        if (!s.ending && s.hiddenOwner)
            SendMessageA(s.hiddenOwner, msg::EndFromThread, static_cast<WPARAM>(exitCode), 0);
        return;
    }
    s.ending = true;
    for (size_t i = 0; i < s.windows.size(); ++i)
        if (alive(static_cast<int>(i))) DestroyWindow(frameOf(static_cast<int>(i))->hwnd());
    auto atExit = std::move(s.atExit);
    s.atExit.clear();
    for (auto routine : atExit)
        if (routine) routine();
    EndComponents();
    destroyDefaultIcons();
    if (s.hiddenOwner) DestroyWindow(s.hiddenOwner);
    s.hiddenOwner = nullptr;
    LookUpOutsideRoutine(GroupMedia, "release players"); // answers 0: nothing held
    if (s.oleStarted) {
        OleUninitialize();
        s.oleStarted = false;
    }
}

void EndComponents() {
    // Taken out of the state first, so that a component ending the program
    // from its own End does not start the round again.
    const auto components = std::move(st().components);
    st().components.clear();
    for (const Component* c : components)
        if (c && c->notify) c->notify(component_code::End, 0, 0);
}

namespace testing_hooks {
void (*fatal)(std::string_view, int32_t) = nullptr;
void (*fatalBox)(const char*) = nullptr;
BOOL (*trackPopupMenu)(HMENU, UINT, int, int, HWND) = nullptr;
BOOL (*winHelp)(HWND, const char*, UINT, ULONG_PTR) = nullptr;
void (*dragWindow)(HWND) = nullptr;
} // namespace testing_hooks

void SetAsideMemory() {
    if (!g_reserve) g_reserve = HeapAlloc(GetProcessHeap(), 0, kReserveBytes);
}

void OutOfMemory(size_t bytes) {
    // Running out while the template is read means the template cannot be read.
    if (std::exchange(g_readingTemplate, false))
        FatalRunTimeError(fatal_text::TemplateUnreadable, 0);
    char text[64];
    const size_t length = formatAllocationFailure(text, sizeof text, bytes);
    FatalRunTimeError(std::string_view(text, length), 0);
}

void FatalRunTimeError(std::string_view text, int32_t code) {
    State& s = st();
    if (g_reportingFatal) {
        // A second fatal error while the first is reported (memory ran out
        // while ending): nothing more can be done safely but leave.
        EndComponents();
        ExitProcess(static_cast<UINT>(-1));
    }
    g_reportingFatal = true;
    if (g_reserve) HeapFree(GetProcessHeap(), 0, std::exchange(g_reserve, nullptr));
    if (s.events)
        s.events->block();
    else
        ++s.holdBeforeTemplate;
    static char message[1024];
    const size_t length = formatFatalMessage(message, sizeof message, text, code);
    if (testing_hooks::fatal) {
        g_reportingFatal = false;
        testing_hooks::fatal(std::string_view(message, length), code);
    }
    static constexpr char caption[] = "错误";
    if (testing_hooks::fatalBox)
        testing_hooks::fatalBox(message);
    else
        MessageBoxA(nullptr, message, caption, MB_ICONERROR | MB_OK);
    s.atExit.clear();
    EndProgram(-1);
    ExitProcess(static_cast<UINT>(-1));
}

// ---- Commands ----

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
    if (testing_hooks::trackPopupMenu)
        testing_hooks::trackPopupMenu(popup.get(), flags, x, y, fw->hwnd());
    else
        TrackPopupMenu(popup.get(), flags, x, y, 0, fw->hwnd(), nullptr);
    PostMessageA(fw->hwnd(), WM_NULL, 0, 0);
}

// ---- Test support ----
namespace testing_hooks {
void reset() {
    State& s = st();
    for (size_t i = 0; i < s.windows.size(); ++i)
        if (alive(static_cast<int>(i))) DestroyWindow(frameOf(static_cast<int>(i))->hwnd());
    if (s.hiddenOwner) DestroyWindow(s.hiddenOwner);
    if (s.oleStarted) OleUninitialize();
    s.~State();
    new (&s) State();
    g_readingTemplate = g_reportingFatal = false;
}
const std::vector<TemplateWindow>& loadedWindows() {
    return st().windows;
}
Events* events() {
    return st().events.get();
}
HWND hiddenOwner() {
    return st().hiddenOwner;
}
HWND windowHandle(uint32_t windowId) {
    FrameWindow* fw = frameOf(windowIndex(windowId));
    return fw ? fw->hwnd() : nullptr;
}
HMENU menuBar(uint32_t windowId) {
    HWND h = windowHandle(windowId);
    return h ? GetMenu(h) : nullptr;
}
bool loopEntered() {
    return st().loopEntered;
}
HMENU dropDownOf(uint32_t windowId, uint32_t unitId) {
    const int wi = windowIndex(windowId);
    if (wi < 0) return nullptr;
    const int pos = findUnit(st().windows[wi], unitId);
    const auto& slots = st().live[wi].dropDowns;
    return pos >= 0 && static_cast<size_t>(pos) < slots.size() ? slots[pos] : nullptr;
}
} // namespace testing_hooks

} // namespace qv

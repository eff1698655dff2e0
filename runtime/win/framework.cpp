#include "runtime/win/framework.h"
#include <ole2.h>
#include <memory>
#include <string>
#include "runtime/core/fatal_message.h"
#include "runtime/core/menu_model.h"
#include "runtime/format/unit_id.h"
#include "runtime/win/startup_trace.h"
#include "runtime/win/window_unit.h"

namespace qv {
namespace {

// What the framework keeps of a loaded window while it exists; all empty
// when the window is not created, which is the template's stored state.
struct LiveWindow {
    std::vector<UnitObject*> objects;
    std::vector<HCURSOR> cursors;
    void clear(size_t units) {
        objects.assign(units, nullptr);
        cursors.assign(units, nullptr);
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

HMENU buildMenu(const std::vector<MenuNode>& nodes, bool bar) {
    HMENU menu = bar ? CreateMenu() : CreatePopupMenu();
    if (!menu) return nullptr;
    for (const MenuNode& n : nodes) {
        const std::string caption(n.caption);
        const UINT grey = n.greyed ? MF_GRAYED : 0;
        if (n.kind == MenuNode::Separator) {
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        } else if (n.kind == MenuNode::Popup) {
            HMENU sub = buildMenu(n.children, false);
            if (!sub) continue;
            AppendMenuA(menu, MF_POPUP | MF_STRING | grey, reinterpret_cast<UINT_PTR>(sub),
                        caption.c_str());
        } else {
            AppendMenuA(menu, MF_STRING | grey | (n.checked ? MF_CHECKED : 0), n.commandId,
                        caption.c_str());
        }
    }
    return menu;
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
    RegisterClassA(&wc);
    return CreateWindowExA(WS_EX_TOOLWINDOW, kClass, "", 0, 0, 0, 0, 0, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

// The executable's folder becomes the current directory. The path is walked in
// the ANSI code page so that a double-byte character's second byte is never
// taken for a backslash.
void enterProgramFolder() {
    char path[MAX_PATH * 2] = {};
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH * 2 - 1);
    if (n == 0) return;
    char* lastSlash = nullptr;
    for (char* p = path; *p; p = CharNextA(p))
        if (*p == '\\') lastSlash = p;
    if (!lastSlash) return;
    std::string folder(path, lastSlash);
    if (!folder.empty() && folder.back() == ':') folder += '\\'; // a drive's root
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
    if (c.kind == MenuCommand::Raise && st().events) {
        EventRecord r;
        r.windowId = windowId;
        r.unitId = tw.units[c.unitPosition].id;
        r.event = 0;
        st().events->raise(r);
    }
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
    case 3:
        RegisterAtExit(reinterpret_cast<void (*)()>(argument));
        return 0;
    case 6:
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
    s.header = &header;
    trace::mark("runtime start");
    if (!s.oleStarted && SUCCEEDED(OleInitialize(nullptr))) s.oleStarted = true;
    trace::mark("ole started");
    enterProgramFolder();
    fillGroups();
    s.hiddenOwner = createHiddenOwner();
    s.mainThread = GetCurrentThreadId();
    s.components.assign(header.components, header.components + header.componentCount);
    for (const Component* c : s.components)
        if (c && c->notify)
            c->notify(component_code::Start, reinterpret_cast<intptr_t>(&NotifySystem), 0);
    trace::mark("components started");
    if (header.templSize == 0) return;
    auto windows = readTemplate(header.templ, header.templSize);
    trace::mark("template read");
    if (!windows) FatalRunTimeError(fatal_text::TemplateUnreadable, 0);
    s.windows = std::move(*windows);
    s.live.resize(s.windows.size());
    for (size_t i = 0; i < s.windows.size(); ++i)
        s.live[i].clear(s.windows[i].units.size());
    s.events = std::make_unique<Events>(s.windows, header.handlers, header.handlerCount, s.host);
    for (int i = 0; i < s.holdBeforeTemplate; ++i)
        s.events->block();
}

bool CreateTemplateWindow(uint32_t windowId, HWND owner) {
    State& s = st();
    const int wi = windowIndex(windowId);
    if (wi < 0 || !s.events) return false;
    const TemplateWindow& tw = s.windows[wi];
    if (tw.units.empty()) return false;
    LiveWindow& lw = s.live[wi];

    if (FrameWindow* fw = frameOf(wi); fw && IsWindow(fw->hwnd())) {
        if (!fw->closing()) {
            if (IsIconic(fw->hwnd()))
                ShowWindow(fw->hwnd(), SW_RESTORE);
            else
                SetActiveWindow(fw->hwnd());
            return true;
        }
        SendMessageA(fw->hwnd(), msg::DeferredDestroy, 0, 0); // finish the pending close
    }

    s.events->hold();
    lw.clear(tw.units.size());

    const MenuRun run = menuRun(tw);
    HMENU bar = run.count ? buildMenu(menuBarModel(tw), true) : nullptr;

    std::vector<size_t> order{0};
    for (size_t pos = tw.units.size() - 1; pos >= 1; --pos)
        if (!tw.units[pos].isMenu) order.push_back(pos);
    std::vector<bool> shown(tw.units.size(), false);
    HWND main = nullptr;
    int nextId = 100;
    for (size_t pos : order) {
        const UnitRecord& u = tw.units[pos];
        const TypeDescription* td = typeDescription(u.typeCode);
        if (!td || !td->create) {
            if (pos == 0 && bar) DestroyMenu(bar);
            if (main) DestroyWindow(main);
            return false;
        }
        CreateParams p;
        p.data = reinterpret_cast<const uint8_t*>(u.properties.data());
        p.size = static_cast<uint32_t>(u.properties.size());
        p.style = (u.flags & unit_flags::TabStop) ? WS_TABSTOP : 0;
        if (!td->frameworkHides) {
            if (u.flags & unit_flags::Disabled) p.style |= WS_DISABLED;
            shown[pos] = (u.flags & unit_flags::Visible) != 0;
        }
        p.left = u.left;
        p.top = u.top;
        p.width = u.width;
        p.height = u.height;
        p.windowId = tw.id;
        p.unitId = u.id;
        if (pos == 0) {
            p.parent = owner;
            p.controlId = 0;
            p.menu = bar;
        } else {
            p.parent = main;
            p.controlId = nextId;
            nextId += 10;
        }
        UnitObject* obj = td->create(p);
        if (pos == 0 && (!obj || !IsWindow(obj->hwnd()))) {
            if (bar) DestroyMenu(bar);
            return false;
        }
        if (!obj) {
            DestroyWindow(main);
            return false;
        }
        lw.objects[pos] = obj;
        if (pos == 0) main = obj->hwnd();
        trace::mark("unit created", static_cast<int64_t>(pos));
    }

    // Parents, then stacking in stored order, the first on top.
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

    for (size_t pos = tw.units.size(); pos-- > 0;)
        if (!tw.units[pos].isMenu && lw.objects[pos])
            SendMessageA(lw.objects[pos]->hwnd(), msg::UnitsCreated, 0, 0);
    SendMessageA(main, msg::LayoutDocked, 0, 0);
    for (size_t i = 1; i < order.size(); ++i)
        if (lw.objects[order[i]])
            ShowWindow(lw.objects[order[i]]->hwnd(), shown[order[i]] ? SW_SHOWNA : SW_HIDE);

    s.events->resume();
    for (int32_t event : {0, 3, 4}) {
        if (!IsWindow(main)) break;
        EventRecord r;
        r.windowId = tw.id;
        r.event = event;
        s.events->raise(r);
    }
    FrameWindow* fw = frameOf(wi);
    if (fw && IsWindow(main) && shown[0]) fw->show();
    trace::mark("window shown");

    HWND focus = GetFocus();
    for (size_t pos = tw.units.size(); pos-- > 0;)
        if (!tw.units[pos].isMenu && lw.objects[pos])
            SendMessageA(lw.objects[pos]->hwnd(), msg::CreationDone, 0, 0);
    if (focus && GetFocus() != focus && IsWindow(focus)) SetFocus(focus);
    if ((fw = frameOf(wi))) fw->setLoaded();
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
        if (alive(static_cast<int>(i)) && s.events && s.events->find(s.windows[i].id, 0, 7))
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
                EventRecord r;
                r.windowId = s.windows[i].id;
                r.event = 7;
                r.argCount = 1;
                r.args[0] = static_cast<intptr_t>(GetTickCount() - idleStart);
                if (s.events && s.events->raise(r) && r.result != 0)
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
    for (const Component* c : s.components)
        if (c && c->notify) c->notify(component_code::End, 0, 0);
    s.components.clear();
    destroyDefaultIcons();
    if (s.hiddenOwner) DestroyWindow(s.hiddenOwner);
    s.hiddenOwner = nullptr;
    LookUpOutsideRoutine(GroupMedia, "release players"); // answers 0: nothing held
    if (s.oleStarted) {
        OleUninitialize();
        s.oleStarted = false;
    }
}

namespace testing_hooks {
void (*fatal)(std::string_view, int32_t) = nullptr;
}

void FatalRunTimeError(std::string_view text, int32_t code) {
    State& s = st();
    if (s.events)
        s.events->block();
    else
        ++s.holdBeforeTemplate;
    const std::string message = fatalMessage(text, code);
    if (testing_hooks::fatal) testing_hooks::fatal(message, code);
    MessageBoxA(nullptr, message.c_str(), std::string(FatalCaption).c_str(), MB_ICONERROR | MB_OK);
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
    HMENU popup = buildMenu(*rows, false);
    if (!popup) return;
    POINT pt = {};
    GetCursorPos(&pt);
    SetForegroundWindow(fw->hwnd());
    TrackPopupMenu(popup, TPM_RIGHTALIGN, pt.x - 5, pt.y - 5, 0, fw->hwnd(), nullptr);
    PostMessageA(fw->hwnd(), WM_NULL, 0, 0);
    DestroyMenu(popup);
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
} // namespace testing_hooks

} // namespace qv

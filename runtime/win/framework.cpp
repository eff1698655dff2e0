/*
 * Keeps the framework's single state and routes the program's and the components' calls into it.
 * RunTimeInit sets memory aside, starts OLE, enters the program folder, fills the outside-routine
 * groups, makes a hidden owner window, starts each component with NotifySystem, then reads the
 * template into one empty LiveWindow per window and makes the Events object. Components reach
 * windows, unit objects and events only through NotifySystem, and unitDestroyed empties the live
 * slots as system windows go. EndProgram destroys live windows, runs the at-exit routines, ends
 * the components and releases the owner and OLE, handing the work to the main thread when called
 * from another.
 */
#include "runtime/win/framework.h"
#include <ole2.h>
#include <memory>
#include "runtime/core/window_events.h"
#include "runtime/format/unit_id.h"
#include "runtime/notify_link.h"
#include "runtime/win/check.h"
#include "runtime/win/framework_seams.h"
#include "runtime/win/handles.h"
#include "runtime/win/program_folder.h"
#include "runtime/win/window_class.h"
#include "runtime/win/framework_state.h"
#include "runtime/win/startup_trace.h"
#include "runtime/win/window_unit.h"

namespace qv {
namespace detail {

// A function-local static, built on first use; seams::reset destroys it and builds it again in
// place.
State& st() {
    static State s;
    return s;
}

// The high 16 bits pick the component, numbered from 1 in the header's order: 0x00020005 searches
// components[1] for an entry with that whole code. Component 0, one past the list, or a null
// component answers nullptr.
const TypeDescription* typeDescription(uint32_t typeCode) {
    const uint32_t component = typeCode >> 16;
    const State& s = st();
    if (component == 0 || component > s.components.size()) return nullptr;
    const Component* c = s.components[component - 1];
    for (size_t i = 0; c && i < c->typeCount; ++i)
        if (c->types[i].typeCode == typeCode) return &c->types[i];
    return nullptr;
}

// An unknown code and UnitKind::None both give TypeKind::None.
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
        // Peeking without removing first leaves a waiting WM_QUIT in the queue for the message
        // loop.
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

// A pointer difference into the windows vector, so the result also indexes st().live, which
// RunTimeInit sized to match.
int windowIndex(uint32_t windowId) {
    const TemplateWindow* w = findWindow(st().windows, windowId);
    return w ? static_cast<int>(w - st().windows.data()) : -1;
}

// A non-negative index must be a position in st().live, as windowIndex gives. Slot 0 holds the
// window's own unit; it is null while the window is not created.
FrameWindow* frameOf(int index) {
    if (index < 0) return nullptr;
    LiveWindow& lw = st().live[index];
    if (lw.objects.empty() || !lw.objects[0]) return nullptr;
    return static_cast<FrameWindow*>(lw.objects[0]);
}

// Needs both a live object in slot 0 and an existing system window.
bool alive(int index) {
    FrameWindow* fw = frameOf(index);
    return fw && IsWindow(fw->hwnd());
}

// A unit's live object: unit id 0 names the window's own unit.
UnitObject* unitObject(uint32_t windowId, uint32_t unitId) {
    const int wi = windowIndex(windowId);
    if (wi < 0) return nullptr;
    const TemplateWindow& tw = st().windows[wi];
    // Unit id 0 maps to position 0; any other id takes findUnit's position, -1 when missing.
    const int pos = unitId == 0 ? 0 : findUnit(tw, unitId);
    // Menu units have no live object, so they answer nullptr like a missing unit.
    if (pos < 0 || tw.units[pos].isMenu) return nullptr;
    const auto& objs = st().live[wi].objects;
    return static_cast<size_t>(pos) < objs.size() ? objs[pos] : nullptr;
}

// Without an Events object the blocks are counted instead, and RunTimeInit replays that many
// block() calls once the events exist.
void blockEvents() {
    State& s = st();
    if (s.events)
        s.events->block();
    else
        ++s.holdBeforeTemplate;
}

} // namespace detail

using namespace detail;

namespace {

// An id of a unit other than the window's own destroys only that unit's cursor and empties its
// slots; id 0 or units[0]'s id means the window itself, whose cursors are all destroyed and whose
// slots are reset to the unit count.
void unitDestroyed(uint32_t windowId, uint32_t unitId) {
    const int wi = windowIndex(windowId);
    if (wi < 0) return;
    const TemplateWindow& tw = st().windows[wi];
    LiveWindow& lw = st().live[wi];
    if (unitId != 0 && !tw.units.empty() && unitId != tw.units[0].id) {
        const int pos = findUnit(tw, unitId);
        // Unknown ids and positions beyond the live slots are ignored.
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

// EndFromThread arrives by SendMessageA from EndProgram on another thread, so the full end runs on
// this window's thread, the main one, and the process exits with the code carried in wParam.
LRESULT CALLBACK hiddenOwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == msg::EndFromThread) {
        EndProgram(static_cast<int>(w));
        ExitProcess(static_cast<UINT>(w));
    }
    return DefWindowProcA(h, m, w, l);
}

// A zero-size tool window with no parent and no visible style, created on the thread that calls
// RunTimeInit.
HWND createHiddenOwner() {
    static const char kClass[] = "QvFrameworkOwner";
    WNDCLASSA wc = {};
    wc.lpfnWndProc = hiddenOwnerProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
    wc.lpszClassName = kClass;
    QV_CHECK(ensureWindowClass(wc));
    return QV_CHECK(CreateWindowExA(WS_EX_TOOLWINDOW, kClass, "", 0, 0, 0, 0, 0, nullptr, nullptr,
                                    wc.hInstance, nullptr));
}

// The executable's folder becomes the current directory.
void enterProgramFolder() {
    std::string folder = programFolder();
    if (folder.empty()) return;
    // "C:" becomes "C:\": without the backslash the drive's current directory would be entered,
    // not its root.
    if (folder.back() == ':') folder += '\\'; // a drive's root
    SetCurrentDirectoryA(folder.c_str());
}

// Needs s.header set. Each group gets the program's zero stub: start and lookup take
// returnZeroFirst, stop takes returnZeroSecond, so whenever start answers 0 a later look-up drops
// the group.
void fillGroups() {
    State& s = st();
    for (auto& g : s.groups) {
        g.start = s.header->returnZeroFirst;
        g.lookup = s.header->returnZeroFirst;
        g.stop = s.header->returnZeroSecond;
        g.dropped = false;
    }
}

// The framework's own component ignores every notification, Start and End included.
intptr_t frameworkNotify(int, intptr_t, intptr_t) {
    return 0;
}

// Menu units have no create routine; unitObject never answers an object for them.
const TypeDescription kFrameworkTypes[] = {
    {type::Window, UnitKind::WindowOrControl, false, false, &FrameWindow::create},
    {type::Menu, UnitKind::Menu, false, false, nullptr},
};

} // namespace

// The count 2 must match the length of kFrameworkTypes.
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
// The whole window counts as gone: every cursor destroyed, every slot reset.
void windowGone(uint32_t windowId) {
    unitDestroyed(windowId, 0);
}
// Before the events exist, the pending block count stands in for the hold count.
int holdCount() {
    return st().events ? st().events->holdCount() : st().holdBeforeTemplate;
}
// A linear search by system window handle; the cursor at the matching position, or nullptr.
HCURSOR unitCursor(uint32_t windowId, HWND unitWindow) {
    const int wi = windowIndex(windowId);
    if (wi < 0) return nullptr;
    const LiveWindow& lw = st().live[wi];
    for (size_t pos = 0; pos < lw.objects.size(); ++pos)
        if (lw.objects[pos] && lw.objects[pos]->hwnd() == unitWindow) return lw.cursors[pos];
    return nullptr;
}
// Answers false only for PassOn, leaving the command to the caller; an unknown window counts as
// handled, and Raise fires the Chosen event of the unit at c.unitPosition.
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

// The components' one entry into the framework, handed to each with Start; unknown codes answer 0.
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
        // FatalRunTimeError does not return, so only UnitObjectOrNull can answer 0.
        if (!o && code == notify::UnitObjectOrFatal) FatalRunTimeError(fatal_text::NoSuchUnit, 0);
        return reinterpret_cast<intptr_t>(o);
    }
    case notify::RaiseEvent: {
        auto* r = reinterpret_cast<EventRecord*>(first);
        // A null record, or no events because no template was read, raises nothing and answers 0.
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

// A routine already listed is ignored, so each runs once per end, in the order first registered.
void RegisterAtExit(void (*routine)()) {
    for (auto r : st().atExit)
        if (r == routine) return;
    st().atExit.push_back(routine);
}

// Always answers 0; the startCall seam sees entry and exit around every number, unknown ones
// included.
intptr_t RunTimeService(int number, intptr_t argument) {
    using seams::StartCall;
    if (seams::startCall) seams::startCall(StartCall::ServiceEntered, number, argument);
    switch (number) {
    case runtime_service::AddAtExit:
        RegisterAtExit(reinterpret_cast<void (*)()>(argument));
        break;
    case runtime_service::Init:
        RunTimeInit(kProgramHeader);
        break;
    }
    if (seams::startCall) seams::startCall(StartCall::ServiceLeft, number, argument);
    return 0;
}

intptr_t LookUpOutsideRoutine(size_t group, const char*) {
    if (group >= GroupCount) return 0;
    OutsideRoutineGroup& g = st().groups[group];
    // A dropped group stays dropped; otherwise start runs on every look-up, and a missing start or
    // an answer of 0 drops the group for good.
    if (g.dropped || !g.start || g.start() == 0) {
        g.dropped = true;
        return 0;
    }
    return g.lookup ? g.lookup() : 0;
}

void RunTimeInit(const ProgramHeader& header) {
    State& s = st();
    // First, so that a fatal error during start-up already has memory to give back.
    SetAsideMemory();
    s.header = &header;
    trace::mark("runtime start");
    // A failed OleInitialize leaves oleStarted false, so EndProgram does not call OleUninitialize.
    if (!s.oleStarted && SUCCEEDED(OleInitialize(nullptr))) s.oleStarted = true;
    trace::mark("ole started");
    enterProgramFolder();
    fillGroups();
    s.hiddenOwner = createHiddenOwner();
    // The thread that owns the hidden owner; EndProgram compares against it.
    s.mainThread = GetCurrentThreadId();
    // Filled before any Start notification, so TypeDescriptionOf already works inside a
    // component's Start.
    s.components.assign(header.components, header.components + header.componentCount);
    for (const Component* c : s.components)
        if (c && c->notify)
            c->notify(component_code::Start, reinterpret_cast<intptr_t>(&NotifySystem), 0);
    trace::mark("components started");
    // With no template there are no windows and no events; blocks keep being counted.
    if (header.templSize == 0) return;
    // While set, OutOfMemory reports the template's error instead of the allocation's.
    s.readingTemplate = true;
    auto windows = readTemplate(header.templ, header.templSize);
    s.readingTemplate = false;
    trace::mark("template read");
    if (!windows) FatalRunTimeError(fatal_text::TemplateUnreadable, 0);
    s.windows = std::move(*windows);
    // One LiveWindow per template window, each cleared to its unit count so slots line up with
    // unit positions.
    s.live.resize(s.windows.size());
    for (size_t i = 0; i < s.windows.size(); ++i)
        s.live[i].clear(s.windows[i].units.size());
    s.events = std::make_unique<Events>(s.windows, header.handlers, header.handlerCount, s.host);
    for (int i = 0; i < s.holdBeforeTemplate; ++i)
        s.events->block();
}

void EndProgram(int exitCode) {
    State& s = st();
    blockEvents();
    // SendMessageA waits until the main thread has ended the program; once ending, or with no
    // owner, the call just returns.
    if (s.mainThread && GetCurrentThreadId() != s.mainThread) {
        if (!s.ending && s.hiddenOwner)
            SendMessageA(s.hiddenOwner, msg::EndFromThread, static_cast<WPARAM>(exitCode), 0);
        return;
    }
    // Set before the windows are destroyed, so another thread's EndProgram during this work sends
    // nothing.
    s.ending = true;
    for (size_t i = 0; i < s.windows.size(); ++i)
        if (alive(static_cast<int>(i))) DestroyWindow(frameOf(static_cast<int>(i))->hwnd());
    // Moved out first, so a routine registering again or ending the program does not run the list
    // twice.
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
    State& s = st();
    // Once they hear the end, the components' units can no longer be looked
    // up: no event is raised from here on, not even from a message handled
    // while a component ends (one waiting for the notification area answers
    // what is sent to the program meanwhile).
    blockEvents();
    // Taken out of the state first, so that a component ending the program
    // from its own End does not start the round again.
    const auto components = std::move(s.components);
    // A moved-from vector has no guaranteed contents; clearing leaves it surely empty.
    s.components.clear();
    for (const Component* c : components)
        if (c && c->notify) c->notify(component_code::End, 0, 0);
}

namespace seams {
void (*fatal)(std::string_view, int32_t) = nullptr;
void (*fatalBox)(const char*) = nullptr;
BOOL (*trackPopupMenu)(HMENU, UINT, int, int, HWND) = nullptr;
BOOL (*winHelp)(HWND, const char*, UINT, ULONG_PTR) = nullptr;
void (*dragWindow)(HWND) = nullptr;
void (*startCall)(StartCall, intptr_t, intptr_t) = nullptr;
} // namespace seams

// ---- Test support ----
namespace seams {
// Destroys live windows and the hidden owner, ends OLE, then rebuilds State in place; the seam
// pointers keep their values.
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
HCURSOR cursorOf(uint32_t windowId, uint32_t unitId) {
    const int wi = windowIndex(windowId);
    if (wi < 0) return nullptr;
    // Unit id 0 reads position 0, the window's own cursor.
    const int pos = unitId == 0 ? 0 : findUnit(st().windows[wi], unitId);
    const auto& slots = st().live[wi].cursors;
    return pos >= 0 && static_cast<size_t>(pos) < slots.size() ? slots[pos] : nullptr;
}
HMENU dropDownOf(uint32_t windowId, uint32_t unitId) {
    const int wi = windowIndex(windowId);
    if (wi < 0) return nullptr;
    // Unlike cursorOf, id 0 goes through findUnit too.
    const int pos = findUnit(st().windows[wi], unitId);
    const auto& slots = st().live[wi].dropDowns;
    return pos >= 0 && static_cast<size_t>(pos) < slots.size() ? slots[pos] : nullptr;
}
} // namespace seams

} // namespace qv

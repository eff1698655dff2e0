// The window framework's own state and the helpers its source files share
// (window creation, the message loop, fatal errors, the commands). Not for
// the components: they reach the framework through NotifySystem.
#pragma once
#include <windows.h>
#include <memory>
#include <vector>
#include "runtime/core/events.h"
#include "runtime/core/menu_model.h"
#include "runtime/win/framework.h"
#include "runtime/win/handles.h"
#include "runtime/win/window_unit.h"

namespace qv::detail {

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
    bool readingTemplate = false; // running out of memory now is the template's error
    bool reportingFatal = false;  // a fatal error is being reported
};

State& st();

// The type description of a unit type code among the started components, or nullptr.
const TypeDescription* typeDescription(uint32_t typeCode);
// The position of a loaded window, or -1.
int windowIndex(uint32_t windowId);
// The window unit's object of the loaded window at `index`, while it exists.
FrameWindow* frameOf(int index);
// Whether that window's system window exists.
bool alive(int index);
// A unit's live object: unit id 0 names the window's own unit.
UnitObject* unitObject(uint32_t windowId, uint32_t unitId);
// No event is raised from here on; before the template is read, the block
// waits for the events to exist.
void blockEvents();

// A menu of the given rows; the drop-downs made go into `dropDowns` by unit
// position when it is given.
MenuHandle buildMenu(const std::vector<MenuNode>& nodes, bool bar,
                     std::vector<HMENU>* dropDowns = nullptr);
// The accelerator table of a menu bar's shortcut keys; empty when none has one.
AcceleratorHandle acceleratorTable(const std::vector<MenuNode>& bar);

} // namespace qv::detail

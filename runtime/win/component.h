// The contract between the window framework and the components that
// realise unit types (the QV_UI kit, the tray icon component, ...).
#pragma once
#include <windows.h>
#include <cstddef>
#include <cstdint>
#include "runtime/notify.h"

namespace qv {

// Private window messages shared across components.
namespace msg {
constexpr UINT UnitsCreated = WM_APP + 111;    // 0x806F: sent to every unit once all exist
constexpr UINT LayoutDocked = WM_APP + 4;      // 0x8004: sent to the window after 0x806F
constexpr UINT CreationDone = WM_APP + 118;    // 0x8076: sent to every unit at the very end
constexpr UINT DeferredDestroy = WM_APP + 101; // 0x8065
constexpr UINT TrayCallback = WM_APP + 100;    // 0x8064
constexpr UINT EndFromThread = WM_APP + 999;   // 0x83E7
} // namespace msg

// A unit's live object. It owns a system window; the component frees the
// object itself once that window has received WM_NCDESTROY, after telling
// the framework with notify::UnitDestroyed.
class UnitObject {
  public:
    virtual ~UnitObject() = default;
    virtual HWND hwnd() const = 0;
};

struct CreateParams {
    const uint8_t* data = nullptr; // the unit's property data
    uint32_t size = 0;
    DWORD style = 0;       // from the record's flags
    HWND parent = nullptr; // window's own unit: its owner; others: the window
    int controlId = 0;     // 0 for the window's own unit, then 100, 110, ...
    HMENU menu = nullptr;  // the menu bar, for the window's own unit only
    int left = 0, top = 0, width = 0, height = 0;
    uint32_t windowId = 0;
    uint32_t unitId = 0;
};

using CreateUnitFn = UnitObject* (*)(const CreateParams&);

enum class UnitKind { None, Menu, WindowOrControl };

struct TypeDescription {
    uint32_t typeCode;
    UnitKind kind;
    bool frameworkHides; // the unit's own window stays hidden, no disabled flag taken
    bool hasPages;
    CreateUnitFn create;
};

struct Component {
    const char* name;
    intptr_t (*notify)(int code, intptr_t first, intptr_t second);
    const TypeDescription* types;
    size_t typeCount;
};

} // namespace qv

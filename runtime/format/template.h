// The stored window template: reading (in place, bounds-checked) and writing.
// Platform-neutral.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct Binding {
    int32_t event = 0;
    int32_t handlerRef = -1; // -1: none; otherwise a stored handler reference
};

// One unit as read from the template; views point into the template bytes.
struct UnitRecord {
    uint32_t id = 0;
    uint32_t typeCode = 0;
    uint32_t linked = 0;
    std::string_view name;
    std::string_view comment;
    bool isMenu = false; // told by the UnitId
    // Window/control tail.
    int32_t left = 0, top = 0, width = 0, height = 0;
    uint32_t parent = 0;
    std::vector<uint32_t> children;
    std::string_view cursor;
    std::string_view tag;
    uint32_t flags = 0;
    int32_t tabOrder = 0;
    std::vector<Binding> bindings;
    std::string_view properties;
    // Menu tail.
    uint32_t shortcut = 0;
    uint32_t level = 0;
    uint32_t menuFlags = 0;
    std::string_view caption;
    int32_t handlerRef = -1;
};

namespace unit_flags {
constexpr uint32_t Visible = 1, Disabled = 2, TabStop = 4, FrameworkMenus = 8;
}
namespace menu_flags {
constexpr uint32_t Hidden = 1, Greyed = 2, Checked = 4;
}

struct TemplateWindow {
    uint32_t id = 0;
    uint32_t number1 = 0, number2 = 0;
    std::string_view name, text2;
    std::vector<UnitRecord> units; // position 0: the window's own unit
};

// Reads a whole template; nothing when a read runs past the end or a record
// does not hold together.
std::optional<std::vector<TemplateWindow>> readTemplate(const void* data, size_t size);

// Lookups: the first entry first, then the rest in order; ids that cannot be
// looked up are never found.
const TemplateWindow* findWindow(const std::vector<TemplateWindow>& windows, uint32_t id);
int findUnit(const TemplateWindow& window, uint32_t unitId); // -1: not there
// The unit whose bindings answer the events of the unit at `pos`: the last
// of its chain of links to units of the same type (a chain never runs longer
// than the window has units).
int bindingUnit(const TemplateWindow& window, int pos);

// The window's run of menu units: [first, first + count). count 0: none.
struct MenuRun {
    size_t first = 0;
    size_t count = 0;
};
MenuRun menuRun(const TemplateWindow& window);

// ---- Writing ----

struct UnitDesc {
    uint32_t id = 0;
    uint32_t typeCode = 0;
    uint32_t linked = 0;
    std::string name;
    std::string comment;
    // Window/control tail.
    int32_t left = 0, top = 0, width = 0, height = 0;
    uint32_t parent = 0;
    std::vector<uint32_t> children;
    std::string cursor = std::string(4, '\0'); // the number 0: no cursor of its own
    std::string tag;
    uint32_t flags = 0;
    int32_t tabOrder = 0;
    std::vector<Binding> bindings;
    std::vector<uint8_t> properties;
    // Menu tail.
    uint32_t shortcut = 0;
    uint32_t level = 0;
    uint32_t menuFlags = 0;
    std::string caption;
    int32_t handlerRef = -1;
};

struct WindowDesc {
    uint32_t id = 0;
    uint32_t slot = 0; // ignored by the reader
    uint32_t number1 = 0, number2 = 0;
    std::string name, text2;
    std::vector<UnitDesc> units;
};

std::vector<uint8_t> writeUnitRecord(const UnitDesc& unit);
std::vector<uint8_t> writeTemplate(const std::vector<WindowDesc>& windows);

} // namespace qv

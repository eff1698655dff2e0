/*
 * Reads and writes the template: a window table, then for each window its numbers, name, text and
 * a unit table of menu or other unit records. Reading checks every count and length against the
 * bytes left, and gives up on the whole template at the first shortfall. The strings and byte
 * spans it fills are views into the caller's data, so that data must outlive the result. The
 * lookups find windows and units by id, follow linked units and locate the run of menu units. The
 * writers produce the same layout from descriptions.
 */
#include "runtime/format/template.h"
#include "runtime/format/bytes.h"
#include "runtime/format/unit_id.h"

namespace qv {
namespace {

bool readRecord(std::string_view rec, uint32_t id, UnitRecord& u) {
    ByteReader r(rec);
    uint32_t reserved;
    u.id = id;
    // The unit's id decides whether the record has the menu layout, as it does in writeUnitRecord.
    u.isMenu = isMenuUnitId(id);
    if (!r.u32(u.typeCode) || !r.u32(u.linked)) return false;
    for (int i = 0; i < 4; ++i)
        if (!r.u32(reserved)) return false;
    if (!r.terminated(u.name) || !r.terminated(u.comment)) return false;
    if (u.isMenu) {
        std::string_view slots;
        return r.u32(u.shortcut) && r.u32(u.level) && r.u32(u.menuFlags) &&
               r.terminated(u.caption) && r.i32(u.handlerRef) && r.bytes(16, slots);
    }
    uint32_t objectSlot, cursorSlot, childCount, cursorSize, bindingCount;
    if (!r.u32(objectSlot) || !r.i32(u.left) || !r.i32(u.top) || !r.i32(u.width) ||
        !r.i32(u.height) || !r.u32(cursorSlot) || !r.u32(u.parent) || !r.u32(childCount))
        return false;
    // Checking the count against the bytes left before resizing keeps a bad count from allocating
    // much, and lets the child reads below go unchecked.
    if (childCount > r.left() / 4) return false;
    u.children.resize(childCount);
    for (auto& c : u.children)
        r.u32(c);
    if (!r.u32(cursorSize) || !r.bytes(cursorSize, u.cursor)) return false;
    if (!r.terminated(u.tag) || !r.u32(reserved) || !r.u32(u.flags) || !r.i32(u.tabOrder) ||
        !r.u32(bindingCount))
        return false;
    // Each binding takes 8 bytes: an event and a handler reference.
    if (bindingCount > r.left() / 8) return false;
    u.bindings.resize(bindingCount);
    for (auto& b : u.bindings) {
        r.i32(b.event);
        r.i32(b.handlerRef);
    }
    if (!r.skip(20)) return false;
    // Whatever follows the 20 skipped bytes is the unit's properties, which may be empty.
    r.bytes(r.left(), u.properties);
    return true;
}

bool readUnitTable(std::string_view table, uint32_t count, TemplateWindow& w) {
    ByteReader r(table);
    // Each unit has an id and an offset, 8 bytes in all, before the records start.
    if (count > r.left() / 8) return false;
    std::vector<uint32_t> ids(count), offsets(count);
    for (auto& id : ids)
        r.u32(id);
    for (auto& off : offsets)
        r.u32(off);
    const size_t recordsStart = r.pos();
    w.units.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length;
        std::string_view rec;
        // Offsets count from the end of the offset list; this check keeps recordsStart plus the
        // offset from wrapping before seek checks it.
        if (offsets[i] > table.size() - recordsStart) return false;
        if (!r.seek(recordsStart + offsets[i]) || !r.u32(length) || !r.bytes(length, rec))
            return false;
        if (!readRecord(rec, ids[i], w.units[i])) return false;
    }
    return true;
}

} // namespace

std::optional<std::vector<TemplateWindow>> readTemplate(const void* data, size_t size) {
    ByteReader r(data, size);
    uint32_t tableSize;
    // The table holds an id and a slot per window, 8 bytes each, so its size must be a multiple of
    // 8 that fits in what is left.
    if (!r.u32(tableSize) || tableSize % 8 != 0 || tableSize > r.left()) return std::nullopt;
    const uint32_t n = tableSize / 8;
    std::vector<TemplateWindow> windows(n);
    for (auto& w : windows)
        r.u32(w.id);
    r.skip(4 * n); // window slots: the framework keeps its own references
    for (auto& w : windows) {
        uint32_t nameLen, textLen, unitCount, unitTableSize;
        std::string_view table;
        if (!r.u32(w.number1) || !r.u32(w.number2) || !r.u32(nameLen) ||
            !r.bytes(nameLen, w.name) || !r.u32(textLen) || !r.bytes(textLen, w.text2) ||
            !r.u32(unitCount) || !r.u32(unitTableSize) || !r.bytes(unitTableSize, table))
            return std::nullopt;
        if (!readUnitTable(table, unitCount, w)) return std::nullopt;
    }
    return windows;
}

const TemplateWindow* findWindow(const std::vector<TemplateWindow>& windows, uint32_t id) {
    if (!idLookable(id)) return nullptr;
    for (const auto& w : windows)
        if (w.id == id) return &w;
    return nullptr;
}

int findUnit(const TemplateWindow& window, uint32_t unitId) {
    if (!idLookable(unitId)) return -1;
    for (size_t i = 0; i < window.units.size(); ++i)
        if (window.units[i].id == unitId) return static_cast<int>(i);
    return -1;
}

int bindingUnit(const TemplateWindow& window, int pos) {
    // Follows linked units while the next one exists and has the same type code. The guard bounds
    // the steps to the unit count, so a cycle of links still ends. pos must be a valid unit index.
    for (size_t guard = 0; guard < window.units.size(); ++guard) {
        const UnitRecord& u = window.units[static_cast<size_t>(pos)];
        if (u.linked == 0) break;
        const int next = findUnit(window, u.linked);
        if (next < 0 || window.units[static_cast<size_t>(next)].typeCode != u.typeCode) break;
        pos = next;
    }
    return pos;
}

MenuRun menuRun(const TemplateWindow& window) {
    MenuRun run;
    size_t i = 0;
    // Only the first unbroken stretch of menu units counts; with no menu unit, first is the unit
    // count and count is 0.
    while (i < window.units.size() && !window.units[i].isMenu)
        ++i;
    run.first = i;
    while (i < window.units.size() && window.units[i].isMenu)
        ++i;
    run.count = i - run.first;
    return run;
}

std::vector<uint8_t> writeUnitRecord(const UnitDesc& u) {
    ByteWriter w;
    w.u32(u.typeCode);
    w.u32(u.linked);
    // The four reserved words are written as zeros; readRecord reads and drops them.
    w.zeros(16);
    w.terminated(u.name);
    w.terminated(u.comment);
    if (isMenuUnitId(u.id)) {
        w.u32(u.shortcut);
        w.u32(u.level);
        w.u32(u.menuFlags);
        w.terminated(u.caption);
        w.i32(u.handlerRef);
        w.zeros(16);
        return std::move(w.out());
    }
    w.u32(0); // object slot
    w.i32(u.left);
    w.i32(u.top);
    w.i32(u.width);
    w.i32(u.height);
    w.u32(0); // cursor slot
    w.u32(u.parent);
    w.u32(static_cast<uint32_t>(u.children.size()));
    for (uint32_t c : u.children)
        w.u32(c);
    w.counted(u.cursor);
    w.terminated(u.tag);
    w.u32(0);
    w.u32(u.flags);
    w.i32(u.tabOrder);
    w.u32(static_cast<uint32_t>(u.bindings.size()));
    for (const auto& b : u.bindings) {
        w.i32(b.event);
        w.i32(b.handlerRef);
    }
    w.zeros(20);
    w.bytes(u.properties);
    return std::move(w.out());
}

std::vector<uint8_t> writeTemplate(const std::vector<WindowDesc>& windows) {
    ByteWriter w;
    w.u32(static_cast<uint32_t>(8 * windows.size()));
    for (const auto& win : windows)
        w.u32(win.id);
    for (const auto& win : windows)
        w.u32(win.slot);
    for (const auto& win : windows) {
        w.u32(win.number1);
        w.u32(win.number2);
        w.counted(win.name);
        w.counted(win.text2);
        ByteWriter table;
        std::vector<std::vector<uint8_t>> records;
        for (const auto& u : win.units)
            records.push_back(writeUnitRecord(u));
        for (const auto& u : win.units)
            table.u32(u.id);
        uint32_t offset = 0;
        for (const auto& rec : records) {
            table.u32(offset);
            // Each record is written with its 4-byte length in front, so offsets step by 4 plus
            // the record's size: records of 40 and 12 bytes sit at 0 and 44.
            offset += 4 + static_cast<uint32_t>(rec.size());
        }
        for (const auto& rec : records)
            table.counted(rec);
        w.u32(static_cast<uint32_t>(win.units.size()));
        w.counted(table.out());
    }
    return std::move(w.out());
}

} // namespace qv

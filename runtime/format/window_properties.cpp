/*
 * Reads and writes the window unit's property record: a version, a fixed run of int32 fields with
 * the unsigned back colour third, fields added by later versions, then counted blocks. Writing
 * always produces version 6, so a record read at an older version is written back with the newer
 * fields included, at their defaults unless they were set.
 */
#include "runtime/format/window_properties.h"
#include "runtime/format/bytes.h"

namespace qv {
namespace {

// int32 count then bytes; a count of 0 or less is empty. A block that runs
// past the end keeps the bytes that are there and ends the record: `cut`.
bool readBlock(ByteReader& r, std::string& out, bool text, bool& cut) {
    // After one block is cut short, the later blocks are skipped and keep their defaults, and the
    // read still succeeds.
    if (cut) return true;
    int32_t count;
    if (!r.i32(count)) return false;
    std::string_view v;
    if (count > 0 && !r.bytesUpTo(static_cast<size_t>(count), v)) cut = true;
    out.assign(text ? cutAtZero(v) : v);
    return true;
}

} // namespace

std::optional<WindowProperties> readWindowProperties(const void* data, size_t size) {
    ByteReader r(data, size);
    WindowProperties p;
    // Comparing as unsigned turns a negative version such as -1 into a huge value, so the read
    // fails.
    if (!r.i32(p.formatVersion) || static_cast<uint32_t>(p.formatVersion) > 6) return std::nullopt;
    const uint32_t v = static_cast<uint32_t>(p.formatVersion);
    // The null entry marks the third position, where the unsigned backColor is read instead of an
    // int32.
    int32_t* const head[] = {
        &p.borderStyle, &p.backPictureMode, nullptr,       &p.maximizeButton, &p.minimizeButton,
        &p.controlBox,  &p.startPosition,   &p.movable,    &p.musicPlayMode,  &p.enterMovesFocus,
        &p.escCloses,   &p.f1OpensHelp,     &p.helpContext};
    for (int32_t* f : head) {
        if (f ? !r.i32(*f) : !r.u32(p.backColor)) return std::nullopt;
    }
    struct Versioned {
        uint32_t from;
        int32_t* field;
    } const later[] = {{2, &p.showInTaskbar},
                       {3, &p.dragAnywhere},
                       {3, &p.shape},
                       {4, &p.alwaysOnTop},
                       {5, &p.keepTitleActive}};
    // Example: a version 3 record reads showInTaskbar, dragAnywhere and shape, and leaves
    // alwaysOnTop and keepTitleActive at their defaults.
    for (const auto& f : later)
        if (v >= f.from && !r.i32(*f.field)) return std::nullopt;
    bool cut = false;
    // Only version 6 records carry the class name, and it comes before the other blocks.
    if (v >= 6 && !readBlock(r, p.windowClassName, true, cut)) return std::nullopt;
    if (!readBlock(r, p.backPicture, false, cut) || !readBlock(r, p.icon, false, cut) ||
        !readBlock(r, p.backMusic, false, cut) || !readBlock(r, p.title, true, cut) ||
        !readBlock(r, p.helpFile, true, cut))
        return std::nullopt;
    return p;
}

std::vector<uint8_t> writeWindowProperties(const WindowProperties& p) {
    ByteWriter w;
    w.i32(6);
    for (int32_t f : {p.borderStyle, p.backPictureMode})
        w.i32(f);
    w.u32(p.backColor);
    for (int32_t f : {p.maximizeButton, p.minimizeButton, p.controlBox, p.startPosition, p.movable,
                      p.musicPlayMode, p.enterMovesFocus, p.escCloses, p.f1OpensHelp, p.helpContext,
                      p.showInTaskbar, p.dragAnywhere, p.shape, p.alwaysOnTop, p.keepTitleActive})
        w.i32(f);
    for (const std::string* s :
         {&p.windowClassName, &p.backPicture, &p.icon, &p.backMusic, &p.title, &p.helpFile})
        w.counted(*s);
    return std::move(w.out());
}

} // namespace qv

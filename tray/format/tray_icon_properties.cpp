#include "tray/format/tray_icon_properties.h"

#include "runtime/format/bytes.h"

namespace qv::tray {

namespace {

// A counted field: int32 count, then that many bytes; <= 0 means none.
// Takes what is there when the count runs past the end.
std::string_view readCounted(ByteReader& r, bool& ok) {
    int32_t count = 0;
    ok = r.i32(count);
    std::string_view bytes;
    if (ok && count > 0) r.bytesUpTo(static_cast<uint32_t>(count), bytes);
    return bytes;
}

} // namespace

TrayIconProperties readTrayIconProperties(const void* data, size_t size) {
    TrayIconProperties props;
    ByteReader r(data, size);
    int32_t version = 0; // written as 1, never looked at
    if (!r.i32(version)) return props;
    bool ok = false;
    std::string_view icon = readCounted(r, ok);
    if (!ok) return props;
    props.icon.assign(icon);
    std::string_view tip = readCounted(r, ok);
    if (!ok) return props;
    props.tip.assign(cutAtZero(tip));
    int32_t shown = 0;
    if (r.i32(shown)) props.shown = shown;
    return props;
}

std::vector<uint8_t> writeTrayIconProperties(const TrayIconProperties& props) {
    ByteWriter w;
    w.i32(1);
    w.counted(std::string_view(props.icon));
    w.counted(cutAtZero(props.tip));
    w.i32(props.shown);
    return std::move(w.out());
}

std::string_view fitTrayTip(std::string_view tip) {
    if (tip.size() <= kMaxTipBytes) return tip;
    // Walk whole characters from the start: a lead byte 0x81-0xFE takes the
    // byte after it along, whatever that byte is.
    size_t end = 0;
    while (end < kMaxTipBytes) {
        auto b = static_cast<uint8_t>(tip[end]);
        size_t len = (b >= 0x81 && b <= 0xFE) ? 2 : 1;
        if (end + len > kMaxTipBytes) break;
        end += len;
    }
    return tip.substr(0, end);
}

} // namespace qv::tray

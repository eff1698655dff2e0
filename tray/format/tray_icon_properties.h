// The tray icon unit's property record: Version, Icon, Tip, Shown.
// Platform-neutral: no <windows.h> here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::tray {

struct TrayIconProperties {
    int32_t version = 1;
    std::string icon;  // the bytes of a whole .ICO file; empty: no icon
    std::string tip;   // GBK text without a terminating zero
    int32_t shown = 1; // non-zero: the icon is to be in the notification area
};

// Reads the record, starting from the defaults. Fields that are missing keep
// their defaults; a count <= 0 means no bytes; a count that runs past the end
// takes what is there; a zero byte inside the tip ends the tip.
TrayIconProperties readTrayIconProperties(const void* data, size_t size);

// Version 1, the icon with its count, the tip (without a zero) with its count, Shown.
std::vector<uint8_t> writeTrayIconProperties(const TrayIconProperties& props);

// The longest tip the notification area's 128-byte tooltip field holds
// before its terminating zero.
constexpr size_t kMaxTipBytes = 127;

// The tip as it goes into the tooltip field: at most kMaxTipBytes bytes, and
// never ending between the two bytes of a double-byte GBK character.
std::string_view fitTrayTip(std::string_view tip);

} // namespace qv::tray

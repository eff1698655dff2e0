// The tray icon component: one unit type, TrayIcon (0x30001), whose unit
// keeps an icon in the notification area while its window lives.
#pragma once
#include "runtime/win/component.h"

namespace qv {
extern const Component kTrayIconComponent;
} // namespace qv
using qv::kTrayIconComponent;

// The one call through which the tray icon unit talks to the notification
// area. Tests put a recorder here; it starts as Shell_NotifyIconA.
#pragma once
#include <windows.h>
#include <shellapi.h>

namespace qv::tray {

using ShellNotifyIconFn = BOOL(WINAPI*)(DWORD message, PNOTIFYICONDATAA data);
extern ShellNotifyIconFn shellNotifyIcon;

// The 488-byte form of the structure on the 32-bit product (no GUID, no
// balloon icon); the unit fills and passes exactly that much.
constexpr DWORD kNotifyIconDataBytes = NOTIFYICONDATAA_V2_SIZE;
#ifndef _WIN64
static_assert(kNotifyIconDataBytes == 488, "NOTIFYICONDATAA up to szInfoTitle/dwInfoFlags");
#endif

} // namespace qv::tray

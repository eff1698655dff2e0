// Where the tray icon component meets the system and tests put recorders.
// Only the component and its tests include this header.
#pragma once
#include <windows.h>
#include <shellapi.h>

namespace qv::tray::seams {

// Every add, modify and delete goes through here; it starts as Shell_NotifyIconA.
extern BOOL(WINAPI* shellNotifyIcon)(DWORD message, PNOTIFYICONDATAA data);

} // namespace qv::tray::seams

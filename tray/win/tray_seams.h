// Where the tray icon component meets the system and tests put recorders.
// Only the component and its tests include this header.
#pragma once
#include <windows.h>
#include <shellapi.h>

namespace qv::tray::seams {

// Every add, modify and delete goes through here; it starts as Shell_NotifyIconA.
extern BOOL(WINAPI* shellNotifyIcon)(DWORD message, PNOTIFYICONDATAA data);

// Whether a new unit's first add runs on a thread of its own (it does, but
// for tests that read what the unit passed right after creating it).
extern bool addOnThread;

} // namespace qv::tray::seams

// Where OpenWebPage meets the system shell and tests put a recorder. Only the
// component and its tests include this header.
#pragma once
#include <windows.h>
#include <shellapi.h>

namespace qv::appapi::seams {

// Starts as ShellExecuteA.
extern HINSTANCE(WINAPI* shellExecute)(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                       LPCSTR directory, INT show);

} // namespace qv::appapi::seams

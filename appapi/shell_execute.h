// The call through which OpenWebPage reaches the system shell. Tests put a
// recorder here; it starts as ShellExecuteA.
#pragma once
#include <windows.h>
#include <shellapi.h>

namespace qv::appapi {

using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                          LPCSTR directory, INT show);
extern ShellExecuteFn shellExecute;

} // namespace qv::appapi

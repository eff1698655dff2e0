// What the web view's tests reach inside the binding to wke.dll: where its
// message boxes and the end of the process go, and the library's loading and
// binding by any name. Only tests include this header.
#pragma once
#include <windows.h>

namespace qv::wke::seams {

// The boxes go through messageBox (MessageBoxA at first). After the "DLL
// ERROR" box, endProcess(-1) tells every component of the end and exits; one
// that returns makes the failed call do nothing.
extern int (*messageBox)(HWND owner, const char* text, const char* caption, UINT type);
extern void (*endProcess)(UINT code);
// Forgets that a "DLL ERROR" box was shown, so that the next failure shows one.
void forgetFailure();

// The warning shown when the library is neither loadable nor beside the executable.
extern const char kMissingLibraryText[];
extern const char kMissingLibraryCaption[];
// The library's loading for any name: the system's search first; failing
// that, a file of that name beside the executable means going on without
// it, silently; otherwise the warning box. Null when nothing was loaded.
HMODULE loadLibraryNamed(const char* name);
// A function of a library, taken from the loaded modules or by loading the
// library; null after the "DLL ERROR" box (when the end hook returns), and
// null without a box once one has been shown.
FARPROC bindFunction(const char* library, const char* function);

} // namespace qv::wke::seams

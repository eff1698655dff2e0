// What the web view's tests reach inside the binding to wke.dll: where its
// message boxes and the end of the process go, and the library's loading and
// binding by any name. Only tests include this header.
#pragma once
#include <windows.h>

#include <string>

namespace qv::wke::seams {

// An endProcess that returns makes the failed call do nothing.
struct Hooks {
    int (*messageBox)(HWND owner, const char* text, const char* caption, UINT type);
    void (*endProcess)(UINT code);
};
Hooks defaultHooks();
Hooks setHooks(const Hooks& hooks); // answers the ones in use before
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
// The executable's folder, cut at its last backslash (a double-byte
// character's trail byte is never taken for one).
std::string exeFolder();

} // namespace qv::wke::seams

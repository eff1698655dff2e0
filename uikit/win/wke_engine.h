// The outside web engine, wke.dll. The library is loaded at most once per
// process and never freed; each function is looked up by its exported name
// on its first call and called with the C calling convention from then on.
// A library or function that cannot be found shows the "DLL ERROR" box and
// ends the process with -1.
#pragma once
#include <windows.h>

#include <string>

namespace qv::wke {

// The engine's view handle.
using View = void*;

// The client-handler table the engine calls back: title changed first, URL
// changed second, each with the table and the engine's string.
struct ClientHandler {
    void(__cdecl* titleChanged)(const ClientHandler* table, const void* title);
    void(__cdecl* urlChanged)(const ClientHandler* table, const void* url);
};

// Where the message boxes and the end of the process go; tests replace them.
// An exitProcess that returns makes the failed call do nothing.
struct Hooks {
    int (*messageBox)(HWND owner, const char* text, const char* caption, UINT type);
    void (*exitProcess)(UINT code);
};
Hooks defaultHooks();
Hooks setHooks(const Hooks& hooks); // answers the ones in use before

// The first step of every view creation; does nothing once the library is loaded.
void loadLibrary();

// The engine's functions. Flags travel as 0 or 1.
void init();
void shutdown();
View createWebView();
void destroyWebView(View view);
void globalExec(View view);
void setTransparent(View view, bool transparent);
void setCookieEnabled(View view, bool enabled);
void setMediaVolume(View view, float volume);
void setZoomFactor(View view, float factor);
void setClientHandler(View view, const ClientHandler* table);
void loadURLW(View view, const wchar_t* url);
void loadFileW(View view, const wchar_t* path);
void loadHTML(View view, const char* html);
void resize(View view, int width, int height);
bool isDirty(View view); // the low byte of the engine's answer
void paint(View view, void* bits, int pitch);
void mouseEvent(View view, unsigned message, int x, int y, unsigned flags);
void mouseWheel(View view, int x, int y, int delta, unsigned flags);
void keyDown(View view, unsigned virtualKey, unsigned flags, bool systemKey);
void keyUp(View view, unsigned virtualKey, unsigned flags, bool systemKey);
void keyPress(View view, unsigned charCode, unsigned flags, bool systemKey);
void focus(View view);
void unfocus(View view);

namespace detail {
// The warning shown when the library is neither loadable nor beside the executable.
extern const char kMissingLibraryText[];
extern const char kMissingLibraryCaption[];
// The library's loading for any name: the system's search first; failing
// that, a file of that name beside the executable means going on without
// it, silently; otherwise the warning box. Null when nothing was loaded.
HMODULE loadLibraryNamed(const char* name);
// A function of a library, taken from the loaded modules or by loading the
// library; null after the "DLL ERROR" box (when the exit hook returns).
FARPROC bindFunction(const char* library, const char* function);
// The executable's folder, cut at its last backslash (a double-byte
// character's trail byte is never taken for one).
std::string exeFolder();
} // namespace detail

} // namespace qv::wke

// The outside web engine, wke.dll. The library is loaded at most once per
// process and never freed; each function is looked up by its exported name
// on its first call and called with the C calling convention from then on.
// A library or function that cannot be found shows the "DLL ERROR" box once
// (further failures while it is up, or after it, show nothing); then every
// component hears the end and the process ends with -1.
#pragma once
#include <windows.h>

namespace qv::wke {

// The engine's view handle.
using View = void*;

// The client-handler table the engine calls back: title changed first, URL
// changed second, each with the table and the engine's string.
struct ClientHandler {
    void(__cdecl* titleChanged)(const ClientHandler* table, const void* title);
    void(__cdecl* urlChanged)(const ClientHandler* table, const void* url);
};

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

} // namespace qv::wke

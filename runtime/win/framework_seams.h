// What the Windows tests reach inside the framework. The program includes
// none of this; every seam left empty behaves as the product does.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string_view>
#include <vector>
#include "runtime/core/events.h"
#include "runtime/format/template.h"

namespace qv::seams {

// Called by FatalRunTimeError in place of the box and the exit, with the
// box's text; it must not return (a test throws from it).
extern void (*fatal)(std::string_view message, int32_t code);
// Called in place of the fatal error's MessageBoxA (the end follows as in the
// product); used with `fatal` left empty.
extern void (*fatalBox)(const char* message);
// Called in place of WinHelpA by the window unit.
extern BOOL (*winHelp)(HWND window, const char* file, UINT command, ULONG_PTR data);
// Called in place of the system's move loop that a dragAnywhere press starts.
extern void (*dragWindow)(HWND window);
// Called in place of TrackPopupMenu by the tray menu command.
extern BOOL (*trackPopupMenu)(HMENU menu, UINT flags, int x, int y, HWND owner);

// The start routine's calls into the framework, as the framework sees them.
enum class StartCall {
    ServiceEntered,  // RunTimeService (number, argument), before the service
    ServiceLeft,     // RunTimeService (number, argument), the service done
    LoadStartWindow, // (window id, 0), before the window is loaded
    RunMessageLoop,  // (0, 0), before the loop runs
};
// Told of each of those calls; the test of the program's start routine listens.
extern void (*startCall)(StartCall call, intptr_t first, intptr_t second);

// Forgets all framework state so that a test can start over.
void reset();
const std::vector<TemplateWindow>& loadedWindows();
Events* events();
HWND hiddenOwner();
HWND windowHandle(uint32_t windowId);
HMENU menuBar(uint32_t windowId);
// The cursor slot of a unit (0: the window's own), or 0.
HCURSOR cursorOf(uint32_t windowId, uint32_t unitId);
// The first menu slot of a menu unit: its drop-down in the menu bar, or 0.
HMENU dropDownOf(uint32_t windowId, uint32_t unitId);
bool loopEntered();

} // namespace qv::seams

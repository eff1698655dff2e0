// The window framework: what the program and the components call.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string_view>
#include <vector>
#include "runtime/core/events.h"
#include "runtime/format/template.h"
#include "runtime/notify.h"
#include "runtime/win/component.h"

namespace qv {

// Optional routines the framework reaches by name (features this program
// does not use). Each group has a start, a look-up and a stop routine.
struct OutsideRoutineGroup {
    intptr_t (*start)() = nullptr;
    intptr_t (*lookup)() = nullptr; // answers a routine for a name, or 0
    void (*stop)() = nullptr;
    bool dropped = false;
};

// What the program hands the framework.
struct ProgramHeader {
    const HandlerEntry* handlers;
    size_t handlerCount;
    const char* constants; // the constant block
    size_t constantsSize;
    const uint8_t* templ; // the window template
    size_t templSize;
    const Component* const* components; // in the order that numbers them, from 1
    size_t componentCount;
    intptr_t (*returnZeroFirst)(); // the two entries of the program's zero stub
    void (*returnZeroSecond)();
};

// Provided by the program.
extern const ProgramHeader kProgramHeader;
int32_t StartProgram();

// The numbers of RunTimeService that the program calls.
namespace runtime_service {
constexpr int AddAtExit = 3; // (routine): RegisterAtExit
constexpr int Init = 6;      // RunTimeInit with the program header
} // namespace runtime_service

// Framework services.
intptr_t NotifySystem(int code, intptr_t first, intptr_t second);
intptr_t RunTimeService(int number, intptr_t argument);
void RunTimeInit(const ProgramHeader& header);
void RegisterAtExit(void (*routine)());
void LoadStartWindow(uint32_t windowId);
bool CreateTemplateWindow(uint32_t windowId, HWND owner);
void RunMessageLoop();
void EndProgram(int exitCode);
// Tells every started component, in the header's order, that the program ends
// (code 6), once: what a component shows outside the program's windows (the
// tray icon) goes with it. EndProgram does this; a path that must end the
// process at once (a fatal box of a component) calls it before ExitProcess.
void EndComponents();
[[noreturn]] void FatalRunTimeError(std::string_view text, int32_t code);
// The memory routines' fatal error: "分配 %d 字节内存失败!", or the template's
// own error while the template is being read. Allocates nothing.
[[noreturn]] void OutOfMemory(size_t bytes);
// Sets aside the memory that a fatal error report gives back (at start).
void SetAsideMemory();
// The code carried by the last message the loop retrieved.
int LastMessageCode();
// Looks up an optional outside routine of a group; answers 0 here.
intptr_t LookUpOutsideRoutine(size_t group, const char* name);

// Commands the handlers call.
void DestroyWindowCommand(TaggedValue* result, uint32_t argCount, const TaggedValue* args);
void PopupTrayMenuCommand(TaggedValue* result, uint32_t argCount, const TaggedValue* args);

// The framework's own component: the window and menu unit types.
extern const Component kFrameworkComponent;

namespace fatal_text {
inline constexpr std::string_view TemplateUnreadable = "载入窗口模板数据段出错!";
inline constexpr std::string_view StartWindowFailed = "载入启动窗口失败";
inline constexpr std::string_view NoSuchUnit = "指定窗口或窗口组件不存在或尚未载入";
} // namespace fatal_text

} // namespace qv

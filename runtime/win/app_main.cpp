// The platform's start-up: the application object's initialisation step,
// which runs the whole program inside StartProgram, and its exit step.
#include <windows.h>
#include "runtime/win/framework.h"
#include "runtime/win/startup_trace.h"

namespace {

int AppInitInstance() {
    return qv::StartProgram();
}

int AppExitInstance() {
    qv::EndProgram(0);
    return qv::LastMessageCode();
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    qv::trace::mark("main");
    if (AppInitInstance() != 0) {
        // A program that asks for it would get the framework's own loop here;
        // ours always answers 0.
        qv::RunMessageLoop();
    }
    return AppExitInstance();
}

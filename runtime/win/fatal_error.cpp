// Fatal errors: the box from memory set aside, written without allocating,
// then the end of the program and the exit with -1.
#include <utility>
#include "runtime/core/fatal_message.h"
#include "runtime/win/framework_state.h"
#include "runtime/win/framework_seams.h"

namespace qv {
using namespace detail;

namespace {
// Memory set aside at start and given back when a fatal error is reported,
// so that the box, the end of the program and the system's own work for them
// have room even when the heap is exhausted.
void* g_reserve = nullptr;
constexpr size_t kReserveBytes = 64 * 1024;

} // namespace

void SetAsideMemory() {
    if (!g_reserve) g_reserve = HeapAlloc(GetProcessHeap(), 0, kReserveBytes);
}

void OutOfMemory(size_t bytes) {
    // Running out while the template is read means the template cannot be read.
    if (std::exchange(st().readingTemplate, false))
        FatalRunTimeError(fatal_text::TemplateUnreadable, 0);
    char text[64];
    const size_t length = formatAllocationFailure(text, sizeof text, bytes);
    FatalRunTimeError(std::string_view(text, length), 0);
}

void FatalRunTimeError(std::string_view text, int32_t code) {
    State& s = st();
    if (s.reportingFatal) {
        // A second fatal error while the first is reported (memory ran out
        // while ending): nothing more can be done safely but leave.
        EndComponents();
        ExitProcess(static_cast<UINT>(-1));
    }
    s.reportingFatal = true;
    if (g_reserve) HeapFree(GetProcessHeap(), 0, std::exchange(g_reserve, nullptr));
    blockEvents();
    static char message[1024];
    const size_t length = formatFatalMessage(message, sizeof message, text, code);
    if (seams::fatal) {
        s.reportingFatal = false;
        seams::fatal(std::string_view(message, length), code);
    }
    if (seams::fatalBox)
        seams::fatalBox(message);
    else
        MessageBoxA(nullptr, message, FatalCaption.data(), MB_ICONERROR | MB_OK);
    s.atExit.clear();
    EndProgram(-1);
    ExitProcess(static_cast<UINT>(-1));
}

} // namespace qv

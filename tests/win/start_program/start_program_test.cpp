// The program's start routine with the program's own template, components
// and handlers: the framework's steps in their order, the processor state
// reset between the framework's initialisation and the rest, every picture
// of the window read by the picture library, and 0 once the loop ends.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>
#include "runtime/win/framework.h"
#include "runtime/win/framework_seams.h"
#include "uikit/win/picture_seams.h"

namespace {

constexpr uint32_t kMainWindow = 0x52010001;

// What the start routine leaves for the compiled code after it: the x87
// control word and tag word, and the direction flag.
struct ProcessorState {
    uint16_t control = 0;
    uint16_t tags = 0;
    bool backwards = false; // the direction flag
};

#if defined(__i386__) || defined(__x86_64__)
constexpr bool kX86 = true;

// An odd state for the reset to clear: rounding toward zero at 24-bit
// precision with invalid operations unmasked, two registers in use, string
// operations running backwards. Nothing runs between here and the reset
// that would trip over it, so the caller returns straight after.
[[gnu::noinline]] void setOddProcessorState() {
    static const uint16_t odd = 0x0C3E;
    __asm__ __volatile__("fldcw %0\n\tfld1\n\tfldz\n\tstd" : : "m"(odd) : "memory");
}

// Reads the state, then leaves the state the ABI expects whatever it found,
// so that a missing reset fails the test rather than the process.
[[gnu::noinline]] ProcessorState readProcessorState() {
    uintptr_t flags = 0;
    uint16_t control = 0;
    struct {
        uint32_t control, status, tags, rest[4];
    } environment = {};
    __asm__ __volatile__("pushf\n\tpop %0" : "=r"(flags));
    __asm__ __volatile__("fnstcw %0" : "=m"(control));
    __asm__ __volatile__("fnstenv %0" : "=m"(environment));
    __asm__ __volatile__("fninit\n\tcld" : : : "memory");
    ProcessorState s;
    s.control = control;
    s.tags = static_cast<uint16_t>(environment.tags);
    s.backwards = (flags & 0x400) != 0;
    return s;
}
#else
constexpr bool kX86 = false;
void setOddProcessorState() {}
ProcessorState readProcessorState() {
    return {};
}
#endif

std::vector<std::string> g_steps;
ProcessorState g_atRegistration;
// The pictures decoded by the library and by the system when the loop starts.
std::pair<int, int> g_decodes{-1, -1};

std::string hex(intptr_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(v));
    return text;
}

void onStartCall(qv::seams::StartCall call, intptr_t first, intptr_t second) {
    using qv::seams::StartCall;
    switch (call) {
    case StartCall::ServiceEntered:
        if (first == qv::runtime_service::AddAtExit) {
            g_atRegistration = readProcessorState(); // before anything else runs
            g_steps.push_back(std::string("RunTimeService 3 ") +
                              (second ? "with a routine" : "with none"));
        } else {
            g_steps.push_back("RunTimeService " + std::to_string(first));
        }
        return;
    case StartCall::ServiceLeft:
        g_steps.push_back(
            "RunTimeService " + std::to_string(first) + " done" +
            (first == qv::runtime_service::Init
                 ? ", windows loaded: " + std::to_string(qv::seams::loadedWindows().size())
                 : ""));
        if (first == qv::runtime_service::Init) setOddProcessorState();
        return;
    case StartCall::LoadStartWindow:
        g_steps.push_back("LoadStartWindow " + hex(first));
        return;
    case StartCall::RunMessageLoop: {
        HWND window = qv::seams::windowHandle(kMainWindow);
        g_steps.push_back(std::string("RunMessageLoop, the window ") +
                          (IsWindowVisible(window) ? "shown" : "not shown"));
        g_decodes = {qv::ui::seams::libraryDecodes, qv::ui::seams::systemDecodes};
        // The user closes it at once: the loop ends when it is gone.
        PostMessageA(window, WM_CLOSE, 0, 0);
        return;
    }
    }
}

void printTheBox(const char* message) {
    std::fprintf(stderr, "fatal error box:\n%s\n", message);
}

} // namespace

TEST(StartProgram, InitialisesResetsTheProcessorRegistersLoadsRunsAndAnswersZero) {
    qv::seams::startCall = onStartCall;
    qv::seams::fatalBox = printTheBox; // no box waiting for a click
    const int32_t result = qv::StartProgram();
    const bool windowGone = !IsWindow(qv::seams::windowHandle(kMainWindow));
    qv::seams::startCall = nullptr;
    qv::EndProgram(0);

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(windowGone);
    // Every picture of the program's window, read by the picture library:
    // the photo, the logo and the six caption-button pictures; none by GDI+.
    EXPECT_EQ(g_decodes, std::make_pair(8, 0));
    EXPECT_EQ(g_steps, (std::vector<std::string>{
                           "RunTimeService 6",
                           "RunTimeService 6 done, windows loaded: 1",
                           // the processor state is reset here
                           "RunTimeService 3 with a routine",
                           "RunTimeService 3 done",
                           "LoadStartWindow 0x52010001",
                           "RunMessageLoop, the window shown",
                       }));
    if (!kX86)
        GTEST_SKIP() << "the processor state is that of the x87 and of x86 string operations";
    // All exceptions masked, rounding to nearest, 64-bit mantissa; the
    // register stack empty; string operations forward.
    EXPECT_EQ(g_atRegistration.control, 0x037F);
    EXPECT_EQ(g_atRegistration.tags, 0xFFFF);
    EXPECT_FALSE(g_atRegistration.backwards);
}

/*
 * Formats a failed system call as file, line, call text and error code, and writes it to the
 * debugger and to stderr.
 */
#include "runtime/win/check.h"
#include <cstdio>

namespace qv {

void reportFailedCall(const char* call, const char* file, int line, DWORD error) {
    char text[512];
    std::snprintf(text, sizeof text, "%s:%d: %s failed, GetLastError %lu\n", file, line, call,
                  static_cast<unsigned long>(error));
    OutputDebugStringA(text);
    std::fputs(text, stderr);
}

} // namespace qv

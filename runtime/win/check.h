// QV_CHECK(call): in debug builds, a system call that answers 0 (FALSE, a
// null handle, a zero atom or region type) is reported on the debugger
// output and on stderr with GetLastError and the place it was made. In the
// product (NDEBUG) it is just the call. Wrapped around RegisterClass,
// CreateWindowEx, SetWindowRgn and Shell_NotifyIcon.
#pragma once
#include <windows.h>

namespace qv {
void reportFailedCall(const char* call, const char* file, int line, DWORD error);

template <class T> T checkedResult(T result, const char* call, const char* file, int line) {
    if (!result) reportFailedCall(call, file, line, GetLastError());
    return result;
}
} // namespace qv

#ifdef NDEBUG
#define QV_CHECK(call) (call)
#else
#define QV_CHECK(call) ::qv::checkedResult((call), #call, __FILE__, __LINE__)
#endif

// Start-up timestamps for the benchmarks (bench/breakdown.sh), in a build
// configured for them alone (the CMake option QV_STARTUP_MARKS). There, when
// the environment variable QV_TRACE_STARTUP names a file, every mark appends
// one line to it: "<microseconds since 1970> <thread id> <label>[ <number>]",
// on the wall clock that the benchmark scripts read too. In every other
// build, the program's own among them, a mark is nothing: nothing reads the
// environment and nothing is written.
#pragma once
#include <cstdint>

#ifndef QV_STARTUP_MARKS

namespace qv::trace {
inline void mark(const char*, int64_t = -1) {}
} // namespace qv::trace

#else

#include <windows.h>

namespace qv::trace {

namespace detail {

struct Sink {
    HANDLE file = INVALID_HANDLE_VALUE;
    void(WINAPI* now)(LPFILETIME) = nullptr;

    Sink() {
        char path[MAX_PATH];
        const DWORD n = GetEnvironmentVariableA("QV_TRACE_STARTUP", path, sizeof path);
        if (n == 0 || n >= sizeof path) return;
        file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        // The precise clock where the system has one (Windows 8 on).
        if (HMODULE k = GetModuleHandleA("kernel32.dll"))
            now = reinterpret_cast<void(WINAPI*)(LPFILETIME)>(
                reinterpret_cast<void*>(GetProcAddress(k, "GetSystemTimePreciseAsFileTime")));
        if (!now) now = &GetSystemTimeAsFileTime;
    }
};

inline Sink& sink() {
    static Sink s;
    return s;
}

// Appends the decimal digits of v at `at`; returns the end.
inline char* digits(char* at, uint64_t v) {
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    while (n)
        *at++ = tmp[--n];
    return at;
}

} // namespace detail

// One line for `label` (ASCII, at most 80 characters), with `number` after it
// when it is not negative.
inline void mark(const char* label, int64_t number = -1) {
    detail::Sink& s = detail::sink();
    if (s.file == INVALID_HANDLE_VALUE) return;
    FILETIME ft;
    s.now(&ft);
    // 100-ns units since 1601 to microseconds since 1970.
    const uint64_t t = ((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 10 -
                       11644473600000000ULL;
    char line[160];
    char* at = detail::digits(line, t);
    *at++ = ' ';
    at = detail::digits(at, GetCurrentThreadId());
    *at++ = ' ';
    for (int i = 0; label[i] && i < 80; ++i)
        *at++ = label[i];
    if (number >= 0) {
        *at++ = ' ';
        at = detail::digits(at, static_cast<uint64_t>(number));
    }
    *at++ = '\n';
    DWORD written = 0;
    // One write a line.
    WriteFile(s.file, line, static_cast<DWORD>(at - line), &written, nullptr);
}

} // namespace qv::trace

#endif

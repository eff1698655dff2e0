/*
 * Gets the executable's path in a buffer that grows until the path fits, then cuts it at its last
 * backslash.
 */
#include "runtime/win/program_folder.h"
#include <windows.h>
#include <vector>

namespace qv {

std::string programFolder() {
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        // A count within one of the buffer size may be a cut-off path, so the buffer doubles (260,
        // 520, ...) and stops growing at 32768 or more.
        if (n < path.size() - 1 || path.size() >= 32768) break;
        path.assign(path.size() * 2, '\0');
    }
    path.back() = '\0';
    const char* lastSlash = nullptr;
    for (const char* p = path.data(); *p; p = CharNextA(p))
        if (*p == '\\') lastSlash = p;
    return lastSlash ? std::string(path.data(), static_cast<size_t>(lastSlash - path.data()))
                     : std::string();
}

} // namespace qv

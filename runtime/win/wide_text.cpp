#include "runtime/win/wide_text.h"
#include <windows.h>

namespace qv {

std::wstring wideFromGbk(std::string_view text) {
    constexpr UINT kGbk = 936;
    // The call counts in int: a longer text gives nothing rather than a cut one.
    if (text.empty() || text.size() > 0x7FFFFFFF) return {};
    const int n =
        MultiByteToWideChar(kGbk, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(kGbk, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

} // namespace qv

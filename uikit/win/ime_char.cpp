/*
 * Turns a WM_IME_CHAR's wParam into UTF-16 units: taken as is for a Unicode window, otherwise its
 * one or two ANSI-code-page bytes converted.
 */
#include "uikit/win/ime_char.h"

namespace qv::ui {

int imeCharUnits(HWND window, WPARAM wp, wchar_t units[2]) {
    if (IsWindowUnicode(window)) {
        units[0] = static_cast<wchar_t>(wp);
        return 1;
    }
    char bytes[2];
    int count = 0;
    if (wp > 0xFF) bytes[count++] = static_cast<char>((wp >> 8) & 0xFF);
    bytes[count++] = static_cast<char>(wp & 0xFF);
    return MultiByteToWideChar(CP_ACP, 0, bytes, count, units, 2);
}

} // namespace qv::ui

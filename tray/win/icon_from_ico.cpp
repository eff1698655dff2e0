/*
 * Turns the bytes of a .ICO file into a picture: selectIcoImage picks the image, the system builds
 * an icon from its bytes at its own size, and the plain call is tried next unless that image has
 * 16 bits per pixel.
 */
#include "tray/win/icon_from_ico.h"

#include "runtime/format/ico_select.h"

namespace qv::tray {

HICON iconFromIcoBytes(const void* data, size_t size, int wantedWidth) {
    std::optional<IcoImage> chosen = selectIcoImage(data, size, wantedWidth);
    if (!chosen) return nullptr;
    // The system only reads the bytes; its declarations just lack the const.
    auto* bits = reinterpret_cast<PBYTE>(const_cast<char*>(chosen->image.data()));
    auto count = static_cast<DWORD>(chosen->image.size());
    HICON icon = CreateIconFromResourceEx(bits, count, TRUE, 0x30000, chosen->width, chosen->height,
                                          LR_DEFAULTCOLOR);
    if (!icon && chosen->bitCount != 16) icon = CreateIconFromResource(bits, count, TRUE, 0x30000);
    return icon;
}

} // namespace qv::tray

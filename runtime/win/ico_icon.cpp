#include "runtime/win/ico_icon.h"
#include "runtime/format/ico_select.h"

namespace qv {

namespace {

// A picture of the first image of that width, or none.
IconHandle iconOfWidth(const void* data, size_t size, int width) {
    const auto image = selectIcoImage(data, size, width);
    if (!image) return {};
    // The size asked for is the chosen entry's: a bitmap header that claims
    // another width, or a height no icon has, does not get to ask the system
    // for a picture of its own making.
    const bool headerFits = image->width == width && image->height > 0 && image->height <= 256;
    const int height = headerFits ? image->height : width;
    // The system only reads the bytes; its declarations just lack the const.
    auto* bits = reinterpret_cast<PBYTE>(const_cast<char*>(image->image.data()));
    const auto count = static_cast<DWORD>(image->image.size());
    constexpr DWORD kIconFormat = 0x30000; // the format version of icon resources
    HICON icon =
        CreateIconFromResourceEx(bits, count, TRUE, kIconFormat, width, height, LR_DEFAULTCOLOR);
    if (!icon && image->bitCount != 16)
        icon = CreateIconFromResource(bits, count, TRUE, kIconFormat);
    return IconHandle(icon);
}

} // namespace

IconHandle iconFromIco(const void* data, size_t size, int preferredWidth) {
    if (IconHandle icon = iconOfWidth(data, size, preferredWidth)) return icon;
    return iconOfWidth(data, size, preferredWidth == 32 ? 16 : 32);
}

} // namespace qv

/*
 * Picks one image out of the bytes of an icon or cursor file. The 6-byte header is checked first.
 * The 16-byte directory entries are then read in order until one's width byte matches. That
 * entry's image bytes are taken as a view into the given data, and the first fields of their
 * bitmap header are read.
 */
#include "runtime/format/ico_select.h"

#include "runtime/format/bytes.h"

namespace qv {

namespace {
constexpr size_t kHeaderBytes = 6;
constexpr size_t kEntryBytes = 16;
// biSize, biWidth, biHeight, biPlanes, biBitCount: the fields read from the
// image's bitmap header.
constexpr size_t kBitmapFieldsBytes = 16;
} // namespace

std::optional<IcoImage> selectIcoImage(const void* data, size_t size, int wantedWidth) {
    if (!data || size == 0) return std::nullopt;
    ByteReader r(data, size);
    uint16_t reserved = 0, type = 0, count = 0;
    if (!r.u16(reserved) || !r.u16(type) || !r.u16(count)) return std::nullopt;
    if (reserved != 0 || (type != 1 && type != 2) || count == 0) return std::nullopt;

    for (size_t i = 0; i < count; ++i) {
        uint8_t width = 0;
        uint32_t imageBytes = 0, imageOffset = 0;
        // The whole 16-byte entry must be present, so the unchecked reads below cannot fail.
        if (!r.seek(kHeaderBytes + kEntryBytes * i) || r.left() < kEntryBytes) return std::nullopt;
        r.u8(width);
        r.skip(7); // height, colours, reserved, planes, bits per pixel
        r.u32(imageBytes);
        r.u32(imageOffset);
        if (width == 0 || width != wantedWidth) continue;

        IcoImage out;
        if (!r.seek(imageOffset) || !r.bytes(imageBytes, out.image)) return std::nullopt;
        ByteReader header(out.image);
        uint32_t headerSize = 0;
        int32_t height = 0;
        uint16_t planes = 0;
        if (out.image.size() < kBitmapFieldsBytes) return std::nullopt;
        header.u32(headerSize);
        header.i32(out.width);
        header.i32(height);
        header.u16(planes);
        header.u16(out.bitCount);
        // The bitmap height covers both the colour image and the mask: 64 gives 32.
        out.height = height / 2;
        return out;
    }
    return std::nullopt;
}

} // namespace qv

// Choosing an image from the bytes of a .ICO file. Platform-neutral: the
// caller turns the chosen image into a picture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

struct IcoImage {
    std::string_view image; // the entry's image bytes, inside the given data
    int32_t width = 0;      // the width in the image's bitmap header
    int32_t height = 0;     // half the height there (colour image and mask), truncated
    uint16_t bitCount = 0;  // bits per pixel in the bitmap header
};

// The first directory entry whose width byte equals wantedWidth (a width byte
// of 0, meaning 256, never matches), or nothing when the header is not an icon
// or cursor header, no entry matches, or any part lies past the end.
std::optional<IcoImage> selectIcoImage(const void* data, size_t size, int wantedWidth);

} // namespace qv

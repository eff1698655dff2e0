// The web view unit's property record: a property header and 13 fields.
//
// Encodings, little-endian, no gaps: flag (2 bytes, 0 or 1, held here in an
// int32 whose upper half stays 0), integer (int32), text (GBK bytes and one
// zero byte), byte block (uint32 count + that many bytes).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "uikit/format/scene_math.h"

namespace qv {

// The four bytes (the integer 122) that select the kit's built-in frame.
inline constexpr std::string_view kBuiltinFrameMaterial{"\x7A\x00\x00\x00", 4};

// Byte blocks and the text are views into the data given to the reader (or
// into static bytes); they live as long as that data.
struct BrowseboxExProperties {
    std::string_view address;          // 0, text without its zero byte
    std::string_view html;             // 1, byte block
    int32_t transparentBackground = 0; // 2, flag
    std::string_view frameMaterial;    // 3, byte block
    int32_t cookiesEnabled = 0;        // 4, flag
    int32_t mediaVolume = 0;           // 5, tenths
    int32_t zoom = 0;                  // 6, tenths
    int32_t reserved = 0;              // 7
    int32_t elementOpacity = 0;        // 8, 0-255
    std::string_view elementCursors;   // 9, byte block
    int32_t elementVisible = 0;        // 10, flag
    int32_t elementDisabled = 0;       // 11, flag
    int32_t frameMaterialIndex = 0;    // 12
};

// What a view without property data gets: no address, an empty document
// (the empty text in UTF-16 with its terminator), a transparent background,
// the built-in frame, cookies on, volume 10.0, zoom 1.0, opacity 255,
// visible and enabled.
BrowseboxExProperties browseboxExDefaults();

// Reads a record. Data shorter than one byte gives the defaults. A header is
// taken by the property-header rule; without one the fields start at the
// first byte. Reading ends at the first field that does not fit in what is
// left (a fixed-size field, a count, a block running past the end, a text
// without its zero byte): that field and every later one stay 0 or empty.
BrowseboxExProperties readBrowseboxExProperties(std::string_view data);

// Header 0xFF3C, 0, ownerPage, then all 13 fields. Flags keep their low 16
// bits; the address is written up to its first zero byte.
std::vector<uint8_t> writeBrowseboxExProperties(const BrowseboxExProperties& p,
                                                int32_t ownerPage = 0);

// The frame's margins around the page: the built-in frame (material index 0
// and the four bytes of 122) has 4, 4, 7, 7; any other frame material is
// not drawn by this kit and leaves the page the whole element.
Margins browseboxFrameMargins(const BrowseboxExProperties& p);

} // namespace qv

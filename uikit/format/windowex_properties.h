// The WindowEx skin unit's property record: a property header and 34 fields.
//
// Encodings: int32 (4 bytes), flag (2 bytes, held here in an int32 whose
// upper half stays 0), byte block (int32 count + that many bytes), text (GBK
// bytes and one zero byte, no count). Colours are 0xAARRGGBB, except
// titleColor, which is 0x00BBGGRR.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "uikit/format/drag_mode.h"

namespace qv {

// The kit's own title, shown by a skin whose data has no title of its version.
inline constexpr std::string_view kWindowExDefaultTitle =
    "QV_UI窗口----------QV_UI核心版本201601.25";

// Byte blocks and the text are views into the data given to the reader (or
// into static text); they live as long as that data.
struct WindowExProperties {
    int32_t borderType = 0;                 // 0
    uint32_t outerBorderColor = 0;          // 1, ARGB
    uint32_t innerBorderColor = 0;          // 2, ARGB
    std::string_view frameSkin;             // 3
    std::string_view backPicture;           // 4
    int32_t backPictureMode = 0;            // 5
    std::string_view captionButtonMaterial; // 6
    int32_t showLogo = 0;                   // 7, flag
    int32_t showTitle = 0;                  // 8, flag
    int32_t showCaptionButtons = 0;         // 9, flag
    int32_t edgeResizing = 0;               // 10, flag
    int32_t dragMode = 0;                   // 11, a drag_mode
    int32_t childrenInTitleBar = 0;         // 12, flag
    int32_t maximizeMode = 0;               // 13
    int32_t layered = 0;                    // 14, flag
    int32_t layeredAlpha = 0;               // 15
    std::string_view titleTextStyle;        // 16
    uint32_t titleColor = 0;                // 17, 0x00BBGGRR
    int32_t elementVisible = 0;             // 18, flag
    int32_t elementOpacity = 0;             // 19
    int32_t minWidth = 0;                   // 20
    int32_t minHeight = 0;                  // 21
    int32_t maxWidth = 0;                   // 22
    int32_t maxHeight = 0;                  // 23
    std::string_view logo;                  // 24
    std::string_view titleText;             // 25, without its zero byte
    std::string_view skinCursors;           // 26
    int32_t elementDisabled = 0;            // 27, flag
    int32_t captionFadeInterval = 0;        // 28, milliseconds
    std::string_view skinListA;             // 29
    std::string_view skinListB;             // 30
    int32_t frameSkinIndex = 0;             // 31
    int32_t backPictureIndex = 0;           // 32
    int32_t captionMaterialIndex = 0;       // 33

    friend bool operator==(const WindowExProperties&, const WindowExProperties&) = default;
};

// What a unit without property data gets. The kit's own pictures, caption
// material, text-style record and cursors are left empty: this program
// stores its own pictures, and an empty style selects the default style.
// The fade interval of 1 already reads as 15.
WindowExProperties windowExKitDefaults();

// Reads a record. No data at all gives the kit defaults. Data without a
// header is version 0. Fields 20-23 are read above version 0xFF38 and at
// version 0, else they are -1; fields 24-33 above 0xFF3B and at version 0,
// else the title is the kit's default and the rest 0 or empty.
//
// Short data: a fixed-size field that does not fit in what is left is not
// read and stays 0. A byte block whose count runs past the end, or a text
// without its zero byte, is not read and stays empty, and reading ends there:
// the record is cut inside it, so no later field can be in the data.
// A negative block count reads as an empty block.
//
// After reading, a fade interval of 1 or 2 becomes 15.
WindowExProperties readWindowExProperties(std::string_view data);

// Header 0xFF3C, 0, ownerPage, then all 34 fields. Flags keep their low 16
// bits; the text is written up to its first zero byte.
std::vector<uint8_t> writeWindowExProperties(const WindowExProperties& p, int32_t ownerPage = 0);

} // namespace qv

// The window unit's own property record.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The values of the window's enumerated properties.
namespace border_style {
constexpr int32_t None = 0;
constexpr int32_t Resizable = 1;
constexpr int32_t Fixed = 2;
constexpr int32_t NarrowResizable = 3; // tool-window title
constexpr int32_t NarrowFixed = 4;
constexpr int32_t SunkenResizable = 5; // client edge
constexpr int32_t SunkenFixed = 6;
} // namespace border_style

namespace back_picture_mode {
constexpr int32_t TopLeft = 0; // natural size at the top-left corner
constexpr int32_t Tiled = 1;
constexpr int32_t FitCentred = 2; // shrunk to fit, proportions kept, centred
constexpr int32_t Stretched = 3;
} // namespace back_picture_mode

namespace start_position {
constexpr int32_t Stored = 0; // the stored left and top
constexpr int32_t Centred = 1;
constexpr int32_t Minimised = 2;
constexpr int32_t Maximised = 3;
} // namespace start_position

namespace window_shape {
constexpr int32_t Rectangle = 0;
constexpr int32_t Ellipse = 1;
constexpr int32_t RoundedRectangle = 2;
constexpr int32_t Ring = 3;
constexpr int32_t LastOutline = 29; // 4 to 29: built-in outlines
} // namespace window_shape

// The stored backColor that stands for the system's button-face colour.
constexpr uint32_t kSystemBackColor = 0xFF000000;

struct WindowProperties {
    int32_t formatVersion = 6;
    int32_t borderStyle = border_style::Fixed;
    int32_t backPictureMode = back_picture_mode::Tiled;
    uint32_t backColor = kSystemBackColor;
    int32_t maximizeButton = 0;
    int32_t minimizeButton = 1;
    int32_t controlBox = 1;
    int32_t startPosition = start_position::Centred;
    int32_t movable = 1;
    int32_t musicPlayMode = 0;
    int32_t enterMovesFocus = 0;
    int32_t escCloses = 1;
    int32_t f1OpensHelp = 0;
    int32_t helpContext = 0;
    int32_t showInTaskbar = 1;
    int32_t dragAnywhere = 0;
    int32_t shape = window_shape::Rectangle;
    int32_t alwaysOnTop = 0;
    int32_t keepTitleActive = 0;
    std::string windowClassName;
    std::string backPicture;
    std::string icon;
    std::string backMusic;
    std::string title;
    std::string helpFile;

    // Flags act on the value 1 only, except movable and showInTaskbar, which
    // are switched off by 0 only.
    static bool on(int32_t flag) { return flag == 1; }
    bool isMovable() const { return movable != 0; }
    bool inTaskbar() const { return showInTaskbar != 0; }
};

// Nothing when the version (as unsigned) is above 6 or the data ends before
// an int32 or a byte count. A text or block that runs past the end keeps the
// bytes that are there, and the fields after it keep their defaults.
std::optional<WindowProperties> readWindowProperties(const void* data, size_t size);
// Always version 6, all 25 fields.
std::vector<uint8_t> writeWindowProperties(const WindowProperties& p);

// Centred on a screen of the given size; the division truncates toward zero.
struct WindowOrigin {
    int x, y;
};
inline WindowOrigin centredOn(int screenW, int screenH, int w, int h) {
    // In 64 bits: a stored size far out of range cannot overflow.
    auto half = [](int screen, int size) {
        return static_cast<int>((static_cast<int64_t>(screen) - size) / 2);
    };
    return WindowOrigin{half(screenW, w), half(screenH, h)};
}

} // namespace qv

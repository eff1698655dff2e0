// Pictures of the kit: stored JPEG and PNG files decoded with GDI+ into
// premultiplied 32-bit bitmaps, shared by their ContentKey, and a canvas that
// lets GDI+ draw straight into a scene surface.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "uikit/win/surface.h"

namespace Gdiplus {
class GpBitmap;
class GpGraphics;
} // namespace Gdiplus

namespace qv::ui {

// Starts GDI+ for the process on the first call; false when it cannot start.
bool gdiplusReady();

// A bitmap of GDI+ in premultiplied ARGB with memory of its own.
class Picture {
  public:
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // A new bitmap of that size, every pixel 0; null when a side is not
    // positive or GDI+ refuses.
    static std::unique_ptr<Picture> blank(int width, int height);

    Gdiplus::GpBitmap* bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    Picture(Gdiplus::GpBitmap* bitmap, int width, int height)
        : bitmap_(bitmap), width_(width), height_(height) {}
    friend std::unique_ptr<Picture> decodePicture(std::string_view file);
    Gdiplus::GpBitmap* bitmap_;
    int width_;
    int height_;
};

using SharedPicture = std::shared_ptr<const Picture>;

// Decodes a picture file (any format GDI+ reads); null when it does not decode.
std::unique_ptr<Picture> decodePicture(std::string_view file);

// The loaded picture with the file's ContentKey, or the file decoded and
// kept under that key for as long as someone holds it. Null when the file
// does not decode.
SharedPicture loadSharedPicture(std::string_view file);
// The loaded picture with that key, or null.
SharedPicture findSharedPicture(uint32_t key);

// GDI+ drawing into a scene surface (its pixels as premultiplied ARGB).
// Drawing is done when the canvas goes away.
class Canvas {
  public:
    explicit Canvas(Surface& surface);
    explicit Canvas(const Picture& picture);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    explicit operator bool() const { return graphics_ != nullptr; }
    Gdiplus::GpGraphics* graphics() const { return graphics_; }

    // A picture at its own size, or scaled to (x, y, width, height).
    void draw(const Picture& p, int x, int y);
    void draw(const Picture& p, int x, int y, int width, int height);
    // The same with every pixel's alpha scaled by opacity / 255.
    void draw(const Picture& p, int x, int y, uint8_t opacity);

  private:
    Gdiplus::GpBitmap* target_ = nullptr; // wraps the surface's pixels
    Gdiplus::GpGraphics* graphics_ = nullptr;
};

} // namespace qv::ui

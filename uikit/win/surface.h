// A drawing surface of the element scene: a 32-bit top-down DIB section in
// its own memory DC. Pixels are 0xAARRGGBB values (bytes blue, green, red,
// alpha), premultiplied by alpha, as AlphaBlend takes them.
#pragma once
#include <windows.h>

#include <cstdint>

namespace qv::ui {

class Surface {
  public:
    Surface() = default;
    ~Surface() { reset(); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // Replaces the surface with a new one of that size, all pixels 0. False,
    // and no surface, when a side is not positive or GDI refuses.
    bool create(int width, int height);
    void reset();

    explicit operator bool() const { return dc_ != nullptr; }
    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Direct pixel access; call GdiFlush() first when GDI drew just before.
    uint32_t* pixels() const { return bits_; }

    // Sets every pixel to `argb`.
    void fill(uint32_t argb);
    // Sets the pixels of a rectangle (cut to the surface) to `argb`.
    void fill(const RECT& rect, uint32_t argb);
    // The pixel at (x, y), or 0 outside the surface.
    uint32_t pixel(int x, int y) const;

  private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// msimg32's AlphaBlend, looked up by name on first use: the source rectangle
// over the destination with the constant alpha and the source's own
// (premultiplied) alpha. False when AlphaBlend is missing or refuses.
bool alphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                uint8_t constantAlpha);

} // namespace qv::ui

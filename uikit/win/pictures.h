// Pictures of the kit: stored JPEG and PNG files decoded by the picture
// library (GDI+ reads whatever it declines) into premultiplied 32-bit GDI+
// bitmaps, shared by their ContentKey, text rendered with GDI+, and a canvas
// that lets GDI+ draw straight into a scene surface or a pixel buffer. The
// pixel arithmetic itself is uikit/format's.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "uikit/format/pixels.h"
#include "uikit/format/rounded_outline.h"
#include "uikit/format/skin_background.h"
#include "uikit/win/surface.h"

namespace Gdiplus {
class GpBitmap;
class GpFont;
class GpGraphics;
} // namespace Gdiplus

namespace qv::ui {

// The process's GDI+ session, from the kit's start to its end. The kit's
// start calls startGdiplus() (false when GDI+ cannot start; a second call
// keeps the session running); its end calls endGdiplus(), which shuts GDI+
// down, with the default text style's font, once no picture or canvas is
// left. Pictures, canvases and text are made only while a session runs.
bool startGdiplus();
void endGdiplus();
bool gdiplusRunning();

// A bitmap of GDI+ in premultiplied ARGB with memory of its own.
class Picture {
  public:
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // A new bitmap of that size, every pixel 0; null when a side is not
    // positive or GDI+ refuses.
    static std::unique_ptr<Picture> blank(int width, int height);

    // The file as the system's decoder (GDI+) reads it, whatever the picture
    // library would make of it; null when it does not decode.
    static std::unique_ptr<Picture> decodedBySystem(std::string_view file);

    Gdiplus::GpBitmap* bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    Picture(Gdiplus::GpBitmap* bitmap, int width, int height);
    Gdiplus::GpBitmap* bitmap_;
    int width_;
    int height_;
};

using SharedPicture = std::shared_ptr<const Picture>;

// Decodes a picture file: a JPEG or PNG by the picture library, any other
// format GDI+ reads by GDI+. Null when it does not decode, and when the
// library runs out of memory on it.
std::unique_ptr<Picture> decodePicture(std::string_view file);

// The loaded picture with the file's ContentKey, or the file decoded and
// kept under that key for as long as someone holds it. Null when the file
// does not decode.
SharedPicture loadSharedPicture(std::string_view file);
// The loaded picture with that key, or null.
SharedPicture findSharedPicture(uint32_t key);

// The average colour of a picture, 0x00RRGGBB (its pixels weighted by their
// alpha; 0 for a fully transparent picture): the exact mean, which is what a
// high-quality, prefiltered shrink to one pixel gives. (GDI+ builds without
// that prefilter, Wine's among them, give one sample near a corner instead.)
uint32_t averageColour(const Picture& picture);

// A photo drawn at its natural size at (0, 0) over its own average colour,
// into a w x h buffer of opaque pixels: what decodePicture, averageColour
// and drawOver make one after the other. The decoded rows go straight into
// the buffer, as far as it reaches, and into the sum for the average,
// whichever decoder read them: a photo the library reads gets no picture of
// its own.
using qv::PhotoOverAverage;
PhotoOverAverage photoOverAverage(std::string_view file, int w, int h);

// A picture scaled once to another size with high-quality filtering.
std::unique_ptr<Picture> scaledPicture(const Picture& picture, int width, int height);

// How a text is drawn: a font, the text's alpha, and a blurred halo behind
// the glyphs.
struct TextStyle {
    Gdiplus::GpFont* font = nullptr; // null: the style cannot draw
    uint8_t alpha = 254;
    uint32_t glowColour = 0xFFFFFF; // 0x00RRGGBB
    uint8_t glowAlpha = 235;
    int blur = 4;
};
// The kit's default style, made on first use in a session: the first of the families
// "宋体", "微软雅黑" and "楷体" in which a regular 12-pixel font can be made
// (else the font the system maps "宋体" to for Chinese text), alpha 254, a white halo at
// alpha 235 with blur factor 4.
const TextStyle& defaultTextStyle();

// A text rendered once: one line (each line break shows as a space), no
// wrapping, trailing spaces measured, left-aligned and centred vertically,
// into a premultiplied bitmap of trunc(width + 3) x trunc(height + 3) pixels,
// cut to at most maxWidth x maxHeight: what lies beyond is never made.
struct RenderedText {
    std::unique_ptr<Picture> picture; // null for an empty text or a style without font
    float width = 0;                  // as measured
    float height = 0;
};
// `text` is GBK; `colour` 0x00BBGGRR (a COLORREF), drawn at the style's alpha.
RenderedText renderText(std::string_view text, COLORREF colour, const TextStyle& style,
                        int maxWidth, int maxHeight);

// A picture at its natural size over the buffer at (x, y), "source over".
void drawOver(PixelBuffer& target, const Picture& picture, int x, int y);

// GDI+ drawing into a scene surface (its pixels as premultiplied ARGB).
// Drawing is done when the canvas goes away.
class Canvas {
  public:
    explicit Canvas(Surface& surface);
    explicit Canvas(PixelBuffer& buffer);
    explicit Canvas(const Picture& picture);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    explicit operator bool() const { return graphics_ != nullptr; }
    Gdiplus::GpGraphics* graphics() const { return graphics_; }

    // A picture at its own size, or scaled to (x, y, width, height).
    void draw(const Picture& p, int x, int y);
    void draw(const Picture& p, int x, int y, int width, int height);
    // Scaled, with the picture's edge pixels repeated outward for the filter.
    void drawClamped(const Picture& p, int x, int y, int width, int height);
    // The same with every pixel's alpha scaled by opacity / 255.
    void draw(const Picture& p, int x, int y, uint8_t opacity);

  private:
    void wrap(uint32_t* pixels, int width, int height);
    Gdiplus::GpBitmap* target_ = nullptr; // wraps the surface's pixels
    Gdiplus::GpGraphics* graphics_ = nullptr;
    bool counted_ = false; // keeps the session until the canvas goes
};

} // namespace qv::ui

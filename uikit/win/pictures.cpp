/*
 * Decodes, shares, scales and draws pictures through flat GDI+ calls, all in 32-bit premultiplied
 * ARGB. A file goes first to the picture library and, only when the library declines it, to GDI+'s
 * own decoder. loadSharedPicture keeps results by content key in weak pointers, so equal files
 * decode once while some holder lives. Every Picture and counted Canvas is a user of one
 * process-wide session: endGdiplus only marks the session ending while users remain, and the last
 * user's destruction shuts GDI+ down. renderText measures one line of GBK text, paints a blurred
 * halo, then draws the glyphs over it.
 */
#include "uikit/win/pictures.h"

#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runtime/win/wide_text.h"
#include "uikit/format/glow.h"
#include "uikit/format/material_pack.h"
#include "uikit/win/picture_library.h"
#include "uikit/win/picture_seams.h"

namespace qv::ui {

namespace seams {
// Counted before the stream is made, so a file that then fails to decode still counts.
int systemDecodes = 0;
} // namespace seams

namespace gp = Gdiplus::DllExports;
using Gdiplus::GpStatus;
using Gdiplus::Ok;

namespace {

// Decoded pictures by ContentKey, for as long as an item holds them (a
// handful per process: a list does).
std::vector<std::pair<uint32_t, std::weak_ptr<const Picture>>>& sharedPictures() {
    // A function-local static, built on first use; an entry stays until its picture expires and a
    // later lookup sweeps it.
    static std::vector<std::pair<uint32_t, std::weak_ptr<const Picture>>> pictures;
    return pictures;
}

SharedPicture findKnown(uint32_t key) {
    auto& pictures = sharedPictures();
    // Dead entries are dropped on every lookup, so a matching entry below always locks to a live
    // picture.
    std::erase_if(pictures, [](const auto& p) { return p.second.expired(); });
    for (const auto& [known, picture] : pictures)
        if (known == key) return picture.lock();
    return nullptr;
}

// The file's bytes in a stream of their own (the decoder may read it late).
IStream* streamOf(std::string_view file) {
    // With TRUE below, the stream frees this memory on its final Release, so only the failure
    // paths free it here.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, file.size());
    if (!memory) return nullptr;
    void* at = GlobalLock(memory);
    if (!at) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(at, file.data(), file.size());
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    if (CreateStreamOnHGlobal(memory, TRUE, &stream) != S_OK) {
        GlobalFree(memory);
        return nullptr;
    }
    return stream;
}

// Pixels of a bitmap as premultiplied 0xAARRGGBB values, rows `stride`
// values apart, for as long as the lock lives.
class Pixels {
  public:
    // Locks the whole bitmap as PARGB whatever its stored format; a failed lock leaves locked_
    // false, and the destructor then skips the unlock.
    Pixels(const Picture& p, UINT mode) : bitmap_(p.bitmap()) {
        Gdiplus::GpRect all(0, 0, p.width(), p.height());
        locked_ = gp::GdipBitmapLockBits(bitmap_, &all, mode, PixelFormat32bppPARGB, &data_) == Ok;
    }
    ~Pixels() {
        if (locked_) gp::GdipBitmapUnlockBits(bitmap_, &data_);
    }
    explicit operator bool() const { return locked_; }
    PixelView view() const {
        return {static_cast<const uint32_t*>(data_.Scan0), static_cast<int>(data_.Width),
                static_cast<int>(data_.Height), static_cast<ptrdiff_t>(data_.Stride)};
    }
    // Stride counts bytes, so the row is found on a byte pointer before it is read as 32-bit
    // pixels.
    uint32_t* row(int y) const {
        return reinterpret_cast<uint32_t*>(static_cast<BYTE*>(data_.Scan0) +
                                           static_cast<ptrdiff_t>(y) * data_.Stride);
    }

  private:
    Gdiplus::GpBitmap* bitmap_;
    Gdiplus::BitmapData data_ = {};
    bool locked_ = false;
};

// A single-line string format: no wrapping, trailing spaces measured, text at the left and centred
// vertically in its box; format stays null on failure, which renderText checks.
struct StringFormat {
    Gdiplus::GpStringFormat* format = nullptr;
    StringFormat() {
        if (gp::GdipCreateStringFormat(Gdiplus::StringFormatFlagsNoWrap |
                                           Gdiplus::StringFormatFlagsMeasureTrailingSpaces,
                                       LANG_NEUTRAL, &format) != Ok) {
            format = nullptr;
            return;
        }
        gp::GdipSetStringFormatAlign(format, Gdiplus::StringAlignmentNear);
        gp::GdipSetStringFormatLineAlign(format, Gdiplus::StringAlignmentCenter);
    }
    ~StringFormat() {
        if (format) gp::GdipDeleteStringFormat(format);
    }
};

// Null on failure; the caller owns the font, and the family may be deleted once the font exists.
Gdiplus::GpFont* regularFont(Gdiplus::GpFontFamily* family, float pixels) {
    Gdiplus::GpFont* font = nullptr;
    if (gp::GdipCreateFont(family, pixels, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel, &font) !=
        Ok)
        return nullptr;
    return font;
}

} // namespace

// ---- the GDI+ session ----------------------------------------------------------

namespace {

// Plain data only: nothing of it is destroyed at the process's exit, when
// GDI+ may be gone already.
struct Session {
    ULONG_PTR token = 0;
    bool running = false;
    bool ending = false; // ends when the last user goes
    long users = 0;      // pictures and canvases alive
    TextStyle style;     // the default text style, made once per session
    bool styleMade = false;
};
Session g_session;

// Frees the session's default font before GdiplusShutdown, then resets every flag, so a later
// startGdiplus begins a fresh session.
void shutDown() {
    if (g_session.style.font) gp::GdipDeleteFont(g_session.style.font);
    g_session.style = TextStyle{};
    g_session.styleMade = false;
    Gdiplus::GdiplusShutdown(g_session.token);
    g_session.token = 0;
    g_session.running = g_session.ending = false;
}

void addUser() {
    ++g_session.users;
}

// Shuts down only when the count reaches zero in an ending session: endGdiplus with two pictures
// alive marks the session ending, and the second picture's destruction ends GDI+.
void dropUser() {
    if (--g_session.users == 0 && g_session.ending) shutDown();
}

TextStyle makeDefaultStyle();

} // namespace

// A pending end is cancelled first, so a start between endGdiplus and the last user's exit keeps
// the running session instead of starting another.
bool startGdiplus() {
    g_session.ending = false;
    if (!g_session.running) {
        Gdiplus::GdiplusStartupInput input;
        g_session.running = Gdiplus::GdiplusStartup(&g_session.token, &input, nullptr) == Ok;
    }
    return g_session.running;
}

void endGdiplus() {
    if (!g_session.running) return;
    g_session.ending = true;
    if (g_session.users == 0) shutDown();
}

bool gdiplusRunning() {
    return g_session.running;
}

// Made lazily on the first request and kept until shutDown; with no session an empty style with a
// null font is answered, which renderText turns into an empty result.
const TextStyle& defaultTextStyle() {
    static const TextStyle none;
    if (!g_session.running) return none;
    if (!g_session.styleMade) {
        g_session.style = makeDefaultStyle();
        g_session.styleMade = true;
    }
    return g_session.style;
}

// ---- Picture ------------------------------------------------------------------

Picture::Picture(Gdiplus::GpBitmap* bitmap, int width, int height)
    : bitmap_(bitmap), width_(width), height_(height) {
    // Each Picture counts as a session user until it is destroyed, keeping GDI+ up beneath its
    // bitmap.
    addUser();
}

Picture::~Picture() {
    if (bitmap_) gp::GdipDisposeImage(bitmap_);
    dropUser();
}

// Null for a non-positive size or with no session; a zero stride and null pixels let GDI+ allocate
// and own the bitmap's memory.
std::unique_ptr<Picture> Picture::blank(int width, int height) {
    if (width <= 0 || height <= 0 || !g_session.running) return nullptr;
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (gp::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppPARGB, nullptr, &bitmap) !=
            Ok ||
        !bitmap)
        return nullptr;
    return std::unique_ptr<Picture>(new Picture(bitmap, width, height));
}

namespace {

// A picture of the library's samples, premultiplied as GDI+ premultiplies
// (each channel rounded).
std::unique_ptr<Picture> pictureOf(const LibraryPicture& decoded) {
    // Each library row is converted straight into the locked bitmap; premultipliedFromSamples
    // reads `channels` samples a pixel.
    std::unique_ptr<Picture> picture = Picture::blank(decoded.width(), decoded.height());
    if (!picture) return nullptr;
    Pixels px(*picture, Gdiplus::ImageLockModeWrite);
    if (!px) return nullptr;
    for (int y = 0; y < decoded.height(); ++y)
        premultipliedFromSamples(decoded.row(y), decoded.channels(), decoded.width(), px.row(y));
    return picture;
}

// A photo over its average, from its rows of premultiplied pixels: each row
// summed and, as far as the buffer reaches, kept; then the average put under
// the kept pixels and into the rest of the buffer.
class PhotoRows {
  public:
    // w and h are the buffer's size, independent of the photo's: a 400x300 photo into a 200x200
    // buffer keeps its top-left 200x200 part, while all 300 rows still feed the average.
    PhotoRows(int w, int h) : w_(w), h_(h) {}
    // The photo's size, before its first row; false when the buffer cannot be made.
    bool begin(int width, int height) {
        out_.photoWidth = width;
        out_.photoHeight = height;
        out_.pixels.reset(w_, h_);
        return static_cast<bool>(out_.pixels);
    }
    // Row y of the photo; every row once, top to bottom.
    void row(int y, const uint32_t* pixels) {
        // Every row counts toward the average, whether or not it is kept.
        sum_.add(pixels, out_.photoWidth);
        // Rows below the buffer are summed only; the copy takes the narrower of the photo and
        // buffer widths, 4 bytes a pixel.
        if (y < h_)
            std::memcpy(out_.pixels.row(y), pixels,
                        static_cast<size_t>(std::min(out_.photoWidth, w_)) * 4);
    }
    PhotoOverAverage take() {
        out_.average = sum_.mean();
        // The average is made opaque before it is laid under; take moves out_ away, so it is meant
        // to be called once.
        underlay(out_.pixels, out_.photoWidth, out_.photoHeight, 0xFF000000u | out_.average);
        return std::move(out_);
    }

  private:
    int w_, h_;
    PhotoOverAverage out_;
    ColourSum sum_;
};

// A file decoded: by the picture library into `samples`, or, when the
// library declines it, by GDI+ into `picture`. False when neither made
// anything; a library out of memory is not followed by GDI+.
bool decodeFile(std::string_view file, LibraryPicture& samples, std::unique_ptr<Picture>& picture) {
    switch (decodeWithLibrary(file, samples)) {
    case LibraryPicture::Result::Decoded:
        return true;
    case LibraryPicture::Result::OutOfMemory:
        return false;
    case LibraryPicture::Result::Declined:
        break;
    }
    // On success exactly one of samples and picture holds the result; callers test samples first.
    picture = Picture::decodedBySystem(file);
    return picture != nullptr;
}

} // namespace

std::unique_ptr<Picture> Picture::decodedBySystem(std::string_view file) {
    // Oversized or empty files stop before any copy is made; dimensions above 0x7FFF are refused
    // after decoding, whatever the format.
    if (file.empty() || file.size() > 0x7FFFFFFF || !g_session.running) return nullptr;
    ++seams::systemDecodes;
    IStream* stream = streamOf(file);
    if (!stream) return nullptr;
    Gdiplus::GpBitmap* decoded = nullptr;
    Gdiplus::GpBitmap* own = nullptr;
    UINT w = 0, h = 0;
    // A copy in premultiplied pixels of its own, free of the stream.
    if (gp::GdipCreateBitmapFromStream(stream, &decoded) == Ok && decoded &&
        gp::GdipGetImageWidth(decoded, &w) == Ok && gp::GdipGetImageHeight(decoded, &h) == Ok &&
        w > 0 && h > 0 && w <= 0x7FFF && h <= 0x7FFF &&
        gp::GdipCloneBitmapAreaI(0, 0, static_cast<INT>(w), static_cast<INT>(h),
                                 PixelFormat32bppPARGB, decoded, &own) != Ok)
        own = nullptr;
    // The decoded bitmap and the stream are released whatever happened; only the clone becomes the
    // Picture.
    if (decoded) gp::GdipDisposeImage(decoded);
    stream->Release();
    return own ? std::unique_ptr<Picture>(
                     new Picture(own, static_cast<int>(w), static_cast<int>(h)))
               : nullptr;
}

// Library samples are converted into a fresh PARGB picture; a GDI+ result already is one and is
// handed back as is.
std::unique_ptr<Picture> decodePicture(std::string_view file) {
    if (!g_session.running) return nullptr;
    LibraryPicture samples;
    std::unique_ptr<Picture> picture;
    if (!decodeFile(file, samples, picture)) return nullptr;
    return samples ? pictureOf(samples) : std::move(picture);
}

// Empty on any failure: a non-positive size, no session, an undecodable file, a failed lock or a
// buffer that cannot be made.
PhotoOverAverage photoOverAverage(std::string_view file, int w, int h) {
    if (w <= 0 || h <= 0 || !g_session.running) return {};
    LibraryPicture samples;
    std::unique_ptr<Picture> picture;
    if (!decodeFile(file, samples, picture)) return {};
    PhotoRows photo(w, h);
    if (samples) {
        if (!photo.begin(samples.width(), samples.height())) return {};
        // One reused row of converted pixels, since library samples are not PARGB; GDI+ rows are
        // read straight from the lock.
        std::vector<uint32_t> row(static_cast<size_t>(samples.width()));
        for (int y = 0; y < samples.height(); ++y) {
            premultipliedFromSamples(samples.row(y), samples.channels(), samples.width(),
                                     row.data());
            photo.row(y, row.data());
        }
    } else {
        Pixels px(*picture, Gdiplus::ImageLockModeRead);
        if (!px || !photo.begin(picture->width(), picture->height())) return {};
        for (int y = 0; y < picture->height(); ++y)
            photo.row(y, px.row(y));
    }
    return photo.take();
}

// The key comes from the bytes, so equal files share one decoded picture while any holder keeps
// it; a failed decode is not recorded and is tried again on the next call.
SharedPicture loadSharedPicture(std::string_view file) {
    const uint32_t key = contentKey(file);
    if (SharedPicture known = findKnown(key)) return known;
    SharedPicture picture = decodePicture(file);
    if (picture) sharedPictures().emplace_back(key, picture);
    return picture;
}

// Finds only a live picture: null once its last holder has let go.
SharedPicture findSharedPicture(uint32_t key) {
    return findKnown(key);
}

// 0 when the bitmap cannot be locked.
uint32_t averageColour(const Picture& picture) {
    Pixels px(picture, Gdiplus::ImageLockModeRead);
    return px ? qv::averageColour(px.view()) : 0;
}

// Bicubic filtering with a half-pixel offset, drawn clamped so the edges repeat rather than fade;
// null when the blank picture or its canvas cannot be made.
std::unique_ptr<Picture> scaledPicture(const Picture& picture, int width, int height) {
    std::unique_ptr<Picture> scaled = Picture::blank(width, height);
    if (!scaled) return nullptr;
    Canvas canvas(*scaled);
    if (!canvas) return nullptr;
    gp::GdipSetInterpolationMode(canvas.graphics(), Gdiplus::InterpolationModeHighQualityBicubic);
    gp::GdipSetPixelOffsetMode(canvas.graphics(), Gdiplus::PixelOffsetModeHalf);
    canvas.drawClamped(picture, 0, 0, width, height);
    return scaled;
}

namespace {

// Tries each family by name at 12 pixels and keeps the first one that yields a font.
TextStyle makeDefaultStyle() {
    TextStyle s;
    static const wchar_t* const kFamilies[] = {
        L"\u5B8B\u4F53",             // 宋体
        L"\u5FAE\u8F6F\u96C5\u9ED1", // 微软雅黑
        L"\u6977\u4F53",             // 楷体
    };
    for (const wchar_t* name : kFamilies) {
        Gdiplus::GpFontFamily* family = nullptr;
        if (gp::GdipCreateFontFamilyFromName(name, nullptr, &family) != Ok || !family) continue;
        s.font = regularFont(family, 12.0f);
        gp::GdipDeleteFontFamily(family);
        if (s.font) return s;
    }
    // None by name: the font that the system maps the first name to for
    // Chinese text.
    LOGFONTW lf = {};
    // A negative height asks for a character height of 12, matching the 12 pixels above.
    lf.lfHeight = -12;
    lf.lfCharSet = GB2312_CHARSET;
    lstrcpyW(lf.lfFaceName, kFamilies[0]);
    if (HDC dc = CreateCompatibleDC(nullptr)) {
        // On failure the style stays fontless, and renderText then answers nothing for it.
        if (gp::GdipCreateFontFromLogfontW(dc, &lf, &s.font) != Ok) s.font = nullptr;
        DeleteDC(dc);
    }
    return s;
}

} // namespace

namespace {

// The text on one line: a line break (CR, LF or the pair) shows as a space.
std::wstring oneLine(std::wstring text) {
    // Compacts in place: `to` never passes `from`, so no unread character is overwritten; a CR
    // before an LF is dropped, so "a\r\nb" becomes "a b", not two spaces.
    size_t to = 0;
    for (size_t from = 0; from < text.size(); ++from) {
        const wchar_t c = text[from];
        if (c == L'\r' && from + 1 < text.size() && text[from + 1] == L'\n') continue;
        text[to++] = c == L'\r' || c == L'\n' ? L' ' : c;
    }
    text.resize(to);
    return text;
}

} // namespace

// The measured size is set once measuring succeeds, even when a later step fails and the picture
// stays null.
RenderedText renderText(std::string_view text, COLORREF colour, const TextStyle& style,
                        int maxWidth, int maxHeight) {
    RenderedText out;
    const std::wstring wide = oneLine(wideFromGbk(text));
    StringFormat format;
    if (wide.empty() || !style.font || !format.format || maxWidth <= 0 || maxHeight <= 0)
        return out;
    const INT length = static_cast<INT>(wide.size());

    // A 1x1 picture only supplies a graphics context; the 0x0 layout rectangle leaves the
    // measurement unbounded.
    std::unique_ptr<Picture> probe = Picture::blank(1, 1);
    if (!probe) return out;
    {
        Canvas canvas(*probe);
        if (!canvas) return out;
        gp::GdipSetTextRenderingHint(canvas.graphics(), Gdiplus::TextRenderingHintAntiAlias);
        Gdiplus::RectF layout(0, 0, 0, 0), bounds;
        if (gp::GdipMeasureString(canvas.graphics(), wide.c_str(), length, style.font, &layout,
                                  format.format, &bounds, nullptr, nullptr) != Ok)
            return out;
        out.width = bounds.Width;
        out.height = bounds.Height;
    }
    if (!(out.width > 0 && out.height > 0 && std::isfinite(out.width) && std::isfinite(out.height)))
        return out;
    // The whole text's box; the bitmap holds what of it fits.
    const float boxWidth = std::floor(out.width + 3), boxHeight = std::floor(out.height + 3);
    const int w = static_cast<int>(std::min(boxWidth, static_cast<float>(maxWidth)));
    const int h = static_cast<int>(std::min(boxHeight, static_cast<float>(maxHeight)));
    const Gdiplus::RectF box(1, 0, boxWidth - 1, boxHeight);

    // The glyphs' coverage, for the halo.
    std::vector<int> mask(static_cast<size_t>(w) * h, 0);
    if (style.glowAlpha && style.blur > 0) {
        std::unique_ptr<Picture> glyphs = Picture::blank(w, h);
        if (!glyphs) return out;
        {
            Canvas canvas(*glyphs);
            Gdiplus::GpSolidFill* white = nullptr;
            if (!canvas || gp::GdipCreateSolidFill(0xFFFFFFFF, &white) != Ok) return out;
            gp::GdipSetTextRenderingHint(canvas.graphics(), Gdiplus::TextRenderingHintAntiAlias);
            gp::GdipDrawString(canvas.graphics(), wide.c_str(), length, style.font, &box,
                               format.format, white);
            gp::GdipDeleteBrush(white);
        }
        Pixels px(*glyphs, Gdiplus::ImageLockModeRead);
        if (!px) return out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mask[static_cast<size_t>(y) * w + x] = static_cast<int>(px.row(y)[x] >> 24);
        mask = haloOf(std::move(mask), w, h, style.blur, style.glowAlpha);
    }

    std::unique_ptr<Picture> picture = Picture::blank(w, h);
    if (!picture) return out;
    {
        Pixels px(*picture, Gdiplus::ImageLockModeWrite);
        if (!px) return out;
        // Each pixel starts as the glow colour at its halo coverage; the glyphs are drawn over it
        // next.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px.row(y)[x] = haloPixel(
                    static_cast<uint32_t>(mask[static_cast<size_t>(y) * w + x]), style.glowColour);
    }
    {
        Canvas canvas(*picture);
        Gdiplus::GpSolidFill* brush = nullptr;
        // COLORREF holds 0x00BBGGRR; its channels are repacked with style.alpha as 0xAARRGGBB, so
        // RGB(255,0,0) at alpha 200 becomes 0xC8FF0000.
        const Gdiplus::ARGB argb = (static_cast<uint32_t>(style.alpha) << 24) |
                                   (static_cast<uint32_t>(GetRValue(colour)) << 16) |
                                   (static_cast<uint32_t>(GetGValue(colour)) << 8) |
                                   GetBValue(colour);
        if (!canvas || gp::GdipCreateSolidFill(argb, &brush) != Ok) return out;
        gp::GdipSetTextRenderingHint(canvas.graphics(), Gdiplus::TextRenderingHintAntiAlias);
        gp::GdipDrawString(canvas.graphics(), wide.c_str(), length, style.font, &box, format.format,
                           brush);
        gp::GdipDeleteBrush(brush);
    }
    out.picture = std::move(picture);
    return out;
}

// Nothing is drawn when the picture cannot be locked.
void drawOver(PixelBuffer& target, const Picture& picture, int x, int y) {
    Pixels px(picture, Gdiplus::ImageLockModeRead);
    if (px) qv::drawOver(target, px.view(), x, y);
}

// ---- Canvas -------------------------------------------------------------------

Canvas::Canvas(Surface& surface) {
    if (!surface) return;
    // Pending GDI drawing is flushed first, so it lands before GDI+ writes the same pixels.
    GdiFlush();
    wrap(surface.pixels(), surface.width(), surface.height());
}

Canvas::Canvas(PixelBuffer& buffer) {
    if (buffer) wrap(buffer.pixels.data(), buffer.width, buffer.height);
}

// Counted as a user even when creation fails, so the destructor's dropUser always balances; the
// bitmap borrows the caller's pixels at width*4 bytes a row, so drawing lands in that memory.
void Canvas::wrap(uint32_t* pixels, int width, int height) {
    if (!g_session.running) return;
    addUser();
    counted_ = true;
    if (gp::GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB,
                                      reinterpret_cast<BYTE*>(pixels), &target_) != Ok)
        target_ = nullptr;
    if (target_ && gp::GdipGetImageGraphicsContext(target_, &graphics_) != Ok) graphics_ = nullptr;
}

Canvas::Canvas(const Picture& picture) {
    addUser();
    counted_ = true;
    // The canvas draws on the picture's own bitmap; no wrapper is made, so target_ stays null.
    if (gp::GdipGetImageGraphicsContext(picture.bitmap(), &graphics_) != Ok) graphics_ = nullptr;
}

// The graphics goes before the bitmap it draws on, then the user count.
Canvas::~Canvas() {
    if (graphics_) gp::GdipDeleteGraphics(graphics_);
    if (target_) gp::GdipDisposeImage(target_);
    if (counted_) dropUser();
}

void Canvas::draw(const Picture& p, int x, int y) {
    draw(p, x, y, p.width(), p.height());
}

void Canvas::draw(const Picture& p, int x, int y, int width, int height) {
    if (graphics_) gp::GdipDrawImageRectI(graphics_, p.bitmap(), x, y, width, height);
}

void Canvas::drawClamped(const Picture& p, int x, int y, int width, int height) {
    if (!graphics_) return;
    // Edge pixels repeat outward, so that filtering never pulls in transparency.
    Gdiplus::GpImageAttributes* attributes = nullptr;
    if (gp::GdipCreateImageAttributes(&attributes) != Ok) {
        // Without attributes a plain stretched draw still happens.
        draw(p, x, y, width, height);
        return;
    }
    // TileFlipXY mirrors the image past its edges, so samples taken beyond them repeat edge
    // pixels.
    gp::GdipSetImageAttributesWrapMode(attributes, Gdiplus::WrapModeTileFlipXY, 0, FALSE);
    gp::GdipDrawImageRectRectI(graphics_, p.bitmap(), x, y, width, height, 0, 0, p.width(),
                               p.height(), Gdiplus::UnitPixel, attributes, nullptr, nullptr);
    gp::GdipDisposeImageAttributes(attributes);
}

// 0 draws nothing and 255 takes the plain path; between them a colour matrix scales alpha, so
// opacity 128 multiplies it by about 0.502.
void Canvas::draw(const Picture& p, int x, int y, uint8_t opacity) {
    if (!graphics_ || opacity == 0) return;
    if (opacity == 255) {
        draw(p, x, y);
        return;
    }
    Gdiplus::GpImageAttributes* attributes = nullptr;
    if (gp::GdipCreateImageAttributes(&attributes) != Ok) return;
    Gdiplus::ColorMatrix m = {};
    // The identity matrix first, so only alpha changes below.
    for (int i = 0; i < 5; ++i)
        m.m[i][i] = 1.0f;
    m.m[3][3] = static_cast<float>(opacity) / 255.0f;
    gp::GdipSetImageAttributesColorMatrix(attributes, Gdiplus::ColorAdjustTypeDefault, TRUE, &m,
                                          nullptr, Gdiplus::ColorMatrixFlagsDefault);
    gp::GdipDrawImageRectRectI(graphics_, p.bitmap(), x, y, p.width(), p.height(), 0, 0, p.width(),
                               p.height(), Gdiplus::UnitPixel, attributes, nullptr, nullptr);
    gp::GdipDisposeImageAttributes(attributes);
}

} // namespace qv::ui

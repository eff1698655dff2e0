#include "uikit/win/pictures.h"

#include <objidl.h>

#include <gdiplus.h>

#include <cstring>
#include <unordered_map>

#include "uikit/format/material_pack.h"

namespace qv::ui {

namespace gp = Gdiplus::DllExports;
using Gdiplus::GpStatus;
using Gdiplus::Ok;

namespace {

// Decoded pictures by ContentKey, for as long as an item holds them.
std::unordered_map<uint32_t, std::weak_ptr<const Picture>>& sharedPictures() {
    static std::unordered_map<uint32_t, std::weak_ptr<const Picture>> pictures;
    return pictures;
}

// The file's bytes in a stream of their own (the decoder may read it late).
IStream* streamOf(std::string_view file) {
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

} // namespace

bool gdiplusReady() {
    static const bool ready = [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Ok;
    }();
    return ready;
}

// ---- Picture ------------------------------------------------------------------

Picture::~Picture() {
    if (bitmap_) gp::GdipDisposeImage(bitmap_);
}

std::unique_ptr<Picture> Picture::blank(int width, int height) {
    if (width <= 0 || height <= 0 || !gdiplusReady()) return nullptr;
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (gp::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppPARGB, nullptr, &bitmap) !=
            Ok ||
        !bitmap)
        return nullptr;
    return std::unique_ptr<Picture>(new Picture(bitmap, width, height));
}

std::unique_ptr<Picture> decodePicture(std::string_view file) {
    if (file.empty() || file.size() > 0x7FFFFFFF || !gdiplusReady()) return nullptr;
    IStream* stream = streamOf(file);
    if (!stream) return nullptr;
    Gdiplus::GpBitmap* decoded = nullptr;
    const GpStatus status = gp::GdipCreateBitmapFromStream(stream, &decoded);
    std::unique_ptr<Picture> picture;
    UINT w = 0, h = 0;
    if (status == Ok && decoded && gp::GdipGetImageWidth(decoded, &w) == Ok &&
        gp::GdipGetImageHeight(decoded, &h) == Ok && w > 0 && h > 0 && w <= 0x7FFF &&
        h <= 0x7FFF) {
        // A copy in premultiplied pixels of its own: the fastest to draw, and
        // free of the stream.
        Gdiplus::GpBitmap* own = nullptr;
        if (gp::GdipCloneBitmapAreaI(0, 0, static_cast<INT>(w), static_cast<INT>(h),
                                     PixelFormat32bppPARGB, decoded, &own) == Ok &&
            own)
            picture.reset(new Picture(own, static_cast<int>(w), static_cast<int>(h)));
    }
    if (decoded) gp::GdipDisposeImage(decoded);
    stream->Release();
    return picture;
}

SharedPicture loadSharedPicture(std::string_view file) {
    const uint32_t key = contentKey(file);
    if (SharedPicture known = findSharedPicture(key)) return known;
    SharedPicture picture = decodePicture(file);
    if (picture) sharedPictures()[key] = picture;
    return picture;
}

SharedPicture findSharedPicture(uint32_t key) {
    auto& pictures = sharedPictures();
    const auto it = pictures.find(key);
    if (it == pictures.end()) return nullptr;
    SharedPicture picture = it->second.lock();
    if (!picture) pictures.erase(it);
    return picture;
}

// ---- Canvas -------------------------------------------------------------------

Canvas::Canvas(Surface& surface) {
    if (!surface || !gdiplusReady()) return;
    GdiFlush();
    if (gp::GdipCreateBitmapFromScan0(surface.width(), surface.height(), surface.width() * 4,
                                      PixelFormat32bppPARGB,
                                      reinterpret_cast<BYTE*>(surface.pixels()), &target_) != Ok)
        target_ = nullptr;
    if (target_ && gp::GdipGetImageGraphicsContext(target_, &graphics_) != Ok) graphics_ = nullptr;
}

Canvas::Canvas(const Picture& picture) {
    if (gp::GdipGetImageGraphicsContext(picture.bitmap(), &graphics_) != Ok) graphics_ = nullptr;
}

Canvas::~Canvas() {
    if (graphics_) gp::GdipDeleteGraphics(graphics_);
    if (target_) gp::GdipDisposeImage(target_);
}

void Canvas::draw(const Picture& p, int x, int y) {
    draw(p, x, y, p.width(), p.height());
}

void Canvas::draw(const Picture& p, int x, int y, int width, int height) {
    if (graphics_) gp::GdipDrawImageRectI(graphics_, p.bitmap(), x, y, width, height);
}

void Canvas::draw(const Picture& p, int x, int y, uint8_t opacity) {
    if (!graphics_ || opacity == 0) return;
    if (opacity == 255) {
        draw(p, x, y);
        return;
    }
    Gdiplus::GpImageAttributes* attributes = nullptr;
    if (gp::GdipCreateImageAttributes(&attributes) != Ok) return;
    Gdiplus::ColorMatrix m = {};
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

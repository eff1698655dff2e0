#include "runtime/win/back_picture.h"
#include <ole2.h>
#include <olectl.h>
#include <utility>
#include "runtime/format/back_picture_layout.h"
#include "runtime/win/library_function.h"

namespace qv {
namespace {

// OLE's picture reader, from oleaut32 loaded by name when a window first has
// a picture: a program without one does not load the library at all.
using OleLoadPictureFn = HRESULT(WINAPI*)(LPSTREAM, LONG, BOOL, REFIID, LPVOID*);
OleLoadPictureFn pictureReader() {
    static const OleLoadPictureFn reader =
        libraryFunction<OleLoadPictureFn>("oleaut32.dll", "OleLoadPicture");
    return reader;
}

// The picture's HIMETRIC size in pixels of a screen of the given density.
int pixels(OLE_XSIZE_HIMETRIC himetric, int perInch) {
    constexpr int kHimetricPerInch = 2540;
    return MulDiv(himetric, perInch, kHimetricPerInch);
}

} // namespace

void BackPicture::load(std::string_view bytes) {
    bitmap_.reset();
    width_ = height_ = 0;
    const OleLoadPictureFn load = bytes.empty() ? nullptr : pictureReader();
    if (!load) return;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!memory) return;
    void* at = GlobalLock(memory);
    if (!at) {
        GlobalFree(memory);
        return;
    }
    memcpy(at, bytes.data(), bytes.size());
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return;
    }
    IPicture* picture = nullptr;
    const HRESULT loaded = load(stream, static_cast<LONG>(bytes.size()), FALSE, IID_IPicture,
                                reinterpret_cast<void**>(&picture));
    stream->Release(); // frees the memory too
    if (FAILED(loaded) || !picture) return;

    OLE_XSIZE_HIMETRIC hw = 0;
    OLE_YSIZE_HIMETRIC hh = 0;
    picture->get_Width(&hw);
    picture->get_Height(&hh);
    HDC screen = GetDC(nullptr);
    int w = pixels(hw, GetDeviceCaps(screen, LOGPIXELSX));
    int h = pixels(hh, GetDeviceCaps(screen, LOGPIXELSY));
    // A bitmap knows its exact pixel size.
    SHORT type = PICTYPE_UNINITIALIZED;
    OLE_HANDLE handle = 0;
    if (SUCCEEDED(picture->get_Type(&type)) && type == PICTYPE_BITMAP &&
        SUCCEEDED(picture->get_Handle(&handle))) {
        BITMAP bm = {};
        if (GetObjectA(reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle)), sizeof bm, &bm)) {
            w = bm.bmWidth;
            h = bm.bmHeight;
        }
    }
    if (w > 0 && h > 0) {
        HDC memoryDc = CreateCompatibleDC(screen);
        BitmapHandle bitmap(CreateCompatibleBitmap(screen, w, h));
        if (memoryDc && bitmap) {
            HGDIOBJ old = SelectObject(memoryDc, bitmap.get());
            // Drawn upright: the source runs from the top (the height negative).
            picture->Render(memoryDc, 0, 0, w, h, 0, hh, hw, -hh, nullptr);
            SelectObject(memoryDc, old);
            bitmap_ = std::move(bitmap);
            width_ = w;
            height_ = h;
        }
        if (memoryDc) DeleteDC(memoryDc);
    }
    ReleaseDC(nullptr, screen);
    picture->Release();
}

RegionHandle BackPicture::draw(HDC dc, int32_t mode, int clientW, int clientH) const {
    if (!bitmap_) return {};
    const auto placement = backPicturePlacement(mode, width_, height_, clientW, clientH);
    if (!placement) return {};
    const PictureRect& r = placement->rect;
    RECT area = {r.x, r.y, r.x + r.w, r.y + r.h};
    if (placement->tiled) {
        // A pattern brush of the picture repeats it from the brush origin,
        // however many copies the area takes.
        HBRUSH tiles = CreatePatternBrush(bitmap_.get());
        if (!tiles) return {};
        SetBrushOrgEx(dc, 0, 0, nullptr);
        FillRect(dc, &area, tiles);
        DeleteObject(tiles);
    } else {
        HDC source = CreateCompatibleDC(dc);
        if (!source) return {};
        HGDIOBJ old = SelectObject(source, bitmap_.get());
        if (r.w == width_ && r.h == height_) {
            BitBlt(dc, r.x, r.y, r.w, r.h, source, 0, 0, SRCCOPY);
        } else {
            SetStretchBltMode(dc, HALFTONE);
            SetBrushOrgEx(dc, 0, 0, nullptr);
            StretchBlt(dc, r.x, r.y, r.w, r.h, source, 0, 0, width_, height_, SRCCOPY);
        }
        SelectObject(source, old);
        DeleteDC(source);
    }
    return RegionHandle(CreateRectRgnIndirect(&area));
}

} // namespace qv

#include "uikit/win/windowex_skin_pictures.h"

#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/win/startup_trace.h"

namespace qv::ui {

namespace gp = Gdiplus::DllExports;

namespace {

constexpr int kLogoSize = 16;

Gdiplus::ARGB withAlpha(uint32_t rgb, uint8_t alpha) {
    return (static_cast<uint32_t>(alpha) << 24) | (rgb & 0xFFFFFF);
}

// A linear gradient from `from` to `to` defined on `defined`, filled over `filled`.
void fillGradient(Gdiplus::GpGraphics* g, const Gdiplus::Rect& defined, const Gdiplus::Rect& filled,
                  Gdiplus::ARGB from, Gdiplus::ARGB to, Gdiplus::LinearGradientMode mode) {
    Gdiplus::GpLineGradient* brush = nullptr;
    if (gp::GdipCreateLineBrushFromRectI(&defined, from, to, mode, Gdiplus::WrapModeTile, &brush) !=
        Gdiplus::Ok)
        return;
    gp::GdipFillRectangleI(g, brush, filled.X, filled.Y, filled.Width, filled.Height);
    gp::GdipDeleteBrush(brush);
}

} // namespace

PixelBuffer prepareBackground(PhotoOverAverage photo, int w, int h, uint32_t outerBorder,
                              uint32_t innerBorder) {
    // The frame outside the squeezed photo stays clear.
    PixelBuffer base;
    base.reset(w, h, premultiplied(kTransparentWhite));
    if (!base) return base;
    PixelBuffer& prepared = photo.pixels;
    if (prepared && prepared.width == w && prepared.height == h) {
        const uint32_t average = photo.average;
        // The photo's right and bottom parts fade into its average colour.
        Canvas canvas(prepared);
        if (canvas) {
            const int iw = photo.photoWidth, ih = photo.photoHeight;
            const int f = std::max(50, iw / 5);
            const Gdiplus::ARGB from = withAlpha(average, 20), to = withAlpha(average, 250);
            fillGradient(canvas.graphics(), {iw - f, 0, f, ih}, {iw - f + 1, 0, f, ih}, from, to,
                         Gdiplus::LinearGradientModeHorizontal);
            fillGradient(canvas.graphics(), {0, ih - f, iw, f}, {0, ih - f + 1, iw, f}, from, to,
                         Gdiplus::LinearGradientModeVertical);
        }
        drawScaled(base.pixels.data(), base.width, base.height, prepared, 1, 1, w - 2, h - 2);
    }
    strokeRoundedRect(base, 0, 0, w - 1, h - 1, 6, outerBorder);
    strokeRoundedRect(base, 1, 1, w - 3, h - 3, 4, innerBorder);
    return base;
}

SkinPictureSources skinPictureSources(const WindowExProperties& props, int width, int height) {
    SkinPictureSources s;
    s.backPicture = std::string(props.backPicture);
    s.logo = std::string(props.logo);
    s.captionMaterial = std::string(props.captionButtonMaterial);
    s.titleText = std::string(props.titleText);
    s.titleColour = static_cast<COLORREF>(props.titleColor & 0xFFFFFF);
    s.captionFadeInterval = props.captionFadeInterval;
    s.width = width;
    s.height = height;
    s.outerBorder = props.outerBorderColor;
    s.innerBorder = props.innerBorderColor;
    return s;
}

// ---- the loader ---------------------------------------------------------------

SkinPictureLoader::SkinPictureLoader(SkinPictureSources sources) : sources_(std::move(sources)) {
    // GDI+ once, here, before the threads share it.
    gdiplusReady();
    start(workers_[0], &makePhoto);
    start(workers_[1], &makeTitleAndLogo);
    start(workers_[2], &makeCaptionButtons);
}

SkinPictureLoader::~SkinPictureLoader() {
    join();
}

void SkinPictureLoader::start(Worker& w, void (*run)(SkinPictureLoader&)) {
    w.loader = this;
    w.run = run;
    w.thread = CreateThread(nullptr, 0, &threadMain, &w, 0, nullptr);
    if (!w.thread) run(*this); // no thread to be had: made here and now
}

DWORD WINAPI SkinPictureLoader::threadMain(void* worker) {
    auto* w = static_cast<Worker*>(worker);
    w->run(*w->loader);
    return 0;
}

void SkinPictureLoader::join() {
    for (Worker& w : workers_) {
        if (!w.thread) continue;
        WaitForSingleObject(w.thread, INFINITE);
        CloseHandle(w.thread);
        w.thread = nullptr;
    }
}

SkinPictures SkinPictureLoader::take() {
    join();
    trace::mark("skin pictures taken");
    return std::move(made_);
}

// The photo, its average colour and the background: one after the other.
void SkinPictureLoader::makePhoto(SkinPictureLoader& l) {
    const SkinPictureSources& s = l.sources_;
    SkinPictures& m = l.made_;
    PhotoOverAverage photo = photoOverAverage(s.backPicture, s.width, s.height);
    trace::mark("photo decoded");
    m.average = photo.average;
    m.background =
        prepareBackground(std::move(photo), s.width, s.height, s.outerBorder, s.innerBorder);
    trace::mark("background prepared");
}

// The title, then the logo.
void SkinPictureLoader::makeTitleAndLogo(SkinPictureLoader& l) {
    const SkinPictureSources& s = l.sources_;
    SkinPictures& m = l.made_;
    m.title = renderText(s.titleText, s.titleColour, defaultTextStyle());
    trace::mark("title rendered");
    if (std::unique_ptr<Picture> logo = decodePicture(s.logo))
        m.logo = scaledPicture(*logo, kLogoSize, kLogoSize);
    trace::mark("logo decoded");
}

// The caption buttons with their pictures.
void SkinPictureLoader::makeCaptionButtons(SkinPictureLoader& l) {
    const SkinPictureSources& s = l.sources_;
    SkinPictures& m = l.made_;
    m.buttons = std::make_unique<CaptionButtons>(s.captionMaterial, s.captionFadeInterval, nullptr,
                                                 nullptr);
    if (m.buttons->strip().buttons().empty()) m.buttons.reset();
    trace::mark("caption pictures decoded");
}

// ---- made ahead ---------------------------------------------------------------

namespace {

struct Prepared {
    const uint8_t* data;
    uint32_t size;
    std::unique_ptr<SkinPictureLoader> loader;
};

// Used on the window thread only.
std::vector<Prepared>& prepared() {
    static std::vector<Prepared> list;
    return list;
}

} // namespace

void prepareSkinPictures(const uint8_t* data, uint32_t size, int width, int height) {
    if (!data || width <= 0 || height <= 0) return;
    for (const Prepared& p : prepared())
        if (p.data == data && p.size == size) return;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    prepared().push_back({data, size,
                          std::make_unique<SkinPictureLoader>(
                              skinPictureSources(readWindowExProperties(bytes), width, height))});
}

std::unique_ptr<SkinPictureLoader> takePreparedSkinPictures(const uint8_t* data, uint32_t size) {
    auto& list = prepared();
    for (auto p = list.begin(); p != list.end(); ++p)
        if (p->data == data && p->size == size) {
            std::unique_ptr<SkinPictureLoader> loader = std::move(p->loader);
            list.erase(p);
            return loader;
        }
    return nullptr;
}

void dropPreparedSkinPictures() {
    prepared().clear();
}

} // namespace qv::ui

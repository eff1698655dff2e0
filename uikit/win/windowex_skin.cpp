#include "uikit/win/windowex_skin.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "runtime/notify_link.h"
#include "runtime/win/handles.h"
#include "runtime/win/startup_trace.h"
#include "runtime/win/unit_window.h"
#include "runtime/win/window_object.h"
#include "uikit/format/drag_mode.h"
#include "uikit/format/skin_background.h"
#include "uikit/win/ime_char.h"
#include "uikit/win/qv_ui.h"

namespace qv::ui {

namespace {

// The visual-styles frame's request to draw the caption.
constexpr UINT kThemedCaptionMessage = 0x00AE;
constexpr int kLogoSize = 16;

} // namespace

SkinLayout roundedFrameLayout(bool showLogo) {
    SkinLayout l;
    l.titleLeft = l.logoLeft + (showLogo ? 21 : 5);
    return l;
}

// ---- creation -----------------------------------------------------------------

UnitObject* WindowExSkin::create(const CreateParams& params) {
    if (!params.parent || !IsWindow(params.parent)) return nullptr;
    HWND hwnd = createUnitWindow(params, kClassName, &WindowExSkin::windowProc);
    if (!hwnd) return nullptr;
    auto* skin = new WindowExSkin(hwnd, params);
    skin->start(params);
    return skin;
}

WindowExSkin::WindowExSkin(HWND hwnd, const CreateParams& params)
    : hwnd_(hwnd), host_(params.parent), windowId_(params.windowId), unitId_(params.unitId) {
    bindWindowObject(hwnd_, kClassName, this);
}

WindowExSkin::~WindowExSkin() {
    dying_ = true;
    if (Scene* s = scene()) s->remove(this);
}

void WindowExSkin::start(const CreateParams& params) {
    const std::string_view data(reinterpret_cast<const char*>(params.data),
                                params.data ? params.size : 0);
    props_ = readWindowExProperties(data);
    layout_ = roundedFrameLayout(props_.showLogo != 0);
    titleText_ = std::string(props_.titleText);
    photoFile_ = std::string(props_.backPicture);
    trace::mark("skin start");
    makePictures();
    trace::mark("skin pictures made");

    // What was read from the data stays with the caller: keep no views of it.
    props_.frameSkin = props_.backPicture = props_.captionButtonMaterial = {};
    props_.titleTextStyle = props_.logo = props_.skinCursors = {};
    props_.skinListA = props_.skinListB = {};
    props_.titleText = titleText_;

    setOpacity(static_cast<uint8_t>(std::clamp<int32_t>(props_.elementOpacity, 0, 255)));
    setVisible(props_.elementVisible != 0);
    becomeRoot();
    trace::mark("skin root");
    if (props_.elementDisabled) EnableWindow(host_, FALSE);
}

// The photo with its average colour and the background, made for the
// window's size (the client area becomes the whole window); the title, the
// logo and the caption buttons.
void WindowExSkin::makePictures() {
    RECT window = {};
    GetWindowRect(host_, &window);
    const int w = window.right - window.left, h = window.bottom - window.top;
    prepareBackgroundFor(w, h);
    // One line, never larger than the title bar.
    title_ = renderText(titleText_, static_cast<COLORREF>(props_.titleColor & 0xFFFFFF),
                        defaultTextStyle(), w, layout_.titleBarHeight);
    trace::mark("title rendered");
    if (std::unique_ptr<Picture> logo = decodePicture(props_.logo))
        logo_ = scaledPicture(*logo, kLogoSize, kLogoSize);
    trace::mark("logo decoded");
    buttons_ = std::make_unique<CaptionButtons>(
        props_.captionButtonMaterial, props_.captionFadeInterval,
        [](void* skin) { static_cast<WindowExSkin*>(skin)->repaint(); }, this);
    if (buttons_->strip().buttons().empty()) buttons_.reset();
}

void WindowExSkin::becomeRoot() {
    Scene* scene = Scene::attach(host_, this);
    if (!scene) return;
    inScene_ = true;
    const ULONG_PTR classStyle = GetClassLongPtrA(host_, GCL_STYLE);
    if (classStyle & (CS_HREDRAW | CS_VREDRAW)) SetClassLongPtrA(host_, GCL_STYLE, CS_DBLCLKS);
    // From here the skin answers the frame's messages: the client area
    // becomes the whole window.
    framed_ = true;
    // Only the frame changes: a window still hidden is not to be activated
    // (that comes with its show), which would also cost a round of focus
    // and activation messages here.
    SetWindowPos(host_, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOCOPYBITS | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE |
                     SWP_NOACTIVATE);
    // The frame change normally brings a WM_SIZE, with which the scene hands
    // over the surface of the new size; without one, prepare it now.
    if (!prepared_) surfaceReady();
}

// ---- drawing ------------------------------------------------------------------

// The strip's place and the background for the surface's size, then a repaint.
void WindowExSkin::prepareSurface() {
    if (buttons_) buttons_->strip().layout(width(), layout_.stripRightInset, layout_.stripTopInset);
    if (!base_ || base_.width != width() || base_.height != height()) // once per size
        prepareBackgroundFor(width(), height());
    repaint();
}

void WindowExSkin::prepareBackgroundFor(int w, int h) {
    PhotoOverAverage photo = photoOverAverage(photoFile_, w, h);
    trace::mark("photo decoded");
    average_ = photo.average;
    base_ =
        prepareBackground(std::move(photo), w, h, props_.outerBorderColor, props_.innerBorderColor);
    trace::mark("background prepared");
}

void WindowExSkin::repaint() {
    Surface& s = surface();
    if (!s) return;
    // Cleared to transparent white with the prepared background drawn into
    // (1, 1, W - 2, H - 2): the prepared buffer holds both.
    if (base_ && base_.width == s.width() && base_.height == s.height()) {
        GdiFlush();
        std::memcpy(s.pixels(), base_.pixels.data(), base_.pixels.size() * sizeof(uint32_t));
    } else {
        s.fill(premultiplied(kTransparentWhite));
    }
    {
        Canvas canvas(s);
        if (canvas) {
            if (stripActive()) buttons_->draw(canvas);
            if (props_.showLogo && logo_) canvas.draw(*logo_, layout_.logoLeft, logoTop());
            if (props_.showTitle && title_.picture)
                canvas.draw(*title_.picture, layout_.titleLeft, titleTop());
        }
    }
    redraw();
}

int WindowExSkin::titleTop() const {
    const float th = title_.height;
    return th <= 16 ? layout_.topInset + static_cast<int>((16 - th) / 2) : layout_.topInset;
}

int WindowExSkin::logoTop() const {
    const float th = title_.height;
    return th <= 16 ? layout_.topInset : layout_.topInset + static_cast<int>((th - 16) / 2);
}

void WindowExSkin::surfaceReady() {
    if (!framed_) return; // the frame is replaced next, with the final size
    prepared_ = true;
    prepareSurface();
}

// ---- the host ------------------------------------------------------------------

void WindowExSkin::setRegion(int ellipse) {
    RECT r = {};
    GetWindowRect(host_, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    RegionHandle region(layout_.cornerRadius > 0
                            ? CreateRoundRectRgn(0, 0, w + 1, h + 1, ellipse, ellipse)
                            : CreateRectRgn(0, 0, w, h));
    region.applyTo(host_, true);
}

void WindowExSkin::resized(WPARAM kind, int w, int h) {
    if (kind == SIZE_MINIMIZED) {
        minimised_ = true;
        return;
    }
    // A notification that changes nothing (the one of the first show) leaves
    // the first region in place; a restore or a new size brings the larger one.
    const bool restored = minimised_;
    minimised_ = false;
    if (!restored && kind == SIZE_RESTORED && w == width() && h == height() && regionFixed_) return;
    setRegion(layout_.cornerRadius + 1);
    if (w != width() || h != height()) return; // the scene brings a new surface
    prepareSurface();
}

bool WindowExSkin::hostMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (!framed_) return false;
    switch (msg) {
    case WM_NCCALCSIZE:
        if (!wp) return false;
        result = 1; // the proposed rectangle stays: the client area is the whole window
        return true;
    case WM_NCHITTEST:
        result = HTCLIENT;
        return true;
    case WM_NCPAINT:
    case kThemedCaptionMessage:
        result = 0;
        return true;
    case WM_NCACTIVATE:
        result = 1;
        return true;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (Element* f = scene() ? scene()->focused() : nullptr) f->key(msg, wp, lp);
        result = 0;
        return true;
    case WM_IME_CHAR: {
        Element* f = scene() ? scene()->focused() : nullptr;
        wchar_t units[2] = {};
        const int n = imeCharUnits(host_, wp, units);
        if (f && n > 0) f->imeResult(units, static_cast<size_t>(n));
        result = 0;
        return true;
    }
    case msg::UnitsCreated:
        if (!regionFixed_ && !IsWindowVisible(host_)) {
            regionFixed_ = true;
            setRegion(layout_.cornerRadius);
        }
        return false;
    case WM_SHOWWINDOW:
        if (wp && !regionFixed_) {
            regionFixed_ = true;
            setRegion(layout_.cornerRadius);
        }
        return false;
    case WM_SIZE:
        resized(wp, LOWORD(lp), HIWORD(lp));
        return false;
    default:
        return false;
    }
}

// ---- content area ---------------------------------------------------------------

RECT WindowExSkin::contentArea() const {
    const Margins& m = layout_.content;
    const int top = props_.childrenInTitleBar ? m.top : layout_.titleBarHeight;
    return RECT{m.left, top, width() - m.right, height() - m.bottom};
}

bool WindowExSkin::contentClip(RECT& clip) const {
    clip = contentArea();
    return true;
}

bool WindowExSkin::mouseBelongsToChildren(Point p) const {
    const RECT c = contentArea();
    return c.left < p.x && p.x < c.right && c.top < p.y && p.y < c.bottom;
}

// ---- the pointer ------------------------------------------------------------------

bool WindowExSkin::stripActive() const {
    return buttons_ && props_.showCaptionButtons;
}

bool WindowExSkin::inTitleBar(int x, int y) const {
    return 0 <= x && x <= width() && 0 <= y && y < layout_.titleBarHeight;
}

// Whether a left press at (x, y) outside the caption strip drags the window.
bool WindowExSkin::pressDrags(int x, int y) const {
    if (IsZoomed(host_)) return false;
    const RECT c = contentArea();
    const bool inContent = c.left <= x && x < c.right && c.top <= y && y < c.bottom;
    switch (props_.dragMode) {
    case drag_mode::Nowhere:
        return false;
    case drag_mode::TitleBar:
        return inTitleBar(x, y);
    case drag_mode::TitleBarAndMargin:
        return inTitleBar(x, y) || !inContent;
    case drag_mode::TitleBarAndContent:
        return inTitleBar(x, y) || inContent;
    default: // Anywhere, and any larger mode; a negative one drags nowhere
        return props_.dragMode > drag_mode::Nowhere;
    }
}

bool WindowExSkin::mouse(const MouseInput& in) {
    const int x = in.at.x, y = in.at.y; // the root's coordinates are the client's
    const bool strip = stripActive();
    const auto onStrip = [&](PointerButton b,
                             CaptionOutput (CaptionStrip::*op)(PointerButton, int32_t, int32_t)) {
        carryOut((buttons_->strip().*op)(b, x, y));
        return true;
    };
    const bool overStrip = strip && buttons_->contains(x, y);
    switch (in.action) {
    case MouseAction::Move:
        if (strip) carryOut(buttons_->strip().move(x, y));
        return false;
    case MouseAction::Leave:
        if (strip) carryOut(buttons_->strip().leave());
        return false;
    case MouseAction::LeftDown:
        if (overStrip) return onStrip(PointerButton::Left, &CaptionStrip::press);
        if (pressDrags(x, y)) {
            const HWND host = host_;
            if (strip) carryOut(buttons_->strip().leave());
            // Windows' own move loop follows the pointer until the release.
            if (IsWindow(host)) SendMessageA(host, WM_NCLBUTTONDOWN, HTCAPTION, 0);
            return true;
        }
        return false;
    case MouseAction::LeftUp:
        return overStrip ? onStrip(PointerButton::Left, &CaptionStrip::release) : false;
    case MouseAction::LeftDouble:
        return overStrip ? onStrip(PointerButton::Left, &CaptionStrip::doublePress) : false;
    case MouseAction::RightDown:
        return overStrip ? onStrip(PointerButton::Right, &CaptionStrip::press) : false;
    case MouseAction::RightUp:
        return overStrip ? onStrip(PointerButton::Right, &CaptionStrip::release) : false;
    case MouseAction::RightDouble:
        return overStrip ? onStrip(PointerButton::Right, &CaptionStrip::doublePress) : false;
    default:
        return false;
    }
}

void WindowExSkin::raise(int32_t event, int32_t argument) {
    qv::raiseEvent(notifySystem(), windowId_, unitId_, event, argument);
}

void WindowExSkin::carryOut(const CaptionOutput& out) {
    buttons_->show(out);
    const HWND host = host_;
    for (const CaptionOutput::Event& e : out.events) {
        raise(e.number, e.argument);
        if (!IsWindow(host)) return;
    }
    switch (out.action) {
    case CaptionAction::Close:
        SendMessageA(host, WM_CLOSE, 0, 0);
        break;
    case CaptionAction::Minimize:
        SendMessageA(host, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        break;
    case CaptionAction::ToggleMaximize:
        SendMessageA(host, WM_SYSCOMMAND, IsZoomed(host) ? SC_RESTORE : SC_MAXIMIZE, 0);
        break;
    case CaptionAction::None:
        break;
    }
}

// ---- the end ---------------------------------------------------------------------

void WindowExSkin::leftScene() {
    if (dying_) return;
    inScene_ = false;
    buttons_.reset(); // its fade timer stops
    base_ = {};
    photoFile_ = {};
    logo_.reset();
    title_ = {};
    maybeFree();
}

void WindowExSkin::maybeFree() {
    if (windowGone_ && !inScene_) delete this;
}

LRESULT CALLBACK WindowExSkin::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* skin = windowObjectInProcedure<WindowExSkin>(hwnd, kClassName);
    if (skin && msg == WM_NCDESTROY) {
        const LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
        unbindWindowObject(hwnd, kClassName);
        unitDestroyed(skin->windowId_, skin->unitId_);
        skin->windowGone_ = true;
        skin->hwnd_ = nullptr;
        skin->maybeFree();
        return r;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace qv::ui

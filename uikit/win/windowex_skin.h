// WindowEx, the kit's window skin: it takes over its host window's frame
// (the client area becomes the whole window), rounds the window's corners,
// paints the background photo with its fades, two frame lines, the logo, the
// title and the caption buttons, lets the title bar drag the window, and is
// the root element of the host's scene, whose children it clips to its
// content area.
//
// The unit owns a hidden child window of its own, which draws nothing. The
// skin lives until both that window and the host's scene are gone.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/win/component.h"
#include "uikit/format/scene_math.h"
#include "uikit/format/windowex_properties.h"
#include "uikit/win/caption_buttons.h"
#include "uikit/win/pictures.h"
#include "uikit/win/scene.h"

namespace qv::ui {

// The layout values of the rounded frame (border type 0).
struct SkinLayout {
    int titleBarHeight = 30;
    int logoLeft = 5;
    int topInset = 5; // of the logo and the title
    int titleLeft = 26;
    int edgeZone = 5;
    Margins content{3, 3, 3, 3}; // the top one gives way to the title bar
    int stripRightInset = 0;
    int stripTopInset = 0;
    int cornerRadius = 2;
};
SkinLayout roundedFrameLayout(bool showLogo);

class WindowExSkin final : public UnitObject, public RootElement {
  public:
    static constexpr char kClassName[] = "WindowEx";

    // The kit's create operation for the type.
    static UnitObject* create(const CreateParams& params);

    HWND hwnd() const override { return hwnd_; }
    HWND host() const { return host_; }
    const WindowExProperties& properties() const { return props_; }
    const SkinLayout& layout() const { return layout_; }
    // The photo's average colour, 0x00RRGGBB.
    uint32_t averageColour() const { return average_; }
    // Where the title's and the logo's tops are, from the title's measured height.
    int titleTop() const;
    int logoTop() const;
    const RenderedText& title() const { return title_; }
    // The caption buttons, or null when the material gave none.
    const CaptionButtons* captionButtons() const { return buttons_.get(); }
    // The content area, right and bottom excluded.
    RECT contentArea() const;

  private:
    WindowExSkin(HWND hwnd, const CreateParams& params);
    ~WindowExSkin() override;
    void start(const CreateParams& params);
    void makePictures();
    void becomeRoot();
    void prepareSurface();
    // The photo over its average and the background for a w x h window.
    void prepareBackgroundFor(int w, int h);
    void repaint();
    void setRegion(int ellipse);
    void resized(WPARAM kind, int width, int height);
    bool stripActive() const;
    bool inTitleBar(int x, int y) const;
    bool pressDrags(int x, int y) const;
    // Shows the output's looks, raises its events and performs its action,
    // which may end the host (and this skin): nothing may follow it.
    void carryOut(const CaptionOutput& out);
    void raise(int32_t event, int32_t argument);
    void maybeFree();

    // As the scene's root.
    void surfaceReady() override;
    bool mouse(const MouseInput& in) override;
    bool contentClip(RECT& clip) const override;
    bool mouseBelongsToChildren(Point p) const override;
    bool hostMessage(HWND host, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void leftScene() override;

    static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);

    HWND hwnd_;
    HWND host_;
    uint32_t windowId_;
    uint32_t unitId_;
    WindowExProperties props_;
    std::string titleText_; // props_ keeps no views past creation
    SkinLayout layout_;
    // The photo as stored, decoded again only for a new size: the prepared
    // background is all a repaint needs, and half the memory of the picture.
    std::string photoFile_;
    uint32_t average_ = 0;
    PixelBuffer base_;              // the prepared background, squeezed, with the frame lines
    std::unique_ptr<Picture> logo_; // at 16 x 16
    RenderedText title_;
    std::unique_ptr<CaptionButtons> buttons_;
    bool framed_ = false;      // the frame is replaced
    bool prepared_ = false;    // a surface came since
    bool regionFixed_ = false; // the first region is set: WM_SHOWWINDOW no longer matters
    bool minimised_ = false;
    bool inScene_ = false;
    bool windowGone_ = false;
    bool dying_ = false;
};

} // namespace qv::ui

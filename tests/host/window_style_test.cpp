// The window unit's styles, extended styles, place and owner from its properties.
#include <gtest/gtest.h>
#include "runtime/format/window_style.h"

namespace {
using namespace qv::style_bit;
namespace ex = qv::ex_style_bit;

// The default properties with a title, so the caption has a title as well as the control box; each
// test varies one or two fields from here.
qv::WindowProperties mainWindow() {
    qv::WindowProperties p; // the defaults: fixed border, control box, minimise box, centred
    p.title = "t";
    return p;
}
// The same place the template's window unit holds, on a 1920 by 1080 screen.
qv::FrameGeometry screen1920() {
    qv::FrameGeometry g;
    g.left = g.top = 50;
    g.width = 502;
    g.height = 611;
    g.screenWidth = 1920;
    g.screenHeight = 1080;
    return g;
}
} // namespace

TEST(WindowStyle, TheMainWindowIsACentredFixedWindowWithAMinimiseBox) {
    // Centring halves the spare room: (1920 - 502) / 2 = 709 and (1080 - 611) / 2 = 234, the half
    // pixel dropped.
    const qv::FrameStyle f = qv::frameStyle(mainWindow(), 0, screen1920());
    EXPECT_EQ(f.style, ClipChildren | Caption | SysMenu | MinimizeBox);
    EXPECT_EQ(f.exStyle, 0u);
    EXPECT_EQ(f.x, 709);
    EXPECT_EQ(f.y, 234);
    EXPECT_EQ(f.owner, qv::WindowOwner::None);
}

TEST(WindowStyle, EachBorderStyle) {
    struct Case {
        int32_t border;
        uint32_t frame, ex;
    } const cases[] = {
        {0, 0, 0},
        {1, Caption | SysMenu | ThickFrame, 0},
        {2, Caption | SysMenu, 0},
        {3, Caption | SysMenu | ThickFrame, ex::ToolWindow},
        {4, Caption | SysMenu, ex::ToolWindow},
        {5, Caption | SysMenu | ThickFrame, ex::ClientEdge},
        {6, Caption | SysMenu, ex::ClientEdge},
    };
    for (const Case& c : cases) {
        // minimizeButton is cleared so only the border's own bits show: odd styles add ThickFrame,
        // 3 and 4 add the tool-window extended style, 5 and 6 the client edge, and 0 leaves only
        // ClipChildren.
        qv::WindowProperties p = mainWindow();
        p.borderStyle = c.border;
        p.minimizeButton = 0;
        const qv::FrameStyle f = qv::frameStyle(p, 0, screen1920());
        EXPECT_EQ(f.style, ClipChildren | c.frame) << c.border;
        EXPECT_EQ(f.exStyle, c.ex) << c.border;
    }
}

TEST(WindowStyle, TheCaptionNeedsATitleOrTheControlBox) {
    struct Case {
        const char* title;
        int32_t controlBox;
        uint32_t bits;
    } const cases[] = {
        {"t", 1, Caption | SysMenu}, {"t", 0, Caption}, {"", 1, Caption | SysMenu},
        {"", 0, DlgFrame},           {"", 2, DlgFrame}, // flags act on 1 only
    };
    for (const Case& c : cases) {
        // With no title and no control box, DlgFrame stands in for the caption; a controlBox of 2
        // acts like 0.
        qv::WindowProperties p = mainWindow();
        p.title = c.title;
        p.controlBox = c.controlBox;
        p.minimizeButton = 0;
        EXPECT_EQ(qv::frameStyle(p, 0, screen1920()).style, ClipChildren | c.bits)
            << c.title << " " << c.controlBox;
    }
}

TEST(WindowStyle, StartPositions) {
    struct Case {
        int32_t start, border;
        uint32_t extra;
        int x, y;
    } const cases[] = {
        {0, 2, 0, 50, 50},        // the stored place
        {1, 2, 0, 709, 234},      // centred
        {2, 2, Minimize, 50, 50}, // minimised
        {3, 2, 0, 50, 50},        // maximised needs a resizable frame
        {3, 1, Maximize, 50, 50},
    };
    for (const Case& c : cases) {
        // Only centring moves the window; minimised adds Minimize, and maximised adds Maximize
        // only with the resizable border 1, not the fixed border 2.
        qv::WindowProperties p = mainWindow();
        p.startPosition = c.start;
        p.borderStyle = c.border;
        const qv::FrameStyle f = qv::frameStyle(p, 0, screen1920());
        EXPECT_EQ(f.style & (Minimize | Maximize), c.extra) << c.start << "/" << c.border;
        EXPECT_EQ(f.x, c.x) << c.start;
        EXPECT_EQ(f.y, c.y) << c.start;
    }
}

TEST(WindowStyle, OwnerAndTheUnitsOwnBits) {
    qv::FrameGeometry g = screen1920();
    // Leaving the taskbar gives the frame a hidden owner; with a parent the parent owns it
    // instead, the style gains Popup, and the unit's own bits, here 0x08000000, pass into the
    // style.
    qv::WindowProperties p = mainWindow();
    p.showInTaskbar = 0;
    EXPECT_EQ(qv::frameStyle(p, 0, g).owner, qv::WindowOwner::HiddenOwner);
    g.hasParent = true;
    const qv::FrameStyle owned = qv::frameStyle(p, 0x08000000 /* disabled */, g);
    EXPECT_EQ(owned.owner, qv::WindowOwner::Parent);
    EXPECT_EQ(owned.style & (Popup | 0x08000000u), Popup | 0x08000000u);
}

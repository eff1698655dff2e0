/*
 * Works out a window's style bits, extended style bits, position and owner from its properties,
 * its unit style bits and its geometry, without creating anything. The border, the buttons and the
 * start position add bits in turn, and then the parent and taskbar settings choose the owner.
 */
#include "runtime/format/window_style.h"

namespace qv {

FrameStyle frameStyle(const WindowProperties& p, uint32_t unitStyle, const FrameGeometry& g) {
    using namespace style_bit;
    FrameStyle f;
    f.style = ClipChildren | unitStyle;
    const bool controlBox = WindowProperties::on(p.controlBox);
    if (p.borderStyle != border_style::None) {
        f.style |= DlgFrame;
        // A caption appears only with a title or a control box; with neither, only the dialog
        // frame is kept.
        if (!p.title.empty() || controlBox) f.style |= Caption;
        if (controlBox) f.style |= SysMenu;
    }
    switch (p.borderStyle) {
    case border_style::Resizable:
        f.style |= ThickFrame;
        break;
    case border_style::NarrowResizable:
        f.style |= ThickFrame;
        f.exStyle |= ex_style_bit::ToolWindow;
        break;
    case border_style::NarrowFixed:
        f.exStyle |= ex_style_bit::ToolWindow;
        break;
    case border_style::SunkenResizable:
        f.style |= ThickFrame;
        f.exStyle |= ex_style_bit::ClientEdge;
        break;
    case border_style::SunkenFixed:
        f.exStyle |= ex_style_bit::ClientEdge;
        break;
    }
    if (WindowProperties::on(p.maximizeButton)) f.style |= MaximizeBox;
    if (WindowProperties::on(p.minimizeButton)) f.style |= MinimizeBox;

    f.x = g.left;
    f.y = g.top;
    if (p.startPosition == start_position::Centred) {
        const WindowOrigin c = centredOn(g.screenWidth, g.screenHeight, g.width, g.height);
        f.x = c.x;
        f.y = c.y;
    } else if (p.startPosition == start_position::Minimised) {
        f.style |= Minimize;
    } else if (p.startPosition == start_position::Maximised && (f.style & ThickFrame)) {
        f.style |= Maximize;
    }

    if (g.hasParent) {
        f.style |= Popup;
        f.owner = WindowOwner::Parent;
    } else if (!p.inTaskbar()) {
        f.owner = WindowOwner::HiddenOwner;
    }
    return f;
}

} // namespace qv

/*
 * Builds the main window's template description from its assets and a host: the window's own unit,
 * a tray menu with a greyed title and two items, a tray icon, a web view and a skin unit, each
 * carrying its encoded property block. The builders in the anonymous namespace either fill a
 * UnitDesc's common fields or encode one property block. describeMainWindow joins their results in
 * the order it pushes them, with the window's own unit first.
 */
#include "shell/window/main_window.h"
#include "runtime/core/window_events.h"
#include "runtime/format/bytes.h"
#include "runtime/format/unit_id.h"
#include "runtime/format/window_properties.h"
#include "tray/format/tray_event.h"
#include "tray/format/tray_icon_properties.h"
#include "uikit/format/browsebox_properties.h"
#include "uikit/format/caption_strip.h"
#include "uikit/format/material_pack.h"
#include "uikit/format/windowex_properties.h"

namespace quelvar {
namespace {

using qv::UnitDesc;

// Sets only the id, type, name and box; flags, bindings and properties stay default-constructed
// for the caller to fill.
UnitDesc control(uint32_t id, uint32_t type, std::string name, int32_t l, int32_t t, int32_t w,
                 int32_t h) {
    UnitDesc u;
    u.id = id;
    u.typeCode = type;
    u.name = std::move(name);
    u.left = l;
    u.top = t;
    u.width = w;
    u.height = h;
    return u;
}

// Menu entries carry no box; describeMainWindow gives the menu itself level 0 and its entries
// level 1.
UnitDesc menu(uint32_t id, uint32_t level, uint32_t flags, std::string caption, int32_t handler) {
    UnitDesc u;
    u.id = id;
    u.typeCode = qv::type::Menu;
    u.level = level;
    u.menuFlags = flags;
    u.caption = std::move(caption);
    u.handlerRef = handler;
    return u;
}

// Starts from the defaults and changes only escCloses (set to 0), the icon and the title.
std::vector<uint8_t> windowProperties(const MainWindowAssets& a) {
    qv::WindowProperties p; // the defaults, then what this window changes
    p.escCloses = 0;
    p.icon = a.icon;
    p.title = std::string(Title);
    return qv::writeWindowProperties(p);
}

std::vector<uint8_t> trayProperties(const MainWindowAssets& a) {
    qv::tray::TrayIconProperties p;
    p.icon = a.icon;
    p.tip = std::string(TrayTip);
    return qv::tray::writeTrayIconProperties(p);
}

std::vector<uint8_t> webViewProperties(std::string_view address) {
    qv::BrowseboxExProperties p = qv::browseboxExDefaults();
    p.address = address;
    p.zoom = 9;
    p.elementOpacity = 200;
    return qv::writeBrowseboxExProperties(p, 0);
}

std::vector<uint8_t> skinProperties(const MainWindowAssets& a) {
    // The caption buttons' codes: the kit's built-in actions.
    constexpr auto kMinimise = static_cast<int32_t>(qv::CaptionAction::Minimize);
    constexpr auto kClose = static_cast<int32_t>(qv::CaptionAction::Close);
    // Each pack takes the asset's three entries for its button; the close pack is appended after
    // the minimise one to form a single material block.
    std::vector<uint8_t> material =
        qv::writeCaptionButtonPack(a.captionMinimise[0], a.captionMinimise[1], a.captionMinimise[2],
                                   "控制按钮缩小", kMinimise);
    const std::vector<uint8_t> close = qv::writeCaptionButtonPack(
        a.captionClose[0], a.captionClose[1], a.captionClose[2], "控制按钮关闭", kClose);
    material.insert(material.end(), close.begin(), close.end());

    qv::WindowExProperties p = qv::windowExKitDefaults();
    p.backPicture = a.background;
    // p only views material, so the vector must live until writeWindowExProperties below has
    // encoded it.
    p.captionButtonMaterial = qv::asView(material);
    p.edgeResizing = 0;
    p.layeredAlpha = 0;
    p.titleTextStyle = {};
    p.logo = a.logo;
    p.titleText = Title;
    p.captionFadeInterval = 0;
    return qv::writeWindowExProperties(p, 0);
}

} // namespace

std::vector<qv::WindowDesc> describeMainWindow(const MainWindowAssets& assets,
                                               std::string_view host) {
    qv::WindowDesc w;
    w.id = MainWindowId;
    w.slot = 0x00C2C9A0;
    w.number1 = 0x00C09F10;
    w.number2 = 0x19010007;

    // Pushed first because FrameWindow::show treats units[0] as the window's own unit when it
    // looks for the focused unit.
    UnitDesc own = control(MainWindowUnitId, qv::type::Window, "", 50, 50, 502, 611);
    own.flags = qv::unit_flags::Visible;
    own.bindings = {{qv::window_event::Created, handler_ref::MainWindowCreated}};
    own.properties = windowProperties(assets);
    w.units.push_back(std::move(own));

    // Then the menu, followed by its greyed title showing the tray tip and its two chosen items.
    w.units.push_back(menu(TrayMenuId, 0, 0, "托盘菜单", handler_ref::None));
    w.units.push_back(
        menu(TrayMenuTitleId, 1, qv::menu_flags::Greyed, std::string(TrayTip), handler_ref::None));
    w.units.push_back(menu(VisitSiteItemId, 1, 0, "访问官网", handler_ref::VisitSiteItemChosen));
    w.units.push_back(menu(ExitItemId, 1, 0, "退出", handler_ref::ExitItemChosen));

    UnitDesc tray = control(TrayIconId, qv::type::TrayIcon, "托盘图标", 320, 16, 26, 26);
    tray.bindings = {{qv::tray_event::RightClicked, handler_ref::TrayIconRightClick}};
    tray.properties = trayProperties(assets);
    w.units.push_back(std::move(tray));

    const std::string address = pageUrl(host);
    // The box overhangs the 502 x 611 window on every side: it runs from -6 to 509 across and from
    // -13 to 625 down.
    UnitDesc view = control(WebViewId, qv::type::BrowseboxEx, "浏览框EX1", -6, -13, 515, 638);
    view.properties = webViewProperties(address);
    w.units.push_back(std::move(view));

    UnitDesc skin = control(SkinId, qv::type::WindowEx, "窗口EX1", 0, 0, 60, 60);
    skin.properties = skinProperties(assets);
    w.units.push_back(std::move(skin));

    // A vector holding just this one window.
    return {std::move(w)};
}

} // namespace quelvar

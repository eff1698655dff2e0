// The program's one window, described as data: its eight units with every
// stored value. The template builder turns this into the template bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "runtime/format/template.h"

namespace quelvar {

constexpr uint32_t MainWindowId = 0x52010001;
constexpr uint32_t MainWindowUnitId = 0x06010000;
constexpr uint32_t TrayMenuId = 0x2601000D;
constexpr uint32_t TrayMenuTitleId = 0x2601000E;
constexpr uint32_t VisitSiteItemId = 0x2601000F;
constexpr uint32_t ExitItemId = 0x26010010;
constexpr uint32_t TrayIconId = 0x1601000A;
constexpr uint32_t WebViewId = 0x16010009;
constexpr uint32_t SkinId = 0x16010002;

// Stored handler references; the shell's handler table maps each to its handler.
namespace handler_ref {
constexpr int32_t None = -1;
constexpr int32_t MainWindowCreated = 0;
constexpr int32_t ExitItemChosen = 7;
constexpr int32_t VisitSiteItemChosen = 53;
constexpr int32_t TrayIconRightClick = 95;
constexpr int32_t all[] = {MainWindowCreated, ExitItemChosen, VisitSiteItemChosen,
                           TrayIconRightClick};
} // namespace handler_ref

inline constexpr std::string_view Title = "岚舟匣Quelvar 随机密码生成器";
inline constexpr std::string_view TrayTip = "岚舟匣V2";

struct MainWindowAssets {
    std::string icon;               // .ICO, 4,286 bytes
    std::string background;         // JPEG
    std::string logo;               // PNG
    std::string captionMinimise[3]; // normal, hover, pressed PNGs
    std::string captionClose[3];
};

inline std::string siteUrl(std::string_view host) {
    return "http://" + std::string(host);
}
inline std::string pageUrl(std::string_view host) {
    return siteUrl(host) + "/mima/";
}

std::vector<qv::WindowDesc> describeMainWindow(const MainWindowAssets& assets,
                                               std::string_view host);

} // namespace quelvar

#include "tray/win/tray_icon_unit.h"

#include <cstring>

#include "runtime/win/check.h"
#include "runtime/win/component.h"
#include "runtime/win/ico_icon.h"
#include "tray/format/tray_event.h"
#include "tray/win/tray_seams.h"

namespace qv::tray {

BOOL(WINAPI* seams::shellNotifyIcon)(DWORD, PNOTIFYICONDATAA) = &Shell_NotifyIconA;

namespace {

constexpr UINT kIconFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;

// The structure in its 488-byte form on the 32-bit product (up to the
// balloon's flags: no GUID, no balloon icon); the unit fills and passes
// exactly that much.
constexpr DWORD kNotifyIconDataBytes = NOTIFYICONDATAA_V2_SIZE;
#ifndef _WIN64
static_assert(kNotifyIconDataBytes == 488, "NOTIFYICONDATAA up to szInfoTitle/dwInfoFlags");
#endif

BOOL shellNotify(DWORD message, NOTIFYICONDATAA& data) {
    return QV_CHECK(seams::shellNotifyIcon(message, &data));
}

} // namespace

TrayIconUnit::TrayIconUnit(const CreateParams& params, const NotifyLink& framework)
    : framework_(framework), windowId_(params.windowId), unitId_(params.unitId) {
    TrayIconProperties props = readTrayIconProperties(params.data, params.size);
    icon_ = std::move(props.icon);
    tip_ = std::move(props.tip);
    shown_ = props.shown;
    // The small picture when there is one, else the large one.
    if (!icon_.empty()) picture_ = iconFromIco(icon_.data(), icon_.size(), 16);
}

bool TrayIconUnit::add() {
    if (icon_.empty() || shown_ == 0) return false;
    nid_.hIcon = picture_.get();
    nid_.hWnd = child_;
    nid_.uID = static_cast<UINT>(reinterpret_cast<UINT_PTR>(child_));
    nid_.cbSize = kNotifyIconDataBytes;
    copyTip();
    nid_.uCallbackMessage = msg::TrayCallback;
    nid_.uFlags = kIconFlags;
    if (!shellNotify(NIM_ADD, nid_)) return false;
    added_ = true;
    return true;
}

void TrayIconUnit::remove() {
    if (shellNotify(NIM_DELETE, nid_)) added_ = false;
}

void TrayIconUnit::readd() {
    added_ = false;
    add();
}

LRESULT TrayIconUnit::onTrayIconMessage(LPARAM mouseMessage) {
    switch (mouseMessage) {
    case WM_MOUSEMOVE: {
        POINT at{0, 0};
        GetCursorPos(&at); // where the cursor is now, not where the message began
        framework_.raise(windowId_, unitId_, tray_event::MouseMoved, at.x, at.y);
        break;
    }
    case WM_LBUTTONUP:
        framework_.raise(windowId_, unitId_, tray_event::LeftClicked);
        break;
    case WM_LBUTTONDBLCLK:
        framework_.raise(windowId_, unitId_, tray_event::LeftDoubleClicked);
        break;
    case WM_RBUTTONUP:
        framework_.raise(windowId_, unitId_, tray_event::RightClicked);
        break;
    default:
        break;
    }
    return 0;
}

void TrayIconUnit::copyTip() {
    const std::string_view tip = fitTrayTip(tip_);
    std::memset(nid_.szTip, 0, sizeof nid_.szTip);
    std::memcpy(nid_.szTip, tip.data(), tip.size());
}

} // namespace qv::tray

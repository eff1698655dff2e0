// One TrayIcon unit: its icon in the notification area, named by a hidden
// child window that receives the icon's mouse notifications and turns them
// into the unit's events.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "runtime/notify_link.h"
#include "runtime/win/component.h"
#include "runtime/win/handles.h"
#include "tray/format/tray_icon_properties.h"

namespace qv::tray {

class TrayIconUnit final : public UnitObject {
  public:
    // The unit of the given property record, with its picture; no window yet.
    TrayIconUnit(const CreateParams& params, const NotifyLink& framework);
    TrayIconUnit(const TrayIconUnit&) = delete;
    TrayIconUnit& operator=(const TrayIconUnit&) = delete;

    HWND hwnd() const override { return child_; }
    uint32_t windowId() const { return windowId_; }
    uint32_t unitId() const { return unitId_; }
    void setChild(HWND child) { child_ = child; }

    // Puts the icon into the notification area unless it has no icon bytes
    // or is not to be shown. Answers whether the system took it.
    bool add();
    // Takes the icon out of the area.
    void remove();
    // The taskbar was re-created: the icon is no longer there.
    void readd();
    // The child window's callback message: the mouse message in lParam.
    LRESULT onTrayIconMessage(LPARAM mouseMessage);

  private:
    void copyTip();

    const NotifyLink& framework_;
    uint32_t windowId_;
    uint32_t unitId_;
    std::string icon_; // the .ICO bytes; empty: the icon never enters the area
    IconHandle picture_;
    std::string tip_;
    int32_t shown_;
    HWND child_ = nullptr;
    bool added_ = false;
    NOTIFYICONDATAA nid_ = {};
};

} // namespace qv::tray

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
    ~TrayIconUnit() override;
    TrayIconUnit(const TrayIconUnit&) = delete;
    TrayIconUnit& operator=(const TrayIconUnit&) = delete;

    HWND hwnd() const override { return child_; }
    uint32_t windowId() const { return windowId_; }
    uint32_t unitId() const { return unitId_; }
    void setChild(HWND child) { child_ = child; }

    // Puts the icon into the notification area unless it has no icon bytes
    // or is not to be shown. Answers whether the system took it.
    bool add();
    // Starts add() on a thread of its own: the notification area answers
    // through another process, which can take a while, and the window need
    // not wait for it. Every other use of the icon waits for it first.
    void addSoon();
    // Waits for an add started by addSoon() (meanwhile serving messages sent
    // to this thread, as a call made here would) and answers what it did.
    void settle();
    // Brings the icon in the area up to date, or adds it when it is out.
    void update();
    // Takes the icon out of the area.
    void remove();
    // The taskbar was re-created: the icon is no longer there.
    void readd();
    // The child window's callback message: the mouse message in lParam.
    LRESULT onTrayIconMessage(LPARAM mouseMessage);

  private:
    void copyTip();
    static DWORD WINAPI addThread(void* unit);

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
    HANDLE adding_ = nullptr; // the thread of addSoon() until settled
};

} // namespace qv::tray

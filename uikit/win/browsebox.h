// BrowseboxEx, the kit's web view: a page of the outside engine (wke.dll)
// drawn through an element of the host window's scene, with the user's
// input passed on to the engine.
//
// The unit owns a hidden child window of class "BrowseboxEx"; the view is
// torn down when that window is destroyed (with the host) and the object
// frees itself at its WM_NCDESTROY, after telling the framework.
#pragma once
#include <windows.h>

#include <cstdint>

#include "runtime/win/component.h"
#include "uikit/format/browsebox_properties.h"
#include "uikit/format/kit_events.h"
#include "uikit/format/scene_math.h"
#include "uikit/win/scene.h"
#include "uikit/win/surface.h"
#include "uikit/win/wke_engine.h"

namespace qv::ui {

class Browsebox final : public UnitObject, public Element {
  public:
    static constexpr char kClassName[] = "BrowseboxEx";
    static constexpr UINT kPaintMs = 30;

    // The kit's create operation for the type.
    static UnitObject* create(const CreateParams& params);

    HWND hwnd() const override { return hwnd_; }
    wke::View view() const { return view_; }
    const PageSize& pageSize() const { return page_; }
    const HeldButtons& heldButtons() const { return held_; }
    // The paint timer's tick: paints when the engine has something new.
    void paint();

    ~Browsebox() override;

  private:
    // The client-handler table at one fixed place for the view's life, with
    // the way back to its view.
    struct Handlers {
        wke::ClientHandler table;
        Browsebox* owner;
    };

    Browsebox(HWND hwnd, const CreateParams& params);
    void start(const CreateParams& params);
    void load(const BrowseboxExProperties& props);
    void tearDown();
    void startTimer();
    void stopTimer();
    void drawFrame();
    void pointer(PointerInput input, const MouseInput& in, int32_t event);
    void raise(int32_t event, intptr_t first, intptr_t second);

    void surfaceReady() override;
    bool mouse(const MouseInput& in) override;
    bool hearsLeave() const override;
    bool key(UINT msg, WPARAM wp, LPARAM lp) override;
    bool imeResult(const wchar_t* units, size_t count) override;
    void focusChanged(bool gained) override;
    void visibilityChanged(bool shown) override;

    static LRESULT CALLBACK windowProc(HWND, UINT, WPARAM, LPARAM);
    static void CALLBACK timerProc(HWND, UINT, UINT_PTR, DWORD);
    static void __cdecl titleChanged(const wke::ClientHandler* table, const void* title);
    static void __cdecl urlChanged(const wke::ClientHandler* table, const void* url);

    HWND hwnd_;
    uint32_t windowId_;
    uint32_t unitId_;
    wke::View view_ = nullptr;
    Handlers handlers_ = {};
    Margins margins_;
    PageSize page_;
    Surface pageBitmap_;
    HeldButtons held_;
    UINT_PTR timer_ = 0;
    bool tornDown_ = false;
    mutable int8_t hearsLeave_ = -1; // -1: not looked up in the template yet
};

} // namespace qv::ui

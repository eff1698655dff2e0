// A plain top-level host window with the window skin on it, created through
// the kit's type table as the framework does, for the skin's and the caption
// buttons' Windows tests.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "runtime/format/unit_id.h"
#include "tests/win/colour_probe.h"
#include "tests/win/test_window_class.h"
#include "runtime/notify.h"
#include "runtime/win/program_folder.h"
#include "runtime/win/component.h"
#include "uikit/format/caption_strip.h"
#include "uikit/format/material_pack.h"
#include "uikit/format/windowex_properties.h"
#include "uikit/win/qv_ui.h"
#include "uikit/win/scene.h"
#include "uikit/win/windowex_skin.h"

namespace skin_test {

constexpr int kW = 502, kH = 611;
constexpr uint32_t kWindowId = 0x52010001;
constexpr uint32_t kSkinId = 0x16010002;

struct Raised {
    uint32_t windowId, unitId;
    int32_t event;
    uint32_t argCount;
    intptr_t argument;
    bool operator==(const Raised&) const = default;
};
inline std::vector<Raised> g_raised;
inline std::vector<std::pair<intptr_t, intptr_t>> g_destroyed;

inline intptr_t fakeNotify(int code, intptr_t first, intptr_t second) {
    if (code == qv::notify::RaiseEvent) {
        const auto* r = reinterpret_cast<const qv::EventRecord*>(first);
        g_raised.push_back({r->windowId, r->unitId, r->event, r->argCount, r->args[0]});
    }
    if (code == qv::notify::UnitDestroyed) g_destroyed.emplace_back(first, second);
    return 0;
}

// What reached the host's own procedure, behind the skin.
struct HostMessage {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
inline std::vector<HostMessage> g_host;

inline size_t hostSaw(UINT msg) {
    size_t n = 0;
    for (const HostMessage& m : g_host)
        n += m.msg == msg;
    return n;
}

inline LRESULT CALLBACK hostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_NCLBUTTONDOWN: // recorded only: no move loop in a test
    case WM_CLOSE:         // recorded only: the host stays
        g_host.push_back({m, w, l});
        return 0;
    case WM_SYSCOMMAND:
    case WM_LBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_IME_CHAR:
        g_host.push_back({m, w, l});
        break;
    default:
        break;
    }
    return DefWindowProcA(h, m, w, l);
}

inline std::string readFile(const std::string& path) {
    std::string bytes;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    const DWORD size = GetFileSize(f, nullptr);
    bytes.resize(size);
    DWORD got = 0;
    if (size && !ReadFile(f, bytes.data(), size, &got, nullptr)) got = 0;
    bytes.resize(got);
    CloseHandle(f);
    return bytes;
}

// The repository's assets, two folders above the test program.
inline std::string asset(const char* name) {
    return readFile(qv::programFolder() + "\\..\\..\\assets\\" + name);
}

struct Assets {
    std::string background = asset("background.jpg");
    std::string logo = asset("logo.png");
    std::string minimise[3] = {asset("caption-min-normal.png"), asset("caption-min-hover.png"),
                               asset("caption-min-pressed.png")};
    std::string close[3] = {asset("caption-close-normal.png"), asset("caption-close-hover.png"),
                            asset("caption-close-pressed.png")};
};
inline const Assets& assets() {
    static const Assets a;
    return a;
}

// The caption buttons' codes: the kit's built-in actions.
constexpr auto kMinimiseCode = static_cast<int32_t>(qv::CaptionAction::Minimize);
constexpr auto kCloseCode = static_cast<int32_t>(qv::CaptionAction::Close);

inline std::vector<uint8_t> programMaterial() {
    const Assets& a = assets();
    std::vector<uint8_t> m = qv::writeCaptionButtonPack(a.minimise[0], a.minimise[1], a.minimise[2],
                                                        "控制按钮缩小", kMinimiseCode);
    const std::vector<uint8_t> c =
        qv::writeCaptionButtonPack(a.close[0], a.close[1], a.close[2], "控制按钮关闭", kCloseCode);
    m.insert(m.end(), c.begin(), c.end());
    return m;
}

inline std::string_view view(const std::vector<uint8_t>& v) {
    return {reinterpret_cast<const char*>(v.data()), v.size()};
}

// The program's skin data, changed by `edit`.
inline std::vector<uint8_t>
skinData(const std::function<void(qv::WindowExProperties&)>& edit = {}) {
    static const std::vector<uint8_t> material = programMaterial();
    const Assets& a = assets();
    qv::WindowExProperties p = qv::windowExKitDefaults();
    p.backPicture = a.background;
    p.captionButtonMaterial = view(material);
    p.edgeResizing = 0;
    p.layeredAlpha = 0;
    p.titleTextStyle = {};
    p.logo = a.logo;
    p.titleText = "岚舟匣Quelvar 随机密码生成器";
    p.captionFadeInterval = 0;
    if (edit) edit(p);
    return qv::writeWindowExProperties(p, 0);
}

inline const qv::TypeDescription* windowExType() {
    for (size_t i = 0; i < qv::kQvUiComponent.typeCount; ++i)
        if (qv::kQvUiComponent.types[i].typeCode == qv::type::WindowEx)
            return &qv::kQvUiComponent.types[i];
    return nullptr;
}

inline HWND makeHost() {
    return CreateWindowExA(
        0,
        testWindowClass("QvSkinTestHost", hostProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                        LoadCursor(nullptr, IDC_ARROW)),
        "skin", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 40, 30,
        kW, kH, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// Dispatches the timers that fire within `ms` milliseconds. Nothing else is
// taken from the queue: the real pointer is elsewhere, and the leave that
// Windows reports for it would undo the test's own pointer messages.
inline void pumpTimers(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    do {
        MSG m;
        while (PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE))
            DispatchMessageA(&m);
        Sleep(5);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

class SkinFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        g_raised.clear();
        g_destroyed.clear();
        g_host.clear();
        qv::kQvUiComponent.notify(qv::component_code::Start,
                                  reinterpret_cast<intptr_t>(&fakeNotify), 0);
        host = makeHost();
        ASSERT_TRUE(host);
    }
    void TearDown() override {
        if (IsWindow(host)) DestroyWindow(host);
        qv::kQvUiComponent.notify(qv::component_code::End, 0, 0);
    }

    // Creates the skin on the host as the framework does, by default with
    // the framework's message that every unit of the window is there.
    void createSkin(const std::vector<uint8_t>& data, bool allUnitsCreated = true) {
        const qv::TypeDescription* td = windowExType();
        ASSERT_TRUE(td);
        qv::CreateParams p;
        p.data = data.empty() ? nullptr : data.data();
        p.size = static_cast<uint32_t>(data.size());
        p.parent = host;
        p.controlId = 100;
        p.width = p.height = 60;
        p.windowId = kWindowId;
        p.unitId = kSkinId;
        unit = td->create(p);
        ASSERT_TRUE(unit);
        skin = dynamic_cast<qv::ui::WindowExSkin*>(unit);
        ASSERT_TRUE(skin);
        scene = qv::ui::Scene::of(host);
        ASSERT_TRUE(scene);
        if (allUnitsCreated) SendMessageA(host, qv::msg::UnitsCreated, 0, 0);
    }

    LRESULT send(UINT msg, int x, int y, WPARAM wp = 0) {
        return SendMessageA(host, msg, wp, MAKELPARAM(x, y));
    }
    void click(int x, int y) {
        send(WM_MOUSEMOVE, x, y);
        send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        send(WM_LBUTTONUP, x, y);
    }
    // The window after the skin's fade tick and a composition.
    void settle() {
        pumpTimers(80);
        scene->compose();
    }
    uint32_t at(int x, int y) const { return scene->backBuffer().pixel(x, y); }

    HWND host = nullptr;
    qv::UnitObject* unit = nullptr;
    qv::ui::WindowExSkin* skin = nullptr;
    qv::ui::Scene* scene = nullptr;
};

// A probe child element of one colour that also counts the presses reaching it.
class Probe : public ColourProbe {
  public:
    using ColourProbe::ColourProbe;
    bool mouse(const qv::ui::MouseInput& in) override {
        if (in.action == qv::ui::MouseAction::LeftDown) presses.push_back(in.at);
        return true;
    }
    std::vector<qv::Point> presses;
};

inline int channel(uint32_t px, int shift) {
    return static_cast<int>((px >> shift) & 0xFF);
}
inline int red(uint32_t px) {
    return channel(px, 16);
}
inline int green(uint32_t px) {
    return channel(px, 8);
}
inline int blue(uint32_t px) {
    return channel(px, 0);
}
// The largest difference of the colour channels of two pixels.
inline int distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s : {0, 8, 16})
        d = std::max(d, std::abs(channel(a, s) - channel(b, s)));
    return d;
}

} // namespace skin_test

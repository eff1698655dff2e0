// Composition benchmark: one full composition of a 502 x 611 scene against
// one AlphaBlend of that size (the physical floor), timed in the same run.
//
// The scene: a host window of 502 x 611, its root element and one child of
// 515 x 638 at (-6, -13), opacity 200, filled with opaque pixels, like the
// program's web view. Measured with the plain root, and, when the kit has its
// WindowEx skin, with the skin as root, made from the program's own property
// data and pictures (read from ../../assets/ beside this program, or from the
// folder given as the second argument).
//
//   compose_bench [COUNT [ASSETS_FOLDER]]
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "uikit/win/scene.h"
#include "uikit/win/surface.h"
#if QV_BENCH_SKIN
#include "runtime/format/unit_id.h"
#include "runtime/win/component.h"
#include "shell/window/main_window.h"
#include "uikit/win/qv_ui.h"
#endif

namespace {

// The child's rectangle runs from (-6, -13) to (509, 625), so it overhangs the 502 x 611 host on
// all four sides. kWarmUp compositions and blends run untimed before each timed pass.
constexpr int kW = 502, kH = 611;
constexpr RECT kChildRect = {-6, -13, -6 + 515, -13 + 638};
constexpr uint8_t kChildOpacity = 200;
constexpr int kWarmUp = 10;

// ---- timing -------------------------------------------------------------------

double g_tickMs = 0;

// Converts performance-counter ticks to milliseconds with g_tickMs, which main sets before the
// first call; until then every reading is 0.
double nowMs() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * g_tickMs;
}

struct Stats {
    double median = 0, mean = 0, min = 0, max = 0;
};

// Takes the vector by value, so sorting leaves the caller's samples in their order. An empty
// vector gives all zeros. Median example: sorted {1, 2, 3, 4} gives (2 + 3) / 2 = 2.5, and {1, 2,
// 3} gives v[1] = 2.
Stats stats(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    double sum = 0;
    for (double x : v)
        sum += x;
    s.mean = sum / static_cast<double>(n);
    s.min = v.front();
    s.max = v.back();
    return s;
}

void printStats(const char* what, const Stats& s) {
    std::printf("%-44s median %8.3f ms  mean %8.3f ms  min %8.3f ms  max %8.3f ms\n", what,
                s.median, s.mean, s.min, s.max);
}

// The budget test is inclusive, so a ratio of exactly 2.00 against a budget of 2.00 counts as
// within budget.
void printRatio(const char* what, double value, double budget) {
    std::printf("%-44s %.2f (budget <= %.2f) %s\n", what, value, budget,
                value <= budget ? "within budget" : "OVER BUDGET");
}

// Lets the window system deliver what is pending, for about `ms` milliseconds.
void pump(DWORD ms) {
    // The end time may wrap past zero, so the remainder is compared as a signed value. For
    // example, end 5 and now 0xFFFFFFF0 give end - now = 21, which is still positive. Each wait
    // returns early when input arrives, and the loop then drains the queue again.
    const DWORD end = GetTickCount() + ms;
    for (;;) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        const DWORD now = GetTickCount();
        if (static_cast<int>(end - now) <= 0) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
    }
}

// ---- the floor: AlphaBlend between two DIB sections -----------------------------

using AlphaBlendFn = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);

struct Dib {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    uint32_t* bits = nullptr;

    // A negative height makes the DIB top-down. Every one of the w * h pixels, counted in size_t,
    // is set to argb. Returns false if the bitmap, its bits or the DC is missing.
    bool create(int w, int h, uint32_t argb) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        if (!bitmap || !p || !dc) return false;
        SelectObject(dc, bitmap);
        bits = static_cast<uint32_t*>(p);
        std::fill_n(bits, static_cast<size_t>(w) * h, argb);
        return true;
    }
};

struct Floor {
    AlphaBlendFn blend = nullptr;
    Dib src, dst;

    // AlphaBlend is looked up in msimg32.dll at run time. Because of the short-circuit, the two
    // fully opaque DIBs are made only when the function was found.
    bool init() {
        HMODULE lib = LoadLibraryA("msimg32.dll");
        if (lib)
            blend = reinterpret_cast<AlphaBlendFn>(
                reinterpret_cast<void*>(GetProcAddress(lib, "AlphaBlend")));
        return blend && src.create(kW, kH, 0xFFD040A0u) && dst.create(kW, kH, 0xFF283040u);
    }
    // One AlphaBlend of 502 x 611: per-pixel alpha and constant alpha 200.
    bool once() {
        // Source-over with constant alpha kChildOpacity and AC_SRC_ALPHA (per-pixel alpha) matches
        // the child's opacity in the scene. GdiFlush makes sure the batched GDI work finishes
        // inside the timed span.
        const BLENDFUNCTION bf = {AC_SRC_OVER, 0, kChildOpacity, AC_SRC_ALPHA};
        const BOOL ok = blend(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, kW, kH, bf);
        GdiFlush();
        return ok != FALSE;
    }
};

// ---- the scene ------------------------------------------------------------------

// The child: an opaque page like the web view's.
class OpaqueChild : public qv::ui::Element {
  public:
    // GdiFlush runs before the pixels are written directly. The fill makes diagonal bands 16
    // pixels wide that alternate by ((x + y) / 16) % 2. For example, x + y from 0 to 15 gives the
    // light colour and 16 to 31 the other. With no pixel buffer nothing is drawn or redrawn.
    void surfaceReady() override {
        qv::ui::Surface& s = surface();
        uint32_t* p = s.pixels();
        if (!p) return;
        GdiFlush();
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                p[static_cast<size_t>(y) * s.width() + x] =
                    ((x + y) / 16) % 2 ? 0xFFD040A0u : 0xFFF0F4E8u;
        redraw();
    }
};

LRESULT CALLBACK hostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

// The class is registered once. If registration fails, the next call tries again and
// CreateWindowExA returns null, which callers check. With WS_POPUP the client area is the full 502
// x 611; a captioned style makes it smaller.
HWND makeHost(DWORD style, const char* title) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = hostProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.lpszClassName = "QvComposeBenchHost";
        registered = RegisterClassA(&wc) != 0;
    }
    return CreateWindowExA(0, "QvComposeBenchHost", title, style, 40, 40, kW, kH, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// Times `count` compositions of `scene`, each followed by one AlphaBlend of
// the floor, alternating so that both see the same machine.
bool timeBoth(qv::ui::Scene& scene, Floor& floor, int count, std::vector<double>& compose,
              std::vector<double>* blend) {
    // The warm-up runs the floor even on the hidden pass, where blend is null.
    for (int i = 0; i < kWarmUp; ++i) {
        scene.compose();
        floor.once();
    }
    // The count is read after the warm-up, so only timed calls are checked. Each compose() must
    // yield exactly one composition: count 200 with 199 done is an error.
    const unsigned before = scene.compositions();
    for (int i = 0; i < count; ++i) {
        double t0 = nowMs();
        scene.compose();
        compose.push_back(nowMs() - t0);
        if (blend) {
            t0 = nowMs();
            if (!floor.once()) return false;
            blend->push_back(nowMs() - t0);
        }
    }
    const unsigned done = scene.compositions() - before;
    if (done != static_cast<unsigned>(count)) {
        std::printf("error: %u of %d compositions happened\n", done, count);
        return false;
    }
    return true;
}

void describeScene(const qv::ui::Scene& scene, const char* rootName) {
    const qv::ui::Surface& b = scene.backBuffer();
    std::printf("scene (%s root): back buffer %d x %d, %zu child(ren)\n", rootName, b.width(),
                b.height(), scene.children().size());
}

// Times `count` compositions with the host shown and hidden against as many
// AlphaBlends, prints the figures, then takes the scene down.
bool measure(qv::ui::Scene& scene, HWND host, qv::ui::Element& child, Floor& floor, int count,
             std::vector<double>& blendMs, const char* rootName) {
    // Only the shown pass appends to blendMs, and the hidden pass is compared with those blends.
    // The window is hidden and given 100 ms of message handling before the hidden pass. The median
    // ratio is held to a budget of 2.0; the mean and hidden ratios are printed without a budget.
    std::vector<double> shown, hidden;
    if (!timeBoth(scene, floor, count, shown, &blendMs)) return false;
    ShowWindow(host, SW_HIDE);
    pump(100);
    if (!timeBoth(scene, floor, count, hidden, nullptr)) return false;
    const Stats ab = stats(blendMs), s = stats(shown), h = stats(hidden);
    const std::string root(rootName);
    printStats("alphablend 502x611 (per-pixel + const 200)", ab);
    printStats(("composition, " + root + " root, window shown").c_str(), s);
    printStats(("composition, " + root + " root, window hidden").c_str(), h);
    printRatio(("ratio composition/alphablend (" + root + ", median)").c_str(),
               s.median / ab.median, 2.0);
    std::printf("%-44s %.2f\n", ("ratio composition/alphablend (" + root + ", mean)").c_str(),
                s.mean / ab.mean);
    std::printf("%-44s %.2f\n", ("ratio buffer-only/alphablend (" + root + ", median)").c_str(),
                h.median / ab.median);
    // The child is a local of the caller, so it is taken out of the scene here, before that frame
    // ends.
    scene.remove(&child);
    DestroyWindow(host);
    return true;
}

// The plain root over a borderless host whose client area is 502 x 611.
bool benchPlain(Floor& floor, int count, std::vector<double>& blendMs) {
    // The 300 ms pump lets the messages queued by attaching and showing be handled before the back
    // buffer's size is checked against the popup's 502 x 611 client area.
    HWND host = makeHost(WS_POPUP, "compose bench (plain)");
    if (!host) return false;
    qv::ui::Scene* scene = qv::ui::Scene::attach(host);
    if (!scene) return false;
    OpaqueChild child;
    child.setOpacity(kChildOpacity);
    scene->add(&child, kChildRect);
    ShowWindow(host, SW_SHOWNOACTIVATE);
    pump(300);
    describeScene(*scene, "plain");
    if (scene->backBuffer().width() != kW || scene->backBuffer().height() != kH) {
        std::printf("error: the back buffer is not %d x %d\n", kW, kH);
        return false;
    }

    const bool ok = measure(*scene, host, child, floor, count, blendMs, "plain");
    pump(50);
    return ok;
}

#if QV_BENCH_SKIN
// ok is only ever cleared, so one flag collects the failures of several reads. A file that cannot
// be opened yields an empty string and a printed error.
std::string readFile(const std::string& path, bool& ok) {
    std::string out;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        std::printf("error: cannot read %s\n", path.c_str());
        ok = false;
        return out;
    }
    const DWORD size = GetFileSize(f, nullptr);
    out.resize(size);
    DWORD got = 0;
    if (!ReadFile(f, out.data(), size, &got, nullptr) || got != size) ok = false;
    CloseHandle(f);
    return out;
}

// Adds a backslash to a given folder that lacks a trailing separator; an empty argument stays
// empty. Without an argument, the path goes from the program's folder. If the path has no
// separator, find_last_of gives npos, npos + 1 is 0, the whole name is erased, and the result is
// "..\..\assets\".
std::string assetsFolder(const char* given) {
    if (given) {
        std::string s = given;
        if (!s.empty() && s.back() != '\\' && s.back() != '/') s += '\\';
        return s;
    }
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string s = exe;
    s.erase(s.find_last_of("\\/") + 1);
    return s + "..\\..\\assets\\";
}

// The skin unit's property data exactly as the program stores it.
bool skinData(const std::string& folder, std::vector<uint8_t>& data) {
    // All nine files (icon, background, logo, and two caption buttons in three states) are read
    // before ok is checked, so every missing file gets reported. Then the first WindowEx unit
    // found in any window supplies the data.
    bool ok = true;
    quelvar::MainWindowAssets a;
    a.icon = readFile(folder + "quelvar.ico", ok);
    a.background = readFile(folder + "background.jpg", ok);
    a.logo = readFile(folder + "logo.png", ok);
    const char* states[3] = {"normal", "hover", "pressed"};
    for (int i = 0; i < 3; ++i) {
        a.captionMinimise[i] = readFile(folder + "caption-min-" + states[i] + ".png", ok);
        a.captionClose[i] = readFile(folder + "caption-close-" + states[i] + ".png", ok);
    }
    if (!ok) return false;
    for (const qv::WindowDesc& w : quelvar::describeMainWindow(a, "bench.invalid"))
        for (const qv::UnitDesc& u : w.units)
            if (u.typeCode == qv::type::WindowEx) {
                data = u.properties;
                return true;
            }
    std::printf("error: the window description has no WindowEx unit\n");
    return false;
}

// The framework's notify routine, for the kit's units: nobody listens.
intptr_t noFramework(int, intptr_t, intptr_t) {
    return 0;
}

// A linear search over the kit's registered types; returns null when no type has that code.
qv::CreateUnitFn kitCreate(uint32_t typeCode) {
    for (size_t i = 0; i < qv::kQvUiComponent.typeCount; ++i)
        if (qv::kQvUiComponent.types[i].typeCode == typeCode)
            return qv::kQvUiComponent.types[i].create;
    return nullptr;
}

// The WindowEx skin as root, on a host with the program's window style.
bool benchSkin(Floor& floor, int count, const char* assetsArg) {
    // The skin is built from the same property data the program stores. The host has a caption, so
    // its client area is smaller than 502 x 611.
    const std::string folder = assetsFolder(assetsArg);
    std::vector<uint8_t> data;
    if (!skinData(folder, data)) return false;
    std::printf("skin: property data %zu bytes, pictures from %s\n", data.size(), folder.c_str());
    // The kit starts as the framework starts it, GDI+ with it.
    qv::kQvUiComponent.notify(qv::component_code::Start, reinterpret_cast<intptr_t>(&noFramework),
                              0);
    HWND host =
        makeHost(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, "compose bench (skin)");
    if (!host) return false;
    const qv::CreateUnitFn create = kitCreate(qv::type::WindowEx);
    if (!create) {
        std::printf("error: the kit has no create operation for WindowEx\n");
        return false;
    }
    qv::CreateParams p;
    p.data = data.data();
    p.size = static_cast<uint32_t>(data.size());
    p.parent = host;
    p.controlId = 100;
    p.left = 0;
    p.top = 0;
    p.width = 60;
    p.height = 60;
    // The program pays this once while it starts: the picture decoders' first use
    // included.
    const double c0 = nowMs();
    qv::UnitObject* skin = create(p);
    const double createMs = nowMs() - c0;
    // Fails if either the unit or a scene on the host is missing after create.
    qv::ui::Scene* scene = qv::ui::Scene::of(host);
    if (!skin || !scene) {
        std::printf("error: the skin was not made (unit %p, scene %p)\n", static_cast<void*>(skin),
                    static_cast<void*>(scene));
        return false;
    }
    std::printf("skin: the kit's create operation took %.1f ms (once, at start-up)\n", createMs);
    OpaqueChild child;
    child.setOpacity(kChildOpacity);
    scene->add(&child, kChildRect);
    // The host is told the units exist before it is shown, and is given a longer 500 ms pump than
    // the plain root.
    SendMessageA(host, qv::msg::UnitsCreated, 0, 0);
    ShowWindow(host, SW_SHOWNOACTIVATE);
    pump(500);
    describeScene(*scene, "WindowEx skin");
    RECT clip = {};
    if (scene->root()->contentClip(clip))
        std::printf("skin: content clip (%ld, %ld)-(%ld, %ld)\n", clip.left, clip.top, clip.right,
                    clip.bottom);

    // A fresh vector, so the skin's ratios use only blends timed in this run.
    std::vector<double> blendMs;
    const bool ok = measure(*scene, host, child, floor, count, blendMs, "skin");
    pump(50);
    return ok;
}
#endif

} // namespace

int main(int argc, char** argv) {
    // Unbuffered output shows each line at once, even if a later step hangs. The count defaults to
    // 200. A non-number or negative argument gives 1, since atoi returns 0 and max raises it.
    // g_tickMs must be set before any nowMs; for example, a frequency of 10,000,000 gives 0.0001
    // ms per tick.
    setvbuf(stdout, nullptr, _IONBF, 0);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    g_tickMs = 1000.0 / static_cast<double>(f.QuadPart);
    std::printf("compose_bench: %d x %d, %d timed operations each (after %d warm-up), "
                "%zu-bit build\n",
                kW, kH, count, kWarmUp, sizeof(void*) * 8);

    Floor floor;
    if (!floor.init()) {
        std::printf("error: no AlphaBlend in msimg32.dll, or no DIB sections\n");
        return 1;
    }
    std::vector<double> blendMs;
    if (!benchPlain(floor, count, blendMs)) return 1;
#if QV_BENCH_SKIN
    if (!benchSkin(floor, count, argc > 2 ? argv[2] : nullptr)) return 1;
#else
    std::printf("skin: the kit has no WindowEx skin yet; measured the plain root only\n");
#endif
    return 0;
}

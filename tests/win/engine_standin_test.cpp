// The stand-in engine library wke.dll, loaded as the web view loads it: by
// name, with every function looked up with GetProcAddress and called with the
// C calling convention.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine-standin/standin_log.h"
#include "engine-standin/standin_page.h"
#include "runtime/win/program_folder.h"

namespace {

// The engine's functions as the view declares them.
using VoidFn = void(__cdecl*)();
using CreateFn = void*(__cdecl*)();
using ViewFn = void(__cdecl*)(void*);
using ExecFn = void*(__cdecl*)(void*);
using SetFlagFn = void(__cdecl*)(void*, bool);
using SetFloatFn = void(__cdecl*)(void*, float);
using SetHandlerFn = void(__cdecl*)(void*, const void*);
using LoadWideFn = void(__cdecl*)(void*, const wchar_t*);
using LoadHtmlFn = void(__cdecl*)(void*, const char*);
using ResizeFn = void(__cdecl*)(void*, int, int);
using IsDirtyFn = bool(__cdecl*)(void*);
using PaintFn = void(__cdecl*)(void*, void*, int);
using MouseFn = bool(__cdecl*)(void*, unsigned, int, int, unsigned);
using WheelFn = bool(__cdecl*)(void*, int, int, int, unsigned);
using KeyFn = bool(__cdecl*)(void*, unsigned, unsigned, bool);

const char* const kExports[] = {
    "wkeInit",
    "wkeShutdown",
    "wkeCreateWebView",
    "wkeDestroyWebView",
    "wkeGlobalExec",
    "wkeSetTransparent",
    "wkeSetCookieEnabled",
    "wkeSetMediaVolume",
    "wkeSetZoomFactor",
    "wkeSetClientHandler",
    "wkeLoadURLW",
    "wkeLoadFileW",
    "wkeLoadHTML",
    "wkeResize",
    "wkeIsDirty",
    "wkePaint",
    "wkeMouseEvent",
    "wkeMouseWheel",
    "wkeKeyDown",
    "wkeKeyUp",
    "wkeKeyPress",
    "wkeFocus",
    "wkeUnfocus",
};

// Returns null when the library does not export the name, so callers must check before calling.
// The cast goes through void* because GetProcAddress yields a FARPROC, and this way one template
// can turn it into any of the signatures above.
template <class F> F Lookup(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// One typed pointer per export, in the view's own declarations. The constructor fills all of them
// from the one module. Any export the library lacks is left null. EngineStandin::SetUp only checks
// that the module loaded, not that each pointer is set.
struct Engine {
    HMODULE module = nullptr;
    VoidFn init, shutdown;
    CreateFn create;
    ViewFn destroy, focus, unfocus;
    ExecFn globalExec;
    SetFlagFn setTransparent, setCookieEnabled;
    SetFloatFn setMediaVolume, setZoomFactor;
    SetHandlerFn setClientHandler;
    LoadWideFn loadURL, loadFile;
    LoadHtmlFn loadHTML;
    ResizeFn resize;
    IsDirtyFn isDirty;
    PaintFn paint;
    MouseFn mouse;
    WheelFn wheel;
    KeyFn keyDown, keyUp, keyPress;

    explicit Engine(HMODULE m) : module(m) {
        init = Lookup<VoidFn>(m, "wkeInit");
        shutdown = Lookup<VoidFn>(m, "wkeShutdown");
        create = Lookup<CreateFn>(m, "wkeCreateWebView");
        destroy = Lookup<ViewFn>(m, "wkeDestroyWebView");
        focus = Lookup<ViewFn>(m, "wkeFocus");
        unfocus = Lookup<ViewFn>(m, "wkeUnfocus");
        globalExec = Lookup<ExecFn>(m, "wkeGlobalExec");
        setTransparent = Lookup<SetFlagFn>(m, "wkeSetTransparent");
        setCookieEnabled = Lookup<SetFlagFn>(m, "wkeSetCookieEnabled");
        setMediaVolume = Lookup<SetFloatFn>(m, "wkeSetMediaVolume");
        setZoomFactor = Lookup<SetFloatFn>(m, "wkeSetZoomFactor");
        setClientHandler = Lookup<SetHandlerFn>(m, "wkeSetClientHandler");
        loadURL = Lookup<LoadWideFn>(m, "wkeLoadURLW");
        loadFile = Lookup<LoadWideFn>(m, "wkeLoadFileW");
        loadHTML = Lookup<LoadHtmlFn>(m, "wkeLoadHTML");
        resize = Lookup<ResizeFn>(m, "wkeResize");
        isDirty = Lookup<IsDirtyFn>(m, "wkeIsDirty");
        paint = Lookup<PaintFn>(m, "wkePaint");
        mouse = Lookup<MouseFn>(m, "wkeMouseEvent");
        wheel = Lookup<WheelFn>(m, "wkeMouseWheel");
        keyDown = Lookup<KeyFn>(m, "wkeKeyDown");
        keyUp = Lookup<KeyFn>(m, "wkeKeyUp");
        keyPress = Lookup<KeyFn>(m, "wkeKeyPress");
    }
};

// The stand-in beside this program, loaded once and kept, like the view does.
Engine& Wke() {
    // Loaded on the first call and never freed, so every test in the process shares this module
    // and its state. That includes the view numbering, which is why tests read view numbers from
    // the log instead of assuming them.
    static Engine engine(LoadLibraryA((qv::programFolder() + "\\wke.dll").c_str()));
    return engine;
}

// Points the engine's call log at a fresh temporary file while it lives.
class ScopedLog {
  public:
    // The path joins the temp folder, the process id and a per-process counter, so two logs in one
    // run, or two test processes, never share a file. Any leftover file is deleted first. The
    // variable has to be set before the calls meant to be logged, which is why the first test
    // makes its log before e.init().
    ScopedLog() {
        static int counter = 0;
        char folder[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, folder);
        path_ = std::string(folder) + "qv_wke_standin_" + std::to_string(GetCurrentProcessId()) +
                "_" + std::to_string(++counter) + ".log";
        DeleteFileA(path_.c_str());
        SetEnvironmentVariableA(wke_standin::kLogVariable, path_.c_str());
    }
    // Passing nullptr removes the variable, so calls from later tests without a log go unrecorded.
    // Only then is the file deleted.
    ~ScopedLog() {
        SetEnvironmentVariableA(wke_standin::kLogVariable, nullptr);
        DeleteFileA(path_.c_str());
    }
    // Reads the whole file in binary and splits it on '\n'. A missing file yields no lines. A
    // final line without a newline is dropped and flagged. For example, "a\nb\n" gives {"a","b"}
    // and ends with start equal to the size, 4.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        FILE* f = std::fopen(path_.c_str(), "rb");
        if (!f) return lines;
        std::string all;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            all.append(buf, n);
        std::fclose(f);
        size_t start = 0;
        for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(all.substr(start, end - start));
        EXPECT_EQ(start, all.size()) << "the last line ends with a newline";
        return lines;
    }

  private:
    std::string path_;
};

// A client-handler table and what its entries heard.
struct Heard {
    // Which callback added the record, so ordering tests can tell the URL callback from the title
    // callback.
    int entry; // 1 title, 2 URL
    const void* table;
    std::wstring text;
};
// The callbacks are plain C functions with no context argument, so they record into this global.
// Each test that reads it clears it first.
std::vector<Heard> g_heard;
// The text argument is read as a wide C string and copied into the record at once, so the record
// does not depend on the pointer after the call.
void __cdecl OnTitle(const void* table, const void* title) {
    g_heard.push_back({1, table, static_cast<const wchar_t*>(title)});
}
void __cdecl OnUrl(const void* table, const void* url) {
    g_heard.push_back({2, table, static_cast<const wchar_t*>(url)});
}
// The library is handed this struct's address. The field order is the order the entries are looked
// up in, and the library passes the same address back as each callback's first argument.
struct HandlerTable {
    void(__cdecl* onTitleChanged)(const void*, const void*);
    void(__cdecl* onURLChanged)(const void*, const void*);
};

// Pulls N out of a "wkeCreateWebView -> N" line. If the line does not match, it fails the test
// without stopping it and returns 0.
int ViewNumber(const std::string& createLine) {
    int n = 0;
    EXPECT_EQ(std::sscanf(createLine.c_str(), "wkeCreateWebView -> %d", &n), 1) << createLine;
    return n;
}

class EngineStandin : public ::testing::Test {
  protected:
    // Wke() has already run when e was initialised, so this only reports a failed load. It stops
    // each test before it calls through pointers from a missing module.
    void SetUp() override { ASSERT_NE(Wke().module, nullptr) << "wke.dll beside win_tests.exe"; }
    Engine& e = Wke();
};

// Makes one call per export in a fixed order and compares the log word for word. The expected
// lines show the log formats. Flags are written as 0 or 1. Floats use their shortest form, so 10
// and 0.9. Mouse messages are in hex, keys in decimal. wkeLoadHTML logs only the text length, 9
// for "<p>hi</p>", and wkePaint logs only the view.
TEST_F(EngineStandin, LogsEveryCallWithItsArguments) {
    ScopedLog log;
    HandlerTable quiet = {nullptr, nullptr};
    // Sized to match the resize below, because a pitch of 0 makes paint write width times height
    // pixels back to back.
    std::vector<uint32_t> pixels(504 * 627);

    e.init();
    void* view = e.create();
    ASSERT_NE(view, nullptr);
    e.globalExec(view);
    e.setTransparent(view, true);
    e.setCookieEnabled(view, true);
    e.setMediaVolume(view, 100 / 10.0f);
    e.setZoomFactor(view, 9 / 10.0f);
    e.resize(view, 504, 627);
    e.setClientHandler(view, &quiet);
    e.loadURL(view, L"http://www.quelvar.test/mima/");
    EXPECT_TRUE(e.isDirty(view));
    e.paint(view, pixels.data(), 0);
    EXPECT_FALSE(e.isDirty(view)); // a clean answer is not logged
    e.mouse(view, 0x201, 102, 109, 1);
    e.mouse(view, 0x200, -30, -2, 9);
    e.wheel(view, 5, 6, -120, 8);
    e.keyDown(view, 0x41, 4, false);
    e.keyUp(view, 0x41, 0, false);
    e.keyPress(view, 0x4E2D, 0x4000 | 0x100, false);
    e.focus(view);
    e.unfocus(view);
    e.loadHTML(view, "<p>hi</p>");
    e.loadFile(view, L"C:\\pages\\index.html");
    // A non-ASCII character and a newline. The expected line shows wide text logged as UTF-8, with
    // the newline written as '?' so that one call stays on one log line.
    e.loadURL(view, L"http://x.test/\u4E2D?a=1\nb");
    void* second = e.create();
    e.destroy(second);
    e.destroy(view);
    e.shutdown();

    std::vector<std::string> lines = log.Lines();
    ASSERT_GE(lines.size(), 2u);
    // lines[1] is the first create. Taking n from it keeps the expectations independent of views
    // made earlier in the process.
    const int n = ViewNumber(lines[1]);
    EXPECT_GE(n, 1);
    const std::string v = std::to_string(n), w = std::to_string(n + 1);
    const std::vector<std::string> expected = {
        "wkeInit",
        "wkeCreateWebView -> " + v,
        "wkeGlobalExec " + v,
        "wkeSetTransparent " + v + " 1",
        "wkeSetCookieEnabled " + v + " 1",
        "wkeSetMediaVolume " + v + " 10",
        "wkeSetZoomFactor " + v + " 0.9",
        "wkeResize " + v + " 504 627",
        "wkeSetClientHandler " + v,
        "wkeLoadURLW " + v + " http://www.quelvar.test/mima/",
        "wkeIsDirty " + v + " -> 1",
        "wkePaint " + v,
        "wkeMouseEvent " + v + " 0x201 102 109 1",
        "wkeMouseEvent " + v + " 0x200 -30 -2 9",
        "wkeMouseWheel " + v + " 5 6 -120 8",
        "wkeKeyDown " + v + " 65 4 0",
        "wkeKeyUp " + v + " 65 0 0",
        "wkeKeyPress " + v + " 20013 16640 0",
        "wkeFocus " + v,
        "wkeUnfocus " + v,
        "wkeLoadHTML " + v + " 9",
        "wkeLoadFileW " + v + " C:\\pages\\index.html",
        "wkeLoadURLW " + v + " http://x.test/\xE4\xB8\xAD?a=1?b",
        "wkeCreateWebView -> " + w, // the lowest number no live view holds
        "wkeDestroyWebView " + w,
        "wkeDestroyWebView " + v,
        "wkeShutdown",
    };
    EXPECT_EQ(lines, expected);
}

// After each action the view must report dirty, and asking must not change that. A paint into
// nullptr leaves it dirty, and only a paint into real pixels cleans it.
TEST_F(EngineStandin, DirtyAfterLoadResizeAndInputCleanAfterPaint) {
    void* view = e.create();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(e.isDirty(view)) << "a new view has nothing to paint";
    // Resize is the first case, so every later paint has this 64 by 48 size to fill, and the
    // buffer matches it.
    std::vector<uint32_t> pixels(64 * 48);

    const struct {
        const char* name;
        std::function<void()> act;
    } makesDirty[] = {
        {"resize", [&] { e.resize(view, 64, 48); }},
        {"load URL", [&] { e.loadURL(view, L"http://a.test/"); }},
        {"load file", [&] { e.loadFile(view, L"C:\\a.html"); }},
        {"load HTML", [&] { e.loadHTML(view, ""); }},
        {"mouse", [&] { e.mouse(view, 0x200, 3, 4, 0); }},
        {"wheel", [&] { e.wheel(view, 3, 4, 120, 0); }},
        {"key down", [&] { e.keyDown(view, 0x20, 0, false); }},
        {"key up", [&] { e.keyUp(view, 0x20, 0, false); }},
        {"character", [&] { e.keyPress(view, 'a', 0, false); }},
        {"focus", [&] { e.focus(view); }},
        {"unfocus", [&] { e.unfocus(view); }},
    };
    for (const auto& c : makesDirty) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_TRUE(e.isDirty(view));
        EXPECT_TRUE(e.isDirty(view)) << "asking does not clean";
        e.paint(view, nullptr, 0);
        EXPECT_TRUE(e.isDirty(view)) << "nothing painted, still dirty";
        e.paint(view, pixels.data(), 0);
        EXPECT_FALSE(e.isDirty(view));
    }
    e.destroy(view);
}

// Each size is painted twice: once with pitch 0, rows packed, and once with a stride three pixels
// wider. Both copies must agree pixel for pixel, and the padding must stay untouched. For 40 by 30
// the pitch is 43 pixels, passed as 172 bytes.
TEST_F(EngineStandin, PaintsAnOpaqueDeterministicPage) {
    using wke_standin::InLabelBox;
    using wke_standin::PagePixel;
    void* view = e.create();
    ASSERT_NE(view, nullptr);
    e.loadURL(view, L"http://www.quelvar.test/mima/");

    const struct { int w, h; } sizes[] = {{504, 627}, {40, 30}, {3, 2}, {1, 1}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        e.resize(view, s.w, s.h);
        const size_t pitch = static_cast<size_t>(s.w) + 3; // in pixels, for the second paint
        // The two buffers start with different fills, so any pixel a paint skipped would differ
        // between them or fail the opacity check.
        std::vector<uint32_t> first(static_cast<size_t>(s.w) * s.h, 0x12345678u);
        std::vector<uint32_t> second(pitch * s.h, 0xABABABABu);
        e.paint(view, first.data(), 0);
        e.paint(view, second.data(), static_cast<int>(pitch * 4));

        int textPixels = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const uint32_t p = first[static_cast<size_t>(y) * s.w + x];
                ASSERT_EQ(p >> 24, 0xFFu) << "opaque at " << x << "," << y;
                ASSERT_EQ(second[static_cast<size_t>(y) * pitch + x], p) << x << "," << y;
                // Inside the label box the written address may change pixels, so those are only
                // counted. Everywhere else the page must equal PagePixel exactly.
                if (InLabelBox(x, y, s.w, s.h))
                    textPixels += p != PagePixel(x, y, s.w, s.h);
                else
                    ASSERT_EQ(p, PagePixel(x, y, s.w, s.h)) << x << "," << y;
            }
        for (int y = 0; y < s.h; ++y)
            for (size_t x = s.w; x < pitch; ++x)
                ASSERT_EQ(second[y * pitch + x], 0xABABABABu) << "the row's padding is untouched";
        // The fixed anchor colours apply only at 504 by 627. At the smaller sizes only the
        // PagePixel agreement above is checked.
        if (s.w == 504) {
            EXPECT_GT(textPixels, 0) << "the address is written in the label box";
            const struct {
                int x, y;
                uint32_t pixel;
            } anchors[] = {
                {0, 0, 0xFF283040},    {503, 626, 0xFF283040}, {503, 300, 0xFF283040},
                {250, 20, 0xFFF0F4E8}, {500, 71, 0xFFF0F4E8},  {56, 72, 0xFFD040A0},
                {72, 72, 0xFFF0F4E8},  {88, 72, 0xFF20A0A0},   {104, 72, 0xFFF0F4E8},
                {120, 72, 0xFFD040A0}, {96, 200, 0xFF20A0A0},  {5, 39, 0xFFF0F4E8},
            };
            for (const auto& a : anchors)
                EXPECT_EQ(first[static_cast<size_t>(a.y) * s.w + a.x], a.pixel)
                    << a.x << "," << a.y;
        }
    }

    // With no usable size nothing is written.
    const int badSizes[][2] = {{0, 10}, {10, 0}, {-5, 10}, {100000, 2}};
    // Zero, negative and oversized sizes all count as unusable. Paint must leave the 16-pixel
    // buffer exactly as it was, even though these sizes would not fit in it.
    for (const auto& b : badSizes) {
        std::vector<uint32_t> buffer(16, 0x5A5A5A5Au);
        e.resize(view, b[0], b[1]);
        e.paint(view, buffer.data(), 0);
        EXPECT_EQ(buffer, std::vector<uint32_t>(16, 0x5A5A5A5Au)) << b[0] << "x" << b[1];
    }
    e.destroy(view);
}

// Each kind of load calls the URL entry first, then the title entry, and both get the table's own
// address. The title is kTitlePrefix plus the URL or file path. A loadHTML load reports kHtmlUrl
// and a title built from kHtmlLabel.
TEST_F(EngineStandin, ClientHandlerHearsTheUrlThenTheTitleAfterEachLoad) {
    const std::wstring prefix = wke_standin::kTitlePrefix;
    const std::wstring site = L"http://www.quelvar.test/mima/";
    const std::wstring file = L"C:\\pages\\index.html";
    HandlerTable table = {OnTitle, OnUrl};
    void* view = e.create();
    ASSERT_NE(view, nullptr);
    e.setClientHandler(view, &table);

    const struct {
        const char* name;
        std::function<void()> load;
        std::wstring url, title;
    } loads[] = {
        {"URL", [&] { e.loadURL(view, site.c_str()); }, site, prefix + site},
        {"file", [&] { e.loadFile(view, file.c_str()); }, file, prefix + file},
        {"HTML", [&] { e.loadHTML(view, "\0\0"); }, wke_standin::kHtmlUrl,
         prefix + wke_standin::kHtmlLabel},
    };
    for (const auto& l : loads) {
        SCOPED_TRACE(l.name);
        g_heard.clear();
        l.load();
        ASSERT_EQ(g_heard.size(), 2u);
        EXPECT_EQ(g_heard[0].entry, 2);
        EXPECT_EQ(g_heard[0].table, &table);
        EXPECT_EQ(g_heard[0].text, l.url);
        EXPECT_EQ(g_heard[1].entry, 1);
        EXPECT_EQ(g_heard[1].table, &table);
        EXPECT_EQ(g_heard[1].text, l.title);
    }

    // Without a table, or without a page to load, nobody is called.
    g_heard.clear();
    // Null page arguments must call nothing. After the handler is set to nullptr, even a valid
    // load must call nothing.
    e.loadURL(view, nullptr);
    e.loadHTML(view, nullptr);
    e.setClientHandler(view, nullptr);
    e.loadURL(view, site.c_str());
    EXPECT_TRUE(g_heard.empty());
    e.destroy(view);
}

// Null and the address of an int are both rejected as views. Every call returns false or null,
// paints nothing and calls no handler, yet each call is still logged with view 0. loadFile with a
// null path logs "(null)".
TEST_F(EngineStandin, NullAndUnknownViewsAreHarmless) {
    ScopedLog log;
    int notAView = 0;
    std::vector<uint32_t> pixels(16, 0x5A5A5A5Au);
    HandlerTable table = {OnTitle, OnUrl};
    g_heard.clear();
    for (void* bad : {static_cast<void*>(nullptr), static_cast<void*>(&notAView)}) {
        e.destroy(bad);
        EXPECT_EQ(e.globalExec(bad), nullptr);
        e.setTransparent(bad, false);
        e.setCookieEnabled(bad, false);
        e.setMediaVolume(bad, 0.5f);
        e.setZoomFactor(bad, 1.25f);
        e.setClientHandler(bad, &table);
        e.loadURL(bad, L"http://a.test/");
        e.loadFile(bad, nullptr);
        e.loadHTML(bad, "x");
        e.resize(bad, 2, 2);
        EXPECT_FALSE(e.isDirty(bad));
        e.paint(bad, pixels.data(), 0);
        EXPECT_FALSE(e.mouse(bad, 0x202, 1, 2, 0));
        EXPECT_FALSE(e.wheel(bad, 1, 2, 120, 0));
        EXPECT_FALSE(e.keyDown(bad, 13, 0, true));
        EXPECT_FALSE(e.keyUp(bad, 13, 0, false));
        EXPECT_FALSE(e.keyPress(bad, 13, 0, false));
        e.focus(bad);
        e.unfocus(bad);
    }
    EXPECT_TRUE(g_heard.empty());
    EXPECT_EQ(pixels, std::vector<uint32_t>(16, 0x5A5A5A5Au));

    const std::vector<std::string> once = {
        "wkeDestroyWebView 0",
        "wkeGlobalExec 0",
        "wkeSetTransparent 0 0",
        "wkeSetCookieEnabled 0 0",
        "wkeSetMediaVolume 0 0.5",
        "wkeSetZoomFactor 0 1.25",
        "wkeSetClientHandler 0",
        "wkeLoadURLW 0 http://a.test/",
        "wkeLoadFileW 0 (null)",
        "wkeLoadHTML 0 1",
        "wkeResize 0 2 2",
        "wkePaint 0",
        "wkeMouseEvent 0 0x202 1 2 0",
        "wkeMouseWheel 0 1 2 120 0",
        "wkeKeyDown 0 13 0 1",
        "wkeKeyUp 0 13 0 0",
        "wkeKeyPress 0 13 0 0",
        "wkeFocus 0",
        "wkeUnfocus 0",
    };
    // The loop runs once for each bad pointer, so the log holds the same sequence twice.
    std::vector<std::string> expected = once;
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(log.Lines(), expected);
}

// The variant lives in a subfolder, so LoadLibraryA maps it as a separate module rather than
// returning the shared handle. It must export every name in kExports except wkeKeyPress.
TEST_F(EngineStandin, VariantWithoutKeyPressExportsEverythingElse) {
    HMODULE lacking = LoadLibraryA(
        (qv::programFolder() + "\\" + wke_standin::kNoKeyPressFolder + "\\wke.dll").c_str());
    ASSERT_NE(lacking, nullptr);
    ASSERT_NE(lacking, e.module) << "a library of its own";
    for (const char* name : kExports) {
        SCOPED_TRACE(name);
        EXPECT_NE(GetProcAddress(e.module, name), nullptr);
        EXPECT_EQ(GetProcAddress(lacking, name) == nullptr, std::string(name) == "wkeKeyPress");
    }
    // Only this test uses the variant, so it is freed here, while the shared module from Wke()
    // stays loaded.
    FreeLibrary(lacking);
}

} // namespace

/*
 * Binds the wke engine's exported C functions by name when they are first used and wraps each one
 * in a typed call. Each wrapper keeps a function-local Entry that caches the address. While
 * binding fails, the wrapper does nothing or returns null or false, and it tries again on the next
 * call. A failure to bind reports through fail(), which shows a single error box and ends the
 * process. The message box and process exit are function pointers in seams, so they can be
 * replaced.
 */
#include "uikit/win/wke_engine.h"

#include <string>
#include <type_traits>

#include "runtime/win/program_folder.h"
#include "uikit/win/engine_call.h"
#include "uikit/win/qv_ui.h"
#include "uikit/win/wke_seams.h"

namespace qv::wke {

namespace seams {
// loadLibraryNamed() shows this text when the library neither loads nor exists as a file beside
// the program.
const char kMissingLibraryText[] =
    "浏览框EX组件需要wke.dll支持方可使用(文件在 砚池码目录\\lib\\qv_ui\\wke.dll) "
    "请将wke.dll 放入到源码或程序根目录";
const char kMissingLibraryCaption[] = "告警:";
} // namespace seams

namespace {

constexpr char kLibrary[] = "wke.dll";

// Only loadLibrary() sets this; after a failed load it stays null, so the next loadLibrary() tries
// again.
HMODULE g_library = nullptr;
// Set once the "DLL ERROR" box has been shown. The box's own message loop
// keeps the window's timers and input running, and each of them may call the
// missing function again: one box is enough, the program is ending.
bool g_failed = false;

void fail(const std::string& text) {
    if (g_failed) return;
    g_failed = true;
    seams::messageBox(nullptr, text.c_str(), "DLL ERROR", MB_ICONERROR);
    seams::endProcess(static_cast<UINT>(-1));
}

// One engine function: its C signature, its exported name and, once bound,
// its address. A failed binding is tried again on the next call.
template <class Sig> struct Entry;
template <class Ret, class... Args> struct Entry<Ret(Args...)> {
    using Fn = Ret(__cdecl*)(Args...);
    const char* name;
    Fn fn = nullptr;
    // A null address is not cached as a result, so each call retries bindFunction until it
    // succeeds.
    Fn get() {
        if (!fn)
            fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(seams::bindFunction(kLibrary, name)));
        return fn;
    }
};

// Calls a function taking the view first; the view handle 0 reaches no engine call.
template <class... Args>
void onView(Entry<void(View, Args...)>& e, View view, std::type_identity_t<Args>... args) {
    // The view is checked before get(), so a null view never triggers binding or its failure box.
    if (!view) return;
    if (auto f = e.get()) detail::callEngine(f, view, args...);
}

} // namespace

namespace seams {

// A captureless lambda converts to a plain function pointer, which lets the box be replaced
// without changing its callers.
int (*messageBox)(HWND, const char*, const char*, UINT) = [](HWND owner, const char* text,
                                                             const char* caption, UINT type) {
    return MessageBoxA(owner, text, caption, type);
};

void (*endProcess)(UINT) = [](UINT code) {
    // Nothing the program shows may outlive it (the tray icon).
    ui::endComponents();
    ExitProcess(code);
};

// Clears the flag so the next binding failure shows its box and calls endProcess again.
void forgetFailure() {
    g_failed = false;
}

HMODULE loadLibraryNamed(const char* name) {
    // The plain name goes through the normal DLL search order; the program-folder path is checked
    // only to decide whether to warn.
    if (HMODULE m = LoadLibraryA(name)) return m;
    const std::string beside = programFolder() + "\\" + name;
    const DWORD attributes = GetFileAttributesA(beside.c_str());
    // A file that exists but fails to load gets no box here; the first bound call then fails in
    // bindFunction and reports it.
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return nullptr; // there but not loadable: the first call will say so
    seams::messageBox(nullptr, kMissingLibraryText, kMissingLibraryCaption, MB_OK);
    return nullptr;
}

FARPROC bindFunction(const char* library, const char* function) {
    // An already loaded module is used as is; LoadLibraryA is the fallback and adds a reference
    // that is never released.
    HMODULE m = GetModuleHandleA(library);
    if (!m) m = LoadLibraryA(library);
    if (!m) {
        fail(std::string("同目录下无法找到DLL文件:\"") + library + "\".请与作者联系.");
        return nullptr;
    }
    FARPROC p = GetProcAddress(m, function);
    // A missing export goes through fail(), and the null is returned so the Entry tries again
    // later.
    if (!p) fail(std::string("无法定位DLL文件:\"") + library + "\"当中的\"" + function + "\"函数.");
    return p;
}

} // namespace seams

void loadLibrary() {
    if (!g_library) g_library = seams::loadLibraryNamed(kLibrary);
}

void init() {
    static Entry<void()> e{"wkeInit"};
    if (auto f = e.get()) detail::callEngine(f);
}
void shutdown() {
    static Entry<void()> e{"wkeShutdown"};
    if (auto f = e.get()) detail::callEngine(f);
}
View createWebView() {
    static Entry<View()> e{"wkeCreateWebView"};
    auto f = e.get();
    // Returns a null view while wkeCreateWebView cannot be bound, and every view wrapper ignores a
    // null view.
    return f ? detail::callEngine(f) : nullptr;
}
void destroyWebView(View view) {
    static Entry<void(View)> e{"wkeDestroyWebView"};
    onView(e, view);
}
void globalExec(View view) {
    static Entry<void*(View)> e{"wkeGlobalExec"};
    // This export returns void*, which onView's void-returning form does not accept, so the null
    // check is repeated here and the result is discarded.
    if (!view) return;
    if (auto f = e.get()) detail::callEngine(f, view);
}
void setTransparent(View view, bool transparent) {
    static Entry<void(View, int)> e{"wkeSetTransparent"};
    onView(e, view, transparent ? 1 : 0);
}
void setCookieEnabled(View view, bool enabled) {
    static Entry<void(View, int)> e{"wkeSetCookieEnabled"};
    onView(e, view, enabled ? 1 : 0);
}
void setMediaVolume(View view, float volume) {
    static Entry<void(View, float)> e{"wkeSetMediaVolume"};
    onView(e, view, volume);
}
void setZoomFactor(View view, float factor) {
    static Entry<void(View, float)> e{"wkeSetZoomFactor"};
    onView(e, view, factor);
}
void setClientHandler(View view, const ClientHandler* table) {
    static Entry<void(View, const ClientHandler*)> e{"wkeSetClientHandler"};
    onView(e, view, table);
}
void loadURLW(View view, const wchar_t* url) {
    static Entry<void(View, const wchar_t*)> e{"wkeLoadURLW"};
    onView(e, view, url);
}
void loadFileW(View view, const wchar_t* path) {
    static Entry<void(View, const wchar_t*)> e{"wkeLoadFileW"};
    onView(e, view, path);
}
void loadHTML(View view, const char* html) {
    static Entry<void(View, const char*)> e{"wkeLoadHTML"};
    onView(e, view, html);
}
void resize(View view, int width, int height) {
    static Entry<void(View, int, int)> e{"wkeResize"};
    onView(e, view, width, height);
}
bool isDirty(View view) {
    // The engine answers a C bool: only the low byte counts.
    static Entry<unsigned(View)> e{"wkeIsDirty"};
    if (!view) return false;
    auto f = e.get();
    // Example: a return of 0x100 counts as false and 0x01 as true, since the upper bytes may hold
    // leftover register contents.
    return f && (detail::callEngine(f, view) & 0xFF) != 0;
}
void paint(View view, void* bits, int pitch) {
    static Entry<void(View, void*, int)> e{"wkePaint"};
    onView(e, view, bits, pitch);
}
void mouseEvent(View view, unsigned message, int x, int y, unsigned flags) {
    static Entry<void(View, unsigned, int, int, unsigned)> e{"wkeMouseEvent"};
    onView(e, view, message, x, y, flags);
}
void mouseWheel(View view, int x, int y, int delta, unsigned flags) {
    static Entry<void(View, int, int, int, unsigned)> e{"wkeMouseWheel"};
    onView(e, view, x, y, delta, flags);
}
void keyDown(View view, unsigned virtualKey, unsigned flags, bool systemKey) {
    static Entry<void(View, unsigned, unsigned, int)> e{"wkeKeyDown"};
    onView(e, view, virtualKey, flags, systemKey ? 1 : 0);
}
void keyUp(View view, unsigned virtualKey, unsigned flags, bool systemKey) {
    static Entry<void(View, unsigned, unsigned, int)> e{"wkeKeyUp"};
    onView(e, view, virtualKey, flags, systemKey ? 1 : 0);
}
void keyPress(View view, unsigned charCode, unsigned flags, bool systemKey) {
    static Entry<void(View, unsigned, unsigned, int)> e{"wkeKeyPress"};
    onView(e, view, charCode, flags, systemKey ? 1 : 0);
}
void focus(View view) {
    static Entry<void(View)> e{"wkeFocus"};
    onView(e, view);
}
void unfocus(View view) {
    static Entry<void(View)> e{"wkeUnfocus"};
    onView(e, view);
}

} // namespace qv::wke

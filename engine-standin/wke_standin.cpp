// Our stand-in for the web engine library wke.dll: the functions the web view
// calls, with the C calling convention, exported by plain name (wke.def). It
// keeps one page per view, paints a fixed page (standin_page.h) and logs every
// call with its arguments when QV_WKE_LOG names a file (README.md). It is a
// test double and a placeholder, not an engine: it fetches nothing.
//
// Views are handed out as pointers to our own records and checked against the
// list of live views on every call; a null or unknown handle does nothing and
// is logged as view 0.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "standin_log.h"
#include "standin_page.h"

namespace {

// A C bool argument: only its low byte counts, and any non-zero value is true.
using BoolArg = unsigned char;

// The client-handler table the view hands us: two C functions, title changed
// first, URL changed second, each called with the table and a string.
using HandlerEntry = void(__cdecl*)(const void* table, const void* text);
struct ClientHandlerTable {
    HandlerEntry onTitleChanged;
    HandlerEntry onURLChanged;
};

constexpr wchar_t kNoPageLabel[] = L"(no page)";
constexpr wchar_t kStandInLine[] = L"wke stand-in";
// Larger pages are refused: they could only come from a broken caller.
constexpr int kMaxSide = 16384;

struct View {
    int number = 0; // 1, 2, ...: the lowest number no live view holds
    bool dirty = false;
    int width = 0;
    int height = 0;
    std::wstring label = kNoPageLabel;
    const void* handlerTable = nullptr;
    int execState = 0; // what wkeGlobalExec points at

    // The rendered page, redrawn only when its size or label changes.
    HBITMAP canvas = nullptr;
    uint32_t* canvasBits = nullptr;
    int canvasWidth = 0;
    int canvasHeight = 0;
    bool canvasCurrent = false;
};

SRWLOCK g_lock = SRWLOCK_INIT;
std::vector<View*> g_views; // slot i: the live view numbered i + 1, or null

class Lock {
  public:
    Lock() { AcquireSRWLockExclusive(&g_lock); }
    ~Lock() { ReleaseSRWLockExclusive(&g_lock); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
};

// The live view behind a handle, or null. Call with the lock held.
View* Find(const void* handle) {
    if (!handle) return nullptr;
    for (View* v : g_views)
        if (v == handle) return v;
    return nullptr;
}

// ---- the call log ------------------------------------------------------

// One log line: the function's name, then its arguments, each after one space.
class Line {
  public:
    explicit Line(const char* name) : text_(name) {}

    Line& Num(long long value) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " %lld", value);
        text_ += buf;
        return *this;
    }
    Line& Hex(unsigned value) {
        char buf[16];
        std::snprintf(buf, sizeof buf, " 0x%x", value);
        text_ += buf;
        return *this;
    }
    Line& Float(float value) {
        char buf[48];
        std::snprintf(buf, sizeof buf, " %g", static_cast<double>(value));
        text_ += buf;
        return *this;
    }
    Line& Word(const char* word) {
        text_ += ' ';
        text_ += word;
        return *this;
    }
    // A UTF-16 string as UTF-8; control characters become '?' so that the
    // line stays one line; a null string is "(null)".
    Line& Text(const wchar_t* text) {
        if (!text) return Word("(null)");
        std::wstring clean(text);
        for (wchar_t& c : clean)
            if (c < 0x20 || c == 0x7F) c = L'?';
        text_ += ' ';
        int n = WideCharToMultiByte(CP_UTF8, 0, clean.c_str(), -1, nullptr, 0, nullptr, nullptr);
        if (n > 1) {
            std::string utf8(static_cast<size_t>(n), '\0');
            WideCharToMultiByte(CP_UTF8, 0, clean.c_str(), -1, utf8.data(), n, nullptr, nullptr);
            utf8.resize(static_cast<size_t>(n - 1));
            text_ += utf8;
        }
        return *this;
    }

    // Appends the line to the log file, if one is named; the file is opened
    // and closed for every line, so each line is on disk when the call returns.
    void Write() {
        DWORD savedError = GetLastError();
        DWORD size = GetEnvironmentVariableW(wke_standin::kLogVariableW, nullptr, 0);
        if (size > 1) {
            std::wstring path(size, L'\0');
            DWORD got = GetEnvironmentVariableW(wke_standin::kLogVariableW, path.data(), size);
            if (got > 0 && got < size) {
                path.resize(got);
                HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
                if (file != INVALID_HANDLE_VALUE) {
                    text_ += '\n';
                    DWORD written = 0;
                    WriteFile(file, text_.data(), static_cast<DWORD>(text_.size()), &written,
                              nullptr);
                    CloseHandle(file);
                }
            }
        }
        SetLastError(savedError);
    }

  private:
    std::string text_;
};

// ---- the page ----------------------------------------------------------

void FillPattern(uint32_t* bits, int width, int height, size_t pitchPixels) {
    for (int y = 0; y < height; ++y) {
        uint32_t* row = bits + static_cast<size_t>(y) * pitchPixels;
        for (int x = 0; x < width; ++x)
            row[x] = wke_standin::PagePixel(x, y, width, height);
    }
}

void FreeCanvas(View& v) {
    if (v.canvas) DeleteObject(v.canvas);
    v.canvas = nullptr;
    v.canvasBits = nullptr;
    v.canvasWidth = v.canvasHeight = 0;
    v.canvasCurrent = false;
}

// Draws the label's two lines into the label box of the canvas.
void DrawLabel(View& v) {
    const int w = v.canvasWidth, h = v.canvasHeight;
    RECT box = {wke_standin::kLabelLeft, wke_standin::kLabelTop, w - wke_standin::kLabelLeft,
                wke_standin::kHeaderRows};
    if (box.right > w - 1) box.right = w - 1;
    if (box.bottom > h - 1) box.bottom = h - 1;
    if (box.left < 1) box.left = 1;
    if (box.right <= box.left || box.bottom <= box.top) return;

    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return;
    HGDIOBJ oldBitmap = SelectObject(dc, v.canvas);
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    if (!font) font = GetStockObject(SYSTEM_FONT);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    const uint32_t t = wke_standin::kText;
    SetTextColor(dc, RGB((t >> 16) & 0xFF, (t >> 8) & 0xFF, t & 0xFF));
    IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);

    const UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    RECT first = {box.left + 2, box.top + 1, box.right - 2, box.top + 16};
    RECT second = {box.left + 2, box.top + 16, box.right - 2, box.top + 31};
    std::wstring label = v.label; // DrawTextW may not write through a const buffer
    if (!label.empty()) DrawTextW(dc, label.data(), static_cast<int>(label.size()), &first, format);
    std::wstring standIn = kStandInLine;
    DrawTextW(dc, standIn.data(), static_cast<int>(standIn.size()), &second, format);

    if (oldFont) SelectObject(dc, oldFont);
    if (oldBitmap) SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    GdiFlush();

    // GDI leaves alpha 0 where it draws; the page is opaque everywhere.
    for (int y = box.top; y < box.bottom; ++y) {
        uint32_t* row = v.canvasBits + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = box.left; x < box.right; ++x)
            row[x] |= 0xFF000000u;
    }
}

// Brings the view's canvas up to date; false when it cannot be had (the
// caller then paints the pattern without the label).
bool RenderCanvas(View& v) {
    if (v.canvas && v.canvasCurrent && v.canvasWidth == v.width && v.canvasHeight == v.height)
        return true;
    if (!v.canvas || v.canvasWidth != v.width || v.canvasHeight != v.height) {
        FreeCanvas(v);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = v.width;
        info.bmiHeader.biHeight = -v.height; // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap || !bits) {
            if (bitmap) DeleteObject(bitmap);
            return false;
        }
        v.canvas = bitmap;
        v.canvasBits = static_cast<uint32_t*>(bits);
        v.canvasWidth = v.width;
        v.canvasHeight = v.height;
    }
    GdiFlush();
    FillPattern(v.canvasBits, v.width, v.height, static_cast<size_t>(v.width));
    DrawLabel(v);
    v.canvasCurrent = true;
    return true;
}

// Paints the view's page into the caller's buffer, `pitch` bytes a row.
void PaintInto(View& v, unsigned char* dest, size_t pitch) {
    const size_t rowBytes = static_cast<size_t>(v.width) * 4;
    if (RenderCanvas(v)) {
        for (int y = 0; y < v.height; ++y)
            std::memcpy(dest + static_cast<size_t>(y) * pitch,
                        v.canvasBits + static_cast<size_t>(y) * static_cast<size_t>(v.width),
                        rowBytes);
    } else if (pitch % 4 == 0) {
        FillPattern(reinterpret_cast<uint32_t*>(dest), v.width, v.height, pitch / 4);
    } else {
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x) {
                uint32_t p = wke_standin::PagePixel(x, y, v.width, v.height);
                std::memcpy(dest + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4, &p,
                            4);
            }
    }
}

// ---- shared steps of the calls -----------------------------------------

int NumberOf(const void* handle) {
    Lock lock;
    View* v = Find(handle);
    return v ? v->number : 0;
}

// Marks the page dirty after input; answers the view's number, 0 for none.
int Input(const void* handle) {
    Lock lock;
    View* v = Find(handle);
    if (!v) return 0;
    v->dirty = true;
    return v->number;
}

// Shows a newly loaded page and tells the client handler its URL and title.
void Loaded(const void* handle, const std::wstring& url, const std::wstring& label) {
    const void* table = nullptr;
    {
        Lock lock;
        View* v = Find(handle);
        if (!v) return;
        v->label = label;
        v->canvasCurrent = false;
        v->dirty = true;
        table = v->handlerTable;
    }
    if (!table) return;
    // Read the entries at each notification: the table is the caller's and
    // stays at one place for the view's life.
    const auto* entries = static_cast<const ClientHandlerTable*>(table);
    HandlerEntry onUrl = entries->onURLChanged;
    HandlerEntry onTitle = entries->onTitleChanged;
    if (onUrl) onUrl(table, url.c_str());
    const std::wstring title = std::wstring(wke_standin::kTitlePrefix) + label;
    if (onTitle) onTitle(table, title.c_str());
}

} // namespace

// ---- the exported functions -------------------------------------------

// The engine's exports take the C convention. The callee-pops build of the
// stand-in (WKE_STANDIN_STDCALL) proves that the program's calls survive an
// engine built the other way.
#if defined(WKE_STANDIN_STDCALL)
#define WKE_EXPORT_CALL __stdcall
#else
#define WKE_EXPORT_CALL __cdecl
#endif

extern "C" {

void WKE_EXPORT_CALL wkeInit() {
    Line("wkeInit").Write();
}

void WKE_EXPORT_CALL wkeShutdown() {
    Line("wkeShutdown").Write();
}

void* WKE_EXPORT_CALL wkeCreateWebView() {
    View* v = new (std::nothrow) View;
    int number = 0;
    if (v) {
        Lock lock;
        size_t slot = 0;
        while (slot < g_views.size() && g_views[slot])
            ++slot;
        try {
            if (slot == g_views.size()) g_views.push_back(nullptr);
            g_views[slot] = v;
            v->number = number = static_cast<int>(slot) + 1;
        } catch (...) {
            delete v;
            v = nullptr;
        }
    }
    Line("wkeCreateWebView").Word("->").Num(number).Write();
    return v;
}

void WKE_EXPORT_CALL wkeDestroyWebView(void* view) {
    View* gone = nullptr;
    {
        Lock lock;
        gone = Find(view);
        if (gone) g_views[static_cast<size_t>(gone->number - 1)] = nullptr;
    }
    Line("wkeDestroyWebView").Num(gone ? gone->number : 0).Write();
    if (gone) {
        FreeCanvas(*gone);
        delete gone;
    }
}

void* WKE_EXPORT_CALL wkeGlobalExec(void* view) {
    void* state = nullptr;
    int number = 0;
    {
        Lock lock;
        if (View* v = Find(view)) {
            state = &v->execState;
            number = v->number;
        }
    }
    Line("wkeGlobalExec").Num(number).Write();
    return state;
}

void WKE_EXPORT_CALL wkeSetTransparent(void* view, BoolArg transparent) {
    // The page is painted opaque all the same.
    Line("wkeSetTransparent").Num(NumberOf(view)).Num(transparent ? 1 : 0).Write();
}

void WKE_EXPORT_CALL wkeSetCookieEnabled(void* view, BoolArg enabled) {
    Line("wkeSetCookieEnabled").Num(NumberOf(view)).Num(enabled ? 1 : 0).Write();
}

void WKE_EXPORT_CALL wkeSetMediaVolume(void* view, float volume) {
    Line("wkeSetMediaVolume").Num(NumberOf(view)).Float(volume).Write();
}

void WKE_EXPORT_CALL wkeSetZoomFactor(void* view, float factor) {
    Line("wkeSetZoomFactor").Num(NumberOf(view)).Float(factor).Write();
}

void WKE_EXPORT_CALL wkeSetClientHandler(void* view, const void* table) {
    int number = 0;
    {
        Lock lock;
        if (View* v = Find(view)) {
            v->handlerTable = table;
            number = v->number;
        }
    }
    Line line("wkeSetClientHandler");
    line.Num(number);
    if (!table) line.Word("(null)");
    line.Write();
}

void WKE_EXPORT_CALL wkeLoadURLW(void* view, const wchar_t* url) {
    Line("wkeLoadURLW").Num(NumberOf(view)).Text(url).Write();
    if (url) Loaded(view, url, url);
}

void WKE_EXPORT_CALL wkeLoadFileW(void* view, const wchar_t* path) {
    Line("wkeLoadFileW").Num(NumberOf(view)).Text(path).Write();
    if (path) Loaded(view, path, path);
}

void WKE_EXPORT_CALL wkeLoadHTML(void* view, const char* html) {
    Line line("wkeLoadHTML");
    line.Num(NumberOf(view));
    if (html)
        line.Num(static_cast<long long>(std::strlen(html)));
    else
        line.Word("(null)");
    line.Write();
    if (html) Loaded(view, wke_standin::kHtmlUrl, wke_standin::kHtmlLabel);
}

void WKE_EXPORT_CALL wkeResize(void* view, int width, int height) {
    int number = 0;
    {
        Lock lock;
        if (View* v = Find(view)) {
            number = v->number;
            bool usable = width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
            v->width = usable ? width : 0;
            v->height = usable ? height : 0;
            v->dirty = true;
        }
    }
    Line("wkeResize").Num(number).Num(width).Num(height).Write();
}

// An idle page is asked every 30 ms: a "not dirty" answer is not logged, so
// that the log of an idle program stays small.
bool WKE_EXPORT_CALL wkeIsDirty(void* view) {
    int number = 0;
    bool dirty = false;
    {
        Lock lock;
        if (View* v = Find(view)) {
            number = v->number;
            dirty = v->dirty;
        }
    }
    if (dirty) Line("wkeIsDirty").Num(number).Word("->").Num(1).Write();
    return dirty;
}

// Fills width x height pixels (the last wkeResize), rows top to bottom,
// `pitch` bytes apart (0: width * 4). The page stays dirty when nothing could
// be painted (no buffer, no size, or a pitch shorter than a row).
void WKE_EXPORT_CALL wkePaint(void* view, void* bits, int pitch) {
    int number = 0;
    {
        Lock lock;
        if (View* v = Find(view)) {
            number = v->number;
            const long long rowBytes = static_cast<long long>(v->width) * 4;
            const long long step = pitch == 0 ? rowBytes : pitch;
            if (bits && v->width > 0 && v->height > 0 && step >= rowBytes) {
                PaintInto(*v, static_cast<unsigned char*>(bits), static_cast<size_t>(step));
                v->dirty = false;
            }
        }
    }
    Line("wkePaint").Num(number).Write();
}

bool WKE_EXPORT_CALL wkeMouseEvent(void* view, unsigned message, int x, int y, unsigned flags) {
    int number = Input(view);
    Line("wkeMouseEvent").Num(number).Hex(message).Num(x).Num(y).Num(flags).Write();
    return number != 0;
}

bool WKE_EXPORT_CALL wkeMouseWheel(void* view, int x, int y, int delta, unsigned flags) {
    int number = Input(view);
    Line("wkeMouseWheel").Num(number).Num(x).Num(y).Num(delta).Num(flags).Write();
    return number != 0;
}

bool WKE_EXPORT_CALL wkeKeyDown(void* view, unsigned virtualKey, unsigned flags,
                                BoolArg systemKey) {
    int number = Input(view);
    Line("wkeKeyDown").Num(number).Num(virtualKey).Num(flags).Num(systemKey ? 1 : 0).Write();
    return number != 0;
}

bool WKE_EXPORT_CALL wkeKeyUp(void* view, unsigned virtualKey, unsigned flags, BoolArg systemKey) {
    int number = Input(view);
    Line("wkeKeyUp").Num(number).Num(virtualKey).Num(flags).Num(systemKey ? 1 : 0).Write();
    return number != 0;
}

bool WKE_EXPORT_CALL wkeKeyPress(void* view, unsigned charCode, unsigned flags, BoolArg systemKey) {
    int number = Input(view);
    Line("wkeKeyPress").Num(number).Num(charCode).Num(flags).Num(systemKey ? 1 : 0).Write();
    return number != 0;
}

void WKE_EXPORT_CALL wkeFocus(void* view) {
    Line("wkeFocus").Num(Input(view)).Write();
}

void WKE_EXPORT_CALL wkeUnfocus(void* view) {
    Line("wkeUnfocus").Num(Input(view)).Write();
}

} // extern "C"

#include "appapi/open_web_page.h"

#include <string>

#include "appapi/app_api.h"
#include "appapi/appapi_seams.h"
#include "runtime/format/unit_id.h"
#include "runtime/notify_link.h"

namespace qv {

namespace appapi {

HINSTANCE(WINAPI* seams::shellExecute)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT) = &ShellExecuteA;

namespace {

// Kept as every component keeps it; OpenWebPage itself asks the framework nothing.
NotifyLink g_framework;

intptr_t componentNotify(int code, intptr_t first, intptr_t /*second*/) {
    g_framework.onComponentCode(code, first);
    return 0;
}

// The text an argument refers to, or an empty text.
const char* textOf(uint32_t argCount, const TaggedValue* args) {
    if (argCount < 1 || !args || args[0].type != type::Text) return "";
    auto* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(args[0].value));
    return text ? text : "";
}

} // namespace

} // namespace appapi

void OpenWebPage(TaggedValue* /*result*/, uint32_t argCount, const TaggedValue* args) {
    const std::string url = appapi::textOf(argCount, args);
    // An open Internet Explorer window, if there is one, owns whatever the
    // shell shows while opening; it does not choose the browser.
    HWND owner = FindWindowExA(nullptr, nullptr, nullptr, "Microsoft Internet Explorer");
    appapi::seams::shellExecute(owner, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

const Component kAppApiComponent = {"AppApi", &appapi::componentNotify, nullptr, 0};

} // namespace qv

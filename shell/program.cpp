// The program's own logic: the start routine and the four handlers bound in
// the main window's template. Everything they call belongs to the framework.
#include <windows.h>
#include "appapi/app_api.h"
#include "appapi/open_web_page.h"
#include "runtime/format/unit_id.h"
#include "runtime/win/framework.h"
#include "shell/window/main_window.h"
#include "tray/win/tray_icon.h"
#include "uikit/win/qv_ui.h"

namespace quelvar {

// The compiled-in template (generated from shell/window at build time).
extern const unsigned char kMainWindowTemplate[];
extern const size_t kMainWindowTemplateSize;

namespace {

// The constant block: the maker's site.
constexpr char kConstants[] = QV_SITE_URL;
const char* const SiteUrl = kConstants;

qv::TaggedValue mainWindowRef() {
    return qv::unitRef(MainWindowId, MainWindowUnitId, qv::type::Window);
}

intptr_t OnMainWindowCreated(const intptr_t*, uint32_t) {
    return 0;
}

intptr_t OnTrayIconRightClick(const intptr_t*, uint32_t) {
    qv::TaggedValue result;
    const qv::TaggedValue args[] = {mainWindowRef(),
                                    qv::unitRef(MainWindowId, TrayMenuId, qv::type::Menu)};
    qv::PopupTrayMenuCommand(&result, 2, args);
    return 0;
}

intptr_t OnVisitSiteItemChosen(const intptr_t*, uint32_t) {
    qv::TaggedValue result;
    const qv::TaggedValue url{reinterpret_cast<uintptr_t>(SiteUrl), qv::type::Text};
    qv::OpenWebPage(&result, 1, &url);
    return 0;
}

intptr_t OnExitItemChosen(const intptr_t*, uint32_t) {
    qv::TaggedValue result;
    const qv::TaggedValue args[] = {mainWindowRef(), qv::TaggedValue{}};
    qv::DestroyWindowCommand(&result, 2, args);
    return 0;
}

void InitGlobals() {}    // the program has no global variables
void ReleaseGlobals() {} // and so nothing to release

intptr_t ReturnZeroStubFirst() {
    return 0;
}
void ReturnZeroStubSecond() {}

const qv::HandlerEntry kHandlers[] = {
    {handler_ref::MainWindowCreated, OnMainWindowCreated},
    {handler_ref::ExitItemChosen, OnExitItemChosen},
    {handler_ref::VisitSiteItemChosen, OnVisitSiteItemChosen},
    {handler_ref::TrayIconRightClick, OnTrayIconRightClick},
};

const qv::Component* const kComponents[] = {&qv::kFrameworkComponent, &qv::kQvUiComponent,
                                            &qv::kTrayIconComponent, &qv::kAppApiComponent};

// Processor state compiled code relies on: string operations run forward,
// and the FPU in its initial state (exceptions masked, round to nearest,
// extended precision, empty stack).
void resetProcessorState() {
    __asm__ __volatile__("cld\n\tfninit" ::: "memory");
}

} // namespace
} // namespace quelvar

namespace qv {

const ProgramHeader kProgramHeader = {
    quelvar::kHandlers,           sizeof quelvar::kHandlers / sizeof quelvar::kHandlers[0],
    quelvar::kConstants,          sizeof quelvar::kConstants,
    quelvar::kMainWindowTemplate, quelvar::kMainWindowTemplateSize,
    quelvar::kComponents,         sizeof quelvar::kComponents / sizeof quelvar::kComponents[0],
    quelvar::ReturnZeroStubFirst, quelvar::ReturnZeroStubSecond,
};

int32_t StartProgram() {
    RunTimeService(runtime_service::Init, 0);
    quelvar::resetProcessorState();
    quelvar::InitGlobals();
    RunTimeService(runtime_service::AddAtExit,
                   reinterpret_cast<intptr_t>(&quelvar::ReleaseGlobals));
    LoadStartWindow(quelvar::MainWindowId);
    RunMessageLoop();
    return 0;
}

} // namespace qv

// OpenWebPage hands its text to the shell's verb "open" and nothing else.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "appapi/app_api.h"
#include "appapi/open_web_page.h"
#include "appapi/appapi_seams.h"
#include "runtime/format/unit_id.h"

namespace {

// One recorded shell call. Null strings become "(none)", so a null file can be told apart from an
// empty one.
struct ShellExecuteCall {
    HWND owner;
    std::string verb, file;
    bool parameters, directory; // whether they were given
    INT show;
};
// Shared by the recorder and the tests, and cleared in SetUp and before each case.
std::vector<ShellExecuteCall> calls;

HINSTANCE WINAPI recordShellExecute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                    LPCSTR directory, INT show) {
    calls.push_back({owner, verb ? verb : "(none)", file ? file : "(none)", parameters != nullptr,
                     directory != nullptr, show});
    // ShellExecute reports failure with values of 32 or below, so 2 is a failure; the cases expect
    // OpenWebPage to return normally with its result left empty anyway.
    return reinterpret_cast<HINSTANCE>(2); // a failure: ignored
}

// The value holds the string's address, so text(nullptr) is a Text argument with no bytes.
qv::TaggedValue text(const char* s) {
    return {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(s)), qv::type::Text};
}

class OpenWebPage : public ::testing::Test {
  protected:
    // Keeps the previous seam function so TearDown can put it back for later tests.
    void SetUp() override {
        saved_ = qv::appapi::seams::shellExecute;
        qv::appapi::seams::shellExecute = &recordShellExecute;
        calls.clear();
    }
    void TearDown() override { qv::appapi::seams::shellExecute = saved_; }
    decltype(qv::appapi::seams::shellExecute) saved_ = nullptr;
};

TEST_F(OpenWebPage, HandsTheTextToTheVerbOpen) {
    const char* site = "http://www.quelvar.test";
    const char* gbk = "http://例子.test/岚舟";
    const qv::TaggedValue siteArg[] = {text(site)};
    const qv::TaggedValue gbkArg[] = {text(gbk)};
    const qv::TaggedValue emptyArg[] = {text("")};
    const qv::TaggedValue nullText[] = {text(nullptr)};
    // Type 0 with value 0, which the cases treat as an omitted argument.
    const qv::TaggedValue omitted[] = {{0, 0}};
    const qv::TaggedValue unitRef[] = {qv::unitRef(0x52010001, 0x06010000, qv::type::Window)};
    struct Case {
        const char* what;
        uint32_t count;
        const qv::TaggedValue* args;
        std::string url;
    };
    // Every case without usable text still makes exactly one call, with an empty file string
    // rather than no call.
    const Case cases[] = {
        {"site", 1, siteArg, site},      {"GBK bytes pass unchanged", 1, gbkArg, gbk},
        {"empty text", 1, emptyArg, ""}, {"text without bytes", 1, nullText, ""},
        {"no argument", 0, nullptr, ""}, {"omitted argument", 1, omitted, ""},
        {"not a text", 1, unitRef, ""},
    };
    // The owner is looked up by this window title; an existing window with this title would make
    // the null-owner checks below fail.
    ASSERT_EQ(FindWindowExA(nullptr, nullptr, nullptr, "Microsoft Internet Explorer"), nullptr);
    for (const Case& c : cases) {
        calls.clear();
        qv::TaggedValue result;
        qv::OpenWebPage(&result, c.count, c.args);
        ASSERT_EQ(calls.size(), 1u) << c.what;
        EXPECT_EQ(calls[0].owner, nullptr) << c.what;
        EXPECT_EQ(calls[0].verb, "open") << c.what;
        EXPECT_EQ(calls[0].file, c.url) << c.what;
        EXPECT_FALSE(calls[0].parameters) << c.what;
        EXPECT_FALSE(calls[0].directory) << c.what;
        EXPECT_EQ(calls[0].show, SW_SHOWNORMAL) << c.what;
        EXPECT_EQ(result.type, 0u) << c.what; // left empty
        EXPECT_EQ(result.value, 0u) << c.what;
    }
}

// A STATIC popup with the right title is enough to be found as the owner. It is destroyed only
// after the call, while it can still be found.
TEST_F(OpenWebPage, AnInternetExplorerWindowBecomesTheOwner) {
    HWND ie = CreateWindowExA(0, "STATIC", "Microsoft Internet Explorer", WS_POPUP, 0, 0, 10, 10,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(ie);
    const qv::TaggedValue arg[] = {text("http://www.quelvar.test")};
    qv::OpenWebPage(nullptr, 1, arg);
    DestroyWindow(ie);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].owner, ie);
    EXPECT_EQ(calls[0].file, "http://www.quelvar.test");
}

TEST_F(OpenWebPage, TheComponentHasNoUnitTypes) {
    EXPECT_EQ(kAppApiComponent.typeCount, 0u);
    // This component answers Start with 0.
    EXPECT_EQ(kAppApiComponent.notify(qv::component_code::Start, 0, 0), 0);
}

// Without the recorder: the system shell really opens what it was given.
TEST(OpenWebPageShell, TheShellOpensTheGivenFile) {
    // The folder name carries the process id so concurrent runs don't share files. The space in
    // the script's name means the path must reach the shell as one file name.
    char dir[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, dir), 0u);
    const std::string folder =
        std::string(dir) + "qv_open_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string mark = folder + "\\opened.txt";
    const std::string script = folder + "\\open me.bat";
    // Removes a mark left by an earlier run, so only this run's write can pass.
    DeleteFileA(mark.c_str());
    {
        std::ofstream bat(script, std::ios::binary);
        // When the shell runs the batch file, it writes "opened" into the mark file.
        bat << "@echo opened> \"" << mark << "\"\r\n";
    }
    const qv::TaggedValue arg[] = {text(script.c_str())};
    qv::OpenWebPage(nullptr, 1, arg);

    // The shell starts the script on its own; wait for what it writes.
    std::string line;
    // Waits up to 20 seconds. Comparing the signed difference keeps the deadline right even if
    // GetTickCount wraps.
    const DWORD end = GetTickCount() + 20000;
    while (line.empty() && static_cast<int>(end - GetTickCount()) > 0) {
        Sleep(20);
        // Reopens the mark on each pass, since it may not exist yet or may still be empty.
        std::getline(std::ifstream(mark), line);
    }
    EXPECT_EQ(line.substr(0, 6), "opened");
    DeleteFileA(mark.c_str());
    DeleteFileA(script.c_str());
    // RemoveDirectoryA removes only an empty folder, which is why both files are deleted first.
    RemoveDirectoryA(folder.c_str());
}

} // namespace

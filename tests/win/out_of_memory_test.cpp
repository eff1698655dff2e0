// Running out of memory: the fatal box comes from memory set aside and
// allocates nothing itself; running out while the template is read gives
// the template's own error; running out while the window is built ends the
// program with the box and -1.
//
// The test program routes a failed allocation to the framework as the
// product's memory routines do, and can make allocations fail on purpose
// (tests/win/test_memory.h).
#include <gtest/gtest.h>
#include <windows.h>
#include <stdexcept>
#include <string>
#include "runtime/format/template.h"
#include "runtime/format/unit_id.h"
#include "runtime/format/window_properties.h"
#include "runtime/win/framework.h"
#include "runtime/win/framework_seams.h"
#include "tests/win/test_memory.h"
#include "tests/win/windowex_skin_fixture.h"
#include "uikit/win/picture_seams.h"
#include "uikit/win/qv_ui.h"

namespace {

using test_memory::failFrom;

struct Fatal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct OutOfMemory : ::testing::Test {
    void SetUp() override {
        qv::seams::fatal = [](std::string_view m, int32_t) {
            failFrom = SIZE_MAX; // the test itself goes on allocating
            throw Fatal(std::string(m));
        };
    }
    void TearDown() override {
        failFrom = SIZE_MAX;
        qv::seams::reset();
        qv::seams::fatal = nullptr;
    }
};

std::string fatalOf(void (*run)()) {
    try {
        run();
    } catch (const Fatal& e) {
        return e.what();
    }
    return "no fatal error";
}

} // namespace

TEST_F(OutOfMemory, TheBoxNamesTheRequestedSize) {
    EXPECT_EQ(fatalOf([] {
                  failFrom = 1u << 30;
                  volatile char* p = new char[(1u << 30) + 5];
                  p[0] = 0;
              }),
              "运行时出错!\r\n\r\n错误信息：分配 1073741829 字节内存失败!\r\n");
}

TEST_F(OutOfMemory, RunningOutWhileReadingTheTemplateIsTheTemplatesError) {
    // A unit with a long child list: only reading it asks for a block this big.
    static std::vector<uint8_t> templ;
    qv::WindowDesc w;
    w.id = 0x52010001;
    qv::UnitDesc own;
    own.id = 0x06010000;
    own.typeCode = qv::type::Window;
    own.children.assign(400000, 0);
    w.units.push_back(own);
    templ = qv::writeTemplate({w});
    static qv::ProgramHeader header{};
    header.templ = templ.data();
    header.templSize = templ.size();
    EXPECT_EQ(fatalOf([] {
                  failFrom = 1u << 20;
                  qv::RunTimeInit(header);
              }),
              "运行时出错!\r\n\r\n错误信息：载入窗口模板数据段出错!\r\n");
}

// With every allocation failing, the report still reaches its box: were it
// to allocate, it would run out again and leave with -1 before the box.
TEST_F(OutOfMemory, TheReportAllocatesNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qv::seams::fatal = [](std::string_view m, int32_t) {
                const bool right = m.find("分配 77 字节内存失败!") != std::string_view::npos;
                ExitProcess(right ? 42 : 43);
            };
            failFrom = 0;
            qv::OutOfMemory(77);
        },
        ::testing::ExitedWithCode(42), "");
}

namespace {

// The framework's header for a 502 x 611 window with the program's skin on
// it (and nothing else), read by the framework and the kit.
const qv::ProgramHeader& skinnedWindowProgram() {
    static std::vector<uint8_t> templ;
    qv::WindowDesc w;
    w.id = 0x52010001;
    qv::UnitDesc own;
    own.id = 0x06010000;
    own.typeCode = qv::type::Window;
    own.width = 502;
    own.height = 611;
    own.flags = 1;
    qv::WindowProperties props;
    props.title = "Quelvar";
    own.properties = qv::writeWindowProperties(props);
    w.units.push_back(own);
    qv::UnitDesc skin;
    skin.id = 0x16010002;
    skin.typeCode = qv::type::WindowEx;
    skin.width = skin.height = 60;
    skin.properties = skin_test::skinData();
    w.units.push_back(skin);
    templ = qv::writeTemplate({w});
    static const qv::Component* const components[] = {&qv::kFrameworkComponent,
                                                      &qv::kQvUiComponent};
    static qv::ProgramHeader header{};
    header.templ = templ.data();
    header.templSize = templ.size();
    header.components = components;
    header.componentCount = 2;
    return header;
}

} // namespace

// The skin's background for the 502 x 611 window is one block of 1,226,888
// bytes, the first request that large while the window is built: it fails
// while the skin makes its pictures, inside the window's creation. The box
// names it, the program ends and the process exits with -1; nothing is left
// waiting for anything.
TEST_F(OutOfMemory, RunningOutWhileTheSkinMakesItsPicturesEndsWithTheBoxAndMinusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qv::seams::fatal = nullptr; // the product's road: box, end, exit
            qv::seams::fatalBox = [](const char* m) {
                const bool right = std::string_view(m).find("分配 1226888 字节内存失败!") !=
                                   std::string_view::npos;
                std::fprintf(stderr, "box: %s\n", right ? "memory" : "another");
            };
            qv::RunTimeInit(skinnedWindowProgram());
            failFrom = 1000000;
            qv::LoadStartWindow(0x52010001);
            std::fprintf(stderr, "the window was built\n");
            ExitProcess(0);
        },
        ::testing::ExitedWithCode(-1), "box: memory");
}

// The picture library's memory is its own affair: when none of its requests
// can be met, the skin has no pictures, no box is shown, and the window
// comes up all the same.
TEST_F(OutOfMemory, ThePictureLibraryRunningOutLeavesThePicturesOutAndTheWindowComesUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qv::seams::fatal = nullptr; // the product's road
            qv::seams::fatalBox = [](const char* m) {
                std::fprintf(stderr, "box: %s\n", m);
                ExitProcess(3);
            };
            qv::RunTimeInit(skinnedWindowProgram());
            qv::ui::seams::libraryFailFrom = 0;
            qv::LoadStartWindow(0x52010001);
            HWND window = qv::seams::windowHandle(0x52010001);
            std::fprintf(stderr, "library decodes %d, system decodes %d, window %s\n",
                         qv::ui::seams::libraryDecodes, qv::ui::seams::systemDecodes,
                         IsWindow(window) && IsWindowVisible(window) ? "up" : "missing");
            ExitProcess(0);
        },
        ::testing::ExitedWithCode(0), "library decodes 0, system decodes 0, window up");
}

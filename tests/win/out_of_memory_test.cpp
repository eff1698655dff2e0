// Running out of memory: the fatal box comes from memory set aside and
// allocates nothing itself; running out while the template is read gives
// the template's own error.
//
// The test program routes a failed allocation to the framework as the
// product's memory routines do, and can make allocations fail on purpose.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include "runtime/format/template.h"
#include "runtime/format/unit_id.h"
#include "runtime/win/framework.h"
#include "runtime/win/framework_seams.h"

namespace {
size_t g_failFrom = SIZE_MAX; // allocations of this many bytes or more fail
}

void* operator new(size_t n) {
    void* p = n >= g_failFrom ? nullptr : std::malloc(n ? n : 1);
    if (!p) qv::OutOfMemory(n);
    return p;
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

struct Fatal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct OutOfMemory : ::testing::Test {
    void SetUp() override {
        qv::seams::fatal = [](std::string_view m, int32_t) {
            g_failFrom = SIZE_MAX; // the test itself goes on allocating
            throw Fatal(std::string(m));
        };
    }
    void TearDown() override {
        g_failFrom = SIZE_MAX;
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
                  g_failFrom = 1u << 30;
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
                  g_failFrom = 1u << 20;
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
            g_failFrom = 0;
            qv::OutOfMemory(77);
        },
        ::testing::ExitedWithCode(42), "");
}

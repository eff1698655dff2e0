// The program file's resources: the manifest and the icon group "DEFAULT_ICON".
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "runtime/win/program_folder.h"

namespace {

// Loads quelvar.exe from the program folder as a data file, so its resources can be read without
// running any of its code, and checks its manifest and its icon resources. SetUp maps the module
// afresh for each test and TearDown frees it; resource() finds a resource of a given type and name
// in the neutral language and copies its bytes into a string, which is empty when nothing is
// found. collect is the enumeration callback that gathers every name, with integer IDs written as
// "#n".
struct ProgramFile : ::testing::Test {
    HMODULE module = nullptr;
    void SetUp() override {
        const std::string p = qv::programFolder() + "\\quelvar.exe";
        module = LoadLibraryExA(p.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(module) << p;
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }
    std::string resource(LPCSTR type, LPCSTR name) {
        // Only the neutral-language entry is looked up, so a resource tagged with any other
        // language reads as absent.
        HRSRC r = FindResourceExA(module, type, name, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
        if (!r) return {};
        const char* p = static_cast<const char*>(LockResource(LoadResource(module, r)));
        // The bytes are copied out, so the string stays valid after TearDown frees the module.
        return std::string(p, SizeofResource(module, r));
    }
};

BOOL CALLBACK collect(HMODULE, LPCSTR, LPSTR name, LONG_PTR out) {
    auto* names = reinterpret_cast<std::vector<std::string>*>(out);
    names->push_back(IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name))
                                          : std::string(name));
    // Returning TRUE lets the enumeration go on to the next name.
    return TRUE;
}

} // namespace

TEST_F(ProgramFile, ManifestAsksForCommonControlsSixAndNothingElse) {
    // Type 24 is RT_MANIFEST; the program's manifest is expected under ID 1.
    const std::string m = resource(MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1));
    ASSERT_FALSE(m.empty());
    // The expected architecture follows the pointer size of this test build.
    const std::string arch = sizeof(void*) == 4 ? "x86" : "amd64";
    // rfind from position 0 returning 0 means the manifest begins with exactly this declaration.
    EXPECT_EQ(m.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u);
    EXPECT_NE(m.find("manifestVersion=\"1.0\""), std::string::npos);
    EXPECT_NE(m.find("type=\"win32\" name=\"Quelvar.PasswordGenerator\" version=\"5.2.0.0\" "
                     "processorArchitecture=\"" +
                     arch + "\""),
              std::string::npos);
    EXPECT_NE(m.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" "
                     "processorArchitecture=\"" +
                     arch + "\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\""),
              std::string::npos);
    for (const char* absent : {"requestedExecutionLevel", "compatibility", "dpiAware"})
        EXPECT_EQ(m.find(absent), std::string::npos) << absent;
}

TEST_F(ProgramFile, OneIconGroupWithIconNumberThree) {
    std::vector<std::string> groups;
    // Type 14 is RT_GROUP_ICON; exactly one group, named and not numbered, is allowed.
    EnumResourceNamesA(module, MAKEINTRESOURCEA(14), collect, reinterpret_cast<LONG_PTR>(&groups));
    EXPECT_EQ(groups, std::vector<std::string>{"DEFAULT_ICON"});
    const std::string g = resource(MAKEINTRESOURCEA(14), "DEFAULT_ICON");
    const unsigned char want[20] = {0, 0, 1,  0, 1,    0,    32, 32, 0, 0,
                                    1, 0, 32, 0, 0xA8, 0x10, 0,  0,  3, 0}; // 4,264 bytes, id 3
    ASSERT_EQ(g.size(), 20u);
    EXPECT_EQ(std::memcmp(g.data(), want, 20), 0);
    const std::string icon = resource(MAKEINTRESOURCEA(3), MAKEINTRESOURCEA(3));
    ASSERT_EQ(icon.size(), 4264u);
    const auto* bih = reinterpret_cast<const BITMAPINFOHEADER*>(icon.data());
    EXPECT_EQ(bih->biSize, 40u);
    EXPECT_EQ(bih->biWidth, 32);
    // An icon image's header gives twice the icon's height, since it counts the colour rows and
    // the mask rows together.
    EXPECT_EQ(bih->biHeight, 64);
    EXPECT_EQ(bih->biBitCount, 32);
    HICON h = static_cast<HICON>(LoadImageA(module, "DEFAULT_ICON", IMAGE_ICON, 32, 32, 0));
    EXPECT_TRUE(h);
    if (h) DestroyIcon(h);
}

// Reading the program's window template: the whole 122,014 bytes, in place.
// Host build; prints the median time of one read over many.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "runtime/format/template.h"
#include "shell/window/main_window.h"

namespace {
// A missing file yields an empty string, because the failed stream's iterator equals the end
// iterator.
std::string asset(const std::string& dir, const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

int main(int argc, char** argv) {
    // The default folder, "assets", is relative to the current directory.
    const std::string dir = argc > 1 ? argv[1] : "assets";
    quelvar::MainWindowAssets a;
    a.icon = asset(dir, "quelvar.ico");
    a.background = asset(dir, "background.jpg");
    a.logo = asset(dir, "logo.png");
    const char* looks[] = {"normal", "hover", "pressed"};
    for (int i = 0; i < 3; ++i) {
        a.captionMinimise[i] = asset(dir, std::string("caption-min-") + looks[i] + ".png");
        a.captionClose[i] = asset(dir, std::string("caption-close-") + looks[i] + ".png");
    }
    // The template is written once from the description; only reading it back is timed.
    const std::vector<uint8_t> bytes =
        qv::writeTemplate(quelvar::describeMainWindow(a, "www.quelvar.test"));
    std::vector<double> us;
    size_t units = 0;
    // 2001 reads: the odd count makes us[1000] the exact median, and the 99th-percentile index is
    // 2001 * 99 / 100 = 1980.
    for (int i = 0; i < 2001; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        auto windows = qv::readTemplate(bytes.data(), bytes.size());
        const auto t1 = std::chrono::steady_clock::now();
        // A failed read adds 0 units, which lowers the printed per-read average.
        units += windows ? (*windows)[0].units.size() : 0;
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    std::printf("template read: %zu bytes, %zu units a read; median %.1f us, 99th %.1f us "
                "(budget < 1000 us)\n",
                bytes.size(), units / us.size(), us[us.size() / 2], us[us.size() * 99 / 100]);
    return 0;
}

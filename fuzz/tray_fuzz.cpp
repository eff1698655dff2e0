// The tray icon's property record reader and the .ICO image choice on
// arbitrary bytes: nothing may be read outside the input, and what is read
// must write back to a record that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runtime/format/ico_select.h"
#include "tray/format/tray_icon_properties.h"

using namespace qv;
using namespace qv::tray;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkIco(const uint8_t* data, size_t size, int wanted) {
    std::optional<IcoImage> got = selectIcoImage(data, size, wanted);
    if (!got) return;
    auto* begin = reinterpret_cast<const uint8_t*>(got->image.data());
    check(begin >= data && begin + got->image.size() <= data + size);
    check(got->image.size() >= 16);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TrayIconProperties p = readTrayIconProperties(data, size);
    check(p.version == 1);
    check(p.icon.size() + p.tip.size() <= size);
    check(p.tip.find('\0') == std::string::npos);

    std::vector<uint8_t> written = writeTrayIconProperties(p);
    TrayIconProperties back = readTrayIconProperties(written.data(), written.size());
    check(back.icon == p.icon && back.tip == p.tip && back.shown == p.shown);

    std::string_view tip = fitTrayTip(p.tip);
    check(tip.size() <= kMaxTipBytes && tip == std::string_view(p.tip).substr(0, tip.size()));

    checkIco(data, size, 16);
    checkIco(data, size, 32);
    checkIco(reinterpret_cast<const uint8_t*>(p.icon.data()), p.icon.size(), 16);
    return 0;
}

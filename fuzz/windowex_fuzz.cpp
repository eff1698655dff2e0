// The skin's property reader on arbitrary bytes: it must not crash, and what
// it reads must survive a write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/format/bytes.h"
#include "uikit/format/windowex_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const qv::WindowExProperties p = qv::readWindowExProperties(in);
    const std::vector<uint8_t> again = qv::writeWindowExProperties(p);
    if (!(qv::readWindowExProperties(qv::asView(again)) == p)) std::abort();
    return 0;
}

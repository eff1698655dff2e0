// Property reader of the web view unit: any bytes read without a fault, and
// what is read writes back to a record that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/format/bytes.h"
#include "uikit/format/browsebox_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const qv::BrowseboxExProperties p = qv::readBrowseboxExProperties(in);
    qv::browseboxFrameMargins(p);
    const std::vector<uint8_t> again = qv::writeBrowseboxExProperties(p, 0);
    const qv::BrowseboxExProperties q = qv::readBrowseboxExProperties(qv::asView(again));
    if (qv::writeBrowseboxExProperties(q, 0) != again) std::abort();
    return 0;
}

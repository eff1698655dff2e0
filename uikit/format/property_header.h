// The 12 bytes in front of the property data of every kit unit:
// FormatVersion, HeaderReserved and OwnerPage, three little-endian int32.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/format/bytes.h"

namespace qv {

constexpr int32_t kPropertyVersionOldest = 0xFF38;
constexpr int32_t kPropertyVersionCurrent = 0xFF3C;

struct PropertyHeader {
    int32_t version = 0;    // 0: the data has no header
    int32_t ownerPage = 0;  // tab page that holds the unit, 0 = none
    size_t fieldsStart = 0; // reader position of the first field
};

// Reads at the reader's position. A first int32 from 0xFF38 to 0xFF3C is the
// version, and HeaderReserved (ignored) and OwnerPage follow, each read only
// when it fits. Anything else means no header: version 0, the reader is left
// where it was and the fields start there.
PropertyHeader readPropertyHeader(ByteReader& r);

// Always the current version, HeaderReserved 0 and the given page.
void writePropertyHeader(ByteWriter& w, int32_t ownerPage);

} // namespace qv

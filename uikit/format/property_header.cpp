/*
 * Parses and writes the three-int32 header in front of kit unit properties; the reader accepts a
 * header only when the first int32 is a known version, and otherwise rewinds so the fields are
 * read from the original position.
 */
#include "uikit/format/property_header.h"

namespace qv {

PropertyHeader readPropertyHeader(ByteReader& r) {
    PropertyHeader h;
    const size_t start = r.pos();
    int32_t first = 0;
    if (r.i32(first) && first >= kPropertyVersionOldest && first <= kPropertyVersionCurrent) {
        h.version = first;
        int32_t reserved = 0;
        if (r.i32(reserved)) r.i32(h.ownerPage);
    } else {
        // Undoing the int32 read here is what makes headerless data begin its fields at start.
        r.seek(start);
    }
    h.fieldsStart = r.pos();
    return h;
}

void writePropertyHeader(ByteWriter& w, int32_t ownerPage) {
    w.i32(kPropertyVersionCurrent);
    w.i32(0);
    w.i32(ownerPage);
}

} // namespace qv

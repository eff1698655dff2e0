// The 12 bytes in front of the property data of every kit unit:
// FormatVersion, HeaderReserved and OwnerPage, three little-endian int32.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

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

// How every kit unit stores its fields after the header, for a unit's
// visitFields: int32 and uint32 little-endian, a flag as uint16, a block
// counted by an int32, a text cut at its first zero and ended by one. (The
// readers differ: each unit's data runs out by rules of its own.)
class PropertyFieldWriter {
  public:
    explicit PropertyFieldWriter(ByteWriter& w) : w_(w) {}
    void i32(int32_t f) { w_.i32(f); }
    void u32(uint32_t f) { w_.u32(f); }
    void flag(int32_t f) { w_.u16(static_cast<uint16_t>(f)); }
    void block(std::string_view f) { w_.counted(f); }
    void text(std::string_view f) { w_.terminated(cutAtZero(f)); }

  private:
    ByteWriter& w_;
};

} // namespace qv

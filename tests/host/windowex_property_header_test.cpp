/*
 * Checks the header that comes before a unit's stored property fields. The writer puts down three
 * little-endian 32-bit words: version 0xFF3C, a zero reserved word and the page. The reader
 * accepts only a first word from 0xFF38 to 0xFF3C. For any other first word it reports version 0
 * and leaves the reader at offset 0, so the fields are read from the start.
 */
#include <gtest/gtest.h>

#include "runtime/format/bytes.h"
#include "uikit/format/property_header.h"

using namespace qv;

TEST(PropertyHeader, WriterWritesCurrentVersionZeroAndPage) {
    ByteWriter w;
    writePropertyHeader(w, 2);
    // 0xFF3C appears as bytes 3C FF 00 00, the reserved word as four zeros, and page 2 as 02 00 00
    // 00.
    const std::vector<uint8_t> expect = {0x3C, 0xFF, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(w.out(), expect);
}

TEST(PropertyHeader, OnlyVersionsFromFF38ToFF3CMakeAHeader) {
    const struct {
        int32_t first;
        int32_t version; // 0: no header
    } cases[] = {{0xFF37, 0}, {0xFF38, 0xFF38}, {0xFF3A, 0xFF3A}, {0xFF3C, 0xFF3C},
                 {0xFF3D, 0}, {0, 0},           {-1, 0}};
    // With a header, the reader consumes the first three words (12 bytes) and takes the page from
    // the third. Without one, it stays at offset 0. For example, 0xFF3D gives version 0, page 0
    // and position 0.
    for (const auto& c : cases) {
        ByteWriter w;
        w.i32(c.first);
        w.i32(77); // HeaderReserved, ignored
        w.i32(5);
        // The first field's word: the header reader stops at byte 12 and never consumes it.
        w.i32(123);
        ByteReader r(w.out().data(), w.size());
        const PropertyHeader h = readPropertyHeader(r);
        SCOPED_TRACE(c.first);
        EXPECT_EQ(h.version, c.version);
        EXPECT_EQ(h.ownerPage, c.version ? 5 : 0);
        EXPECT_EQ(h.fieldsStart, c.version ? 12u : 0u);
        EXPECT_EQ(r.pos(), h.fieldsStart);
    }
}

TEST(PropertyHeader, ShortHeaderReadsWhatFits) {
    const uint8_t b[] = {0x3C, 0xFF, 0, 0, 9, 9};
    ByteReader r(b, sizeof b);
    const PropertyHeader h = readPropertyHeader(r);
    EXPECT_EQ(h.version, 0xFF3C);
    EXPECT_EQ(h.ownerPage, 0);
    // Six bytes: the version word fits but the reserved word is cut short, so only four bytes
    // count as the header and the page stays 0.
    EXPECT_EQ(h.fieldsStart, 4u);

    // A reader over no bytes gives version 0.
    ByteReader empty;
    EXPECT_EQ(readPropertyHeader(empty).version, 0);
}

/*
 * Tests reading and writing the browsebox's extra property record: the defaults for empty data,
 * the exact bytes of the record the program stores, when the leading 12-byte header is recognised,
 * how a record cut short or holding an oversized counted block is read, and when
 * browseboxFrameMargins gives non-zero margins. Expected and read records are compared through
 * writeBrowseboxExProperties, so every field is checked at once.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/format/bytes.h"
#include "uikit/format/browsebox_properties.h"

using qv::BrowseboxExProperties;

namespace {

// 29 characters, so with its zero it fills bytes 12 to 42 of the stored record.
constexpr std::string_view kAddress = "http://www.quelvar.test/mima/";

// The values the program stores: the defaults with its address, zoom 9 and opacity 200.
BrowseboxExProperties storedValues() {
    // Starts from browseboxExDefaults and changes only three fields, so the round trip also checks
    // that the other defaults are written and read back unchanged.
    BrowseboxExProperties p = qv::browseboxExDefaults();
    p.address = kAddress;
    p.zoom = 9;
    p.elementOpacity = 200;
    return p;
}

std::vector<uint8_t> bytesOf(const BrowseboxExProperties& p) {
    return qv::writeBrowseboxExProperties(p, 0);
}

} // namespace

TEST(BrowseboxProperties, EmptyDataGivesTheDefaults) {
    const BrowseboxExProperties p = qv::readBrowseboxExProperties({});
    EXPECT_EQ(p.address, "");
    EXPECT_EQ(p.html, std::string_view("\0\0", 2));
    EXPECT_EQ(p.transparentBackground, 1);
    EXPECT_EQ(p.frameMaterial, std::string_view("\x7A\0\0\0", 4));
    EXPECT_EQ(p.cookiesEnabled, 1);
    EXPECT_EQ(p.mediaVolume, 100);
    EXPECT_EQ(p.zoom, 10);
    EXPECT_EQ(p.reserved, 0);
    EXPECT_EQ(p.elementOpacity, 255);
    EXPECT_EQ(p.elementCursors, "");
    EXPECT_EQ(p.elementVisible, 1);
    EXPECT_EQ(p.elementDisabled, 0);
    EXPECT_EQ(p.frameMaterialIndex, 0);
    EXPECT_EQ(qv::browseboxFrameMargins(p), (qv::Margins{4, 4, 7, 7}));
}

TEST(BrowseboxProperties, StoredRecordIs88BytesAndReadsBack) {
    const std::vector<uint8_t> data = bytesOf(storedValues());
    ASSERT_EQ(data.size(), 88u);
    // A 12-byte header whose first word is 0xFF3C in little-endian order and whose other bytes are
    // zero.
    const uint8_t header[12] = {0x3C, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(header, header + 12, data.begin()));
    // The address and its zero, then Html as a counted block of two zero bytes.
    EXPECT_EQ(std::string(data.begin() + 12, data.begin() + 42), std::string(kAddress) + '\0');
    const uint8_t html[6] = {2, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(html, html + 6, data.begin() + 42));

    const BrowseboxExProperties p = qv::readBrowseboxExProperties(qv::asView(data));
    EXPECT_EQ(p.address, kAddress);
    EXPECT_EQ(p.zoom, 9);
    EXPECT_EQ(p.elementOpacity, 200);
    EXPECT_EQ(p.mediaVolume, 100);
    EXPECT_EQ(p.frameMaterial, std::string_view("\x7A\0\0\0", 4));
    EXPECT_EQ(p.elementCursors.size(), 0u);
    EXPECT_EQ(p.elementVisible, 1);
    EXPECT_EQ(qv::browseboxFrameMargins(p), (qv::Margins{4, 4, 7, 7}));
    // Writing the record that was read back must reproduce all 88 bytes.
    EXPECT_EQ(bytesOf(p), data);
}

TEST(BrowseboxProperties, HeaderIsTakenOnlyForVersions0xFF38To0xFF3C) {
    const std::vector<uint8_t> record = bytesOf(storedValues());
    const std::string_view fields(reinterpret_cast<const char*>(record.data()) + 12,
                                  record.size() - 12);
    struct Case {
        uint32_t first;
        bool header;
    } cases[] = {{0xFF37, false}, {0xFF38, true}, {0xFF3A, true}, {0xFF3C, true}, {0xFF3D, false}};
    // Each record repeats the stored fields after a header whose first word varies; only 0xFF38 to
    // 0xFF3C make the reader skip those 12 bytes.
    for (const Case& c : cases) {
        qv::ByteWriter w;
        w.u32(c.first);
        w.u32(0);
        w.u32(3);
        w.bytes(fields);
        const BrowseboxExProperties p = qv::readBrowseboxExProperties(qv::asView(w.out()));
        SCOPED_TRACE(c.first);
        if (c.header) {
            EXPECT_EQ(p.address, kAddress);
            EXPECT_EQ(p.zoom, 9);
        } else { // the first bytes are the address: up to the zero byte in the version
            // Read as fields, 0xFF37 is the bytes 37 FF 00 00, so the address is the two bytes
            // before the first zero and every later field is misaligned.
            EXPECT_EQ(p.address.size(), 2u);
            EXPECT_NE(p.zoom, 9);
        }
    }
    // Without a header the fields start at the first byte.
    const BrowseboxExProperties bare = qv::readBrowseboxExProperties(fields);
    EXPECT_EQ(bare.address, kAddress);
    EXPECT_EQ(bare.elementOpacity, 200);
}

TEST(BrowseboxProperties, FieldsCutOffReadAsZeroOrEmpty) {
    const BrowseboxExProperties full = storedValues();
    const std::vector<uint8_t> data = bytesOf(full);
    using Copy = std::function<void(BrowseboxExProperties&)>;
    // Where each field ends in the stored record, and how to take it over.
    const std::pair<size_t, Copy> fields[] = {
        {42, [&](auto& p) { p.address = full.address; }},
        {48, [&](auto& p) { p.html = full.html; }},
        {50, [&](auto& p) { p.transparentBackground = full.transparentBackground; }},
        {58, [&](auto& p) { p.frameMaterial = full.frameMaterial; }},
        {60, [&](auto& p) { p.cookiesEnabled = full.cookiesEnabled; }},
        {64, [&](auto& p) { p.mediaVolume = full.mediaVolume; }},
        {68, [&](auto& p) { p.zoom = full.zoom; }},
        {72, [&](auto& p) { p.reserved = full.reserved; }},
        {76, [&](auto& p) { p.elementOpacity = full.elementOpacity; }},
        {80, [&](auto& p) { p.elementCursors = full.elementCursors; }},
        {82, [&](auto& p) { p.elementVisible = full.elementVisible; }},
        {84, [&](auto& p) { p.elementDisabled = full.elementDisabled; }},
        {88, [&](auto& p) { p.frameMaterialIndex = full.frameMaterialIndex; }},
    };
    // For each prefix from the header's end to the whole record, a field whose last byte lies
    // inside the prefix keeps its stored value and each later field must read as in a
    // default-constructed BrowseboxExProperties; cut 41 keeps nothing, cut 42 keeps the address.
    for (size_t cut = 12; cut <= data.size(); ++cut) {
        BrowseboxExProperties expected;
        for (const auto& [end, copy] : fields)
            if (end <= cut) copy(expected);
        const BrowseboxExProperties got =
            qv::readBrowseboxExProperties(qv::asView(data).substr(0, cut));
        SCOPED_TRACE(cut);
        EXPECT_EQ(bytesOf(got), bytesOf(expected));
    }
}

TEST(BrowseboxProperties, BlockRunningPastTheEndEndsTheRecord) {
    qv::ByteWriter w;
    // Header, the address "a.htm", then an Html count of 0xFFFFFFF0 with only 64 bytes left: the
    // block is dropped and reading stops, so the later fields stay zero or empty even though zeros
    // follow.
    w.i32(0xFF3C);
    w.i32(0);
    w.i32(0);
    w.terminated("a.htm");
    w.u32(0xFFFFFFF0u); // Html claims far more than there is
    w.zeros(64);
    const BrowseboxExProperties p = qv::readBrowseboxExProperties(qv::asView(w.out()));
    EXPECT_EQ(p.address, "a.htm");
    EXPECT_TRUE(p.html.empty());
    EXPECT_EQ(p.transparentBackground, 0);
    EXPECT_TRUE(p.frameMaterial.empty());
    EXPECT_EQ(p.elementOpacity, 0);
}

TEST(BrowseboxProperties, OnlyTheBuiltinFrameHasMargins) {
    struct Case {
        std::string_view material;
        int32_t index;
        qv::Margins margins;
    } cases[] = {
        {std::string_view("\x7A\0\0\0", 4), 0, {4, 4, 7, 7}},
        {std::string_view("\x7A\0\0\0", 4), 2, {}},
        {std::string_view("\x7B\0\0\0", 4), 0, {}},
        {std::string_view("\x7A\0\0", 3), 0, {}},
        {{}, 0, {}},
    };
    // Margins come only from the four bytes 7A 00 00 00 with index 0; another index, another first
    // byte or a three-byte material gives zero margins.
    for (const Case& c : cases) {
        BrowseboxExProperties p = qv::browseboxExDefaults();
        p.frameMaterial = c.material;
        p.frameMaterialIndex = c.index;
        EXPECT_EQ(qv::browseboxFrameMargins(p), c.margins);
    }
}

// The committed pictures under assets/: exact sizes (the window template's offsets depend on
// them) and well-formed files of the kind each reader expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/host/asset_bytes.h"
#include "tests/support/crc32.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the file's bytes into a vector; a missing file gives an empty vector, so the size test
// reports 0 and each format test stops at its first size assertion before any indexing.
Bytes readAsset(const std::string& name) {
    const std::string bytes = test_support::assetBytes(name);
    return Bytes(bytes.begin(), bytes.end());
}

// Big-endian reads for the PNG chunk fields and the JPEG markers and lengths; there is no bounds
// check, so every caller asserts the range before reading.
uint32_t be32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint16_t be16(const Bytes& b, size_t at) {
    return uint16_t(b[at] << 8 | b[at + 1]);
}
// Little-endian reads for the .ICO directory, the icon group resource and the bitmap header.
uint32_t le32(const Bytes& b, size_t at) {
    return b[at] | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const Bytes& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}

// Expected byte size and pixel size of one committed file; only the PNG entries' width and height
// are compared, against their IHDR chunk.
struct Asset {
    const char* name;
    size_t bytes;
    uint32_t width, height; // 0 for the icon resource blobs
};

const Asset kAssets[] = {
    {"quelvar.ico", 4286, 32, 32},
    {"icon-image.bin", 4264, 0, 0},
    {"icon-group.bin", 20, 0, 0},
    {"background.jpg", 87507, 1024, 640},
    {"logo.png", 3333, 37, 41},
    {"caption-min-normal.png", 3174, 28, 20},
    {"caption-min-hover.png", 3267, 28, 20},
    {"caption-min-pressed.png", 3265, 28, 20},
    {"caption-close-normal.png", 3538, 39, 20},
    {"caption-close-hover.png", 3521, 39, 20},
    {"caption-close-pressed.png", 3568, 39, 20},
};

// The size guard keeps s.size() - n from wrapping; for "logo.png" and ".png" it compares the 4
// bytes from offset 4.
bool endsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

} // namespace

TEST(Assets, EachFileHasItsExactSize) {
    for (const Asset& a : kAssets)
        EXPECT_EQ(readAsset(a.name).size(), a.bytes) << a.name;
}

TEST(Assets, PngFilesAreRgbaWithSoundChunks) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Asset& a : kAssets) {
        if (!endsWith(a.name, ".png")) continue;
        SCOPED_TRACE(a.name);
        const Bytes b = readAsset(a.name);
        // At least the signature, an IHDR chunk (12 bytes of framing plus 13 of data) and an empty
        // IEND chunk (12 bytes).
        ASSERT_GE(b.size(), 8u + 25u + 12u);
        ASSERT_EQ(std::memcmp(b.data(), kSignature, 8), 0);
        size_t at = 8;
        std::vector<std::string> kinds;
        // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so it takes 12
        // + len bytes and the walk steps by that.
        while (at + 12 <= b.size()) {
            const uint32_t len = be32(b, at);
            ASSERT_LE(at + 12 + len, b.size());
            const std::string kind(b.begin() + at + 4, b.begin() + at + 8);
            // The CRC covers the type and the data (4 + len bytes from at + 4) and is stored right
            // after the data, at at + 8 + len.
            EXPECT_EQ(test_support::crc32(&b[at + 4], 4 + len), be32(b, at + 8 + len)) << kind;
            if (kind == "IHDR") {
                ASSERT_EQ(len, 13u);
                EXPECT_EQ(be32(b, at + 8), a.width);
                EXPECT_EQ(be32(b, at + 12), a.height);
                EXPECT_EQ(b[at + 16], 8); // bit depth
                EXPECT_EQ(b[at + 17], 6); // RGBA
                EXPECT_EQ(b[at + 18], 0); // deflate
                EXPECT_EQ(b[at + 19], 0); // adaptive filtering
                EXPECT_EQ(b[at + 20], 0); // not interlaced
            } else if (kind != "IDAT" && kind != "IEND") {
                // A lowercase first letter marks an ancillary chunk, which a reader may skip
                // without understanding it.
                EXPECT_TRUE(kind[0] >= 'a' && kind[0] <= 'z') << kind << " must be skippable";
            }
            kinds.push_back(kind);
            at += 12 + len;
        }
        EXPECT_EQ(at, b.size()); // nothing after IEND
        ASSERT_GE(kinds.size(), 3u);
        EXPECT_EQ(kinds.front(), "IHDR");
        EXPECT_EQ(kinds.back(), "IEND");
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), "IDAT"), kinds.end());
    }
}

TEST(Assets, BackgroundIsBaselineJfif) {
    const Bytes b = readAsset("background.jpg");
    ASSERT_GE(b.size(), 20u);
    // The file must open with the SOI marker and then an APP0 segment, whose identifier starts at
    // byte 6, after that segment's two-byte marker and two-byte length.
    ASSERT_EQ(be16(b, 0), 0xFFD8);
    ASSERT_EQ(be16(b, 2), 0xFFE0);
    EXPECT_EQ(std::memcmp(&b[6], "JFIF\0", 5), 0);
    EXPECT_EQ(be16(b, b.size() - 2), 0xFFD9);
    // Walk the segments up to the scan: exactly one frame, and that a baseline one.
    int baselineFrames = 0;
    size_t at = 2;
    while (true) {
        // Each segment is 0xFF, a marker byte and a big-endian length that counts itself but not
        // the marker, so the next segment starts at at + 2 + len.
        ASSERT_LE(at + 4, b.size());
        ASSERT_EQ(b[at], 0xFF);
        const uint8_t marker = b[at + 1];
        const size_t len = be16(b, at + 2);
        ASSERT_LE(at + 2 + len, b.size());
        // A baseline frame header: sample precision at at + 4, then lines, samples per line and
        // component count.
        if (marker == 0xC0) {
            ++baselineFrames;
            EXPECT_EQ(b[at + 4], 8);          // sample precision
            EXPECT_EQ(be16(b, at + 5), 640);  // lines
            EXPECT_EQ(be16(b, at + 7), 1024); // samples per line
            EXPECT_EQ(b[at + 9], 3);          // components
        } else {
            // No other frame kind (progressive, lossless, arithmetic) and no EXIF block.
            EXPECT_FALSE(marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                         marker != 0xCC)
                << std::hex << int(marker);
            EXPECT_NE(marker, 0xE1);
        }
        // Start of scan: entropy-coded data follows with no length to step over, so the walk stops
        // here.
        if (marker == 0xDA) break;
        at += 2 + len;
    }
    EXPECT_EQ(baselineFrames, 1);
}

TEST(Assets, IconFileAndResourceBlobsAgree) {
    const Bytes ico = readAsset("quelvar.ico");
    const Bytes image = readAsset("icon-image.bin");
    const Bytes group = readAsset("icon-group.bin");
    ASSERT_EQ(ico.size(), 4286u);
    ASSERT_EQ(image.size(), 4264u);
    ASSERT_EQ(group.size(), 20u);
    // The .ICO has a 6-byte header and one 16-byte directory entry, so its image starts at byte
    // 22; 22 + 4264 = 4286 is the whole file.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), ico.begin() + 22));

    // One expected field: its file, name, offset, width in bytes (1, 2 or 4, read little-endian)
    // and value.
    struct Field {
        const Bytes* in;
        const char* what;
        size_t at;
        int size;
        uint32_t value;
    };
    // The group entry repeats the directory entry but ends in a 2-byte number instead of the
    // 4-byte offset, so 6 + 14 = 20 bytes.
    const Field fields[] = {
        // .ICO directory and its one entry
        {&ico, "reserved", 0, 2, 0},
        {&ico, "type", 2, 2, 1},
        {&ico, "count", 4, 2, 1},
        {&ico, "width", 6, 1, 32},
        {&ico, "height", 7, 1, 32},
        {&ico, "colours", 8, 1, 0},
        {&ico, "reserved", 9, 1, 0},
        {&ico, "planes", 10, 2, 1},
        {&ico, "bits", 12, 2, 32},
        {&ico, "bytes", 14, 4, 4264},
        {&ico, "offset", 18, 4, 22},
        // bitmap header of the image
        {&image, "header size", 0, 4, 40},
        {&image, "width", 4, 4, 32},
        {&image, "height (colour + mask)", 8, 4, 64},
        {&image, "planes", 12, 2, 1},
        {&image, "bits", 14, 2, 32},
        {&image, "compression", 16, 4, 0},
        {&image, "image size", 20, 4, 4096},
        // icon group resource
        {&group, "reserved", 0, 2, 0},
        {&group, "type", 2, 2, 1},
        {&group, "count", 4, 2, 1},
        {&group, "width", 6, 1, 32},
        {&group, "height", 7, 1, 32},
        {&group, "colours", 8, 1, 0},
        {&group, "reserved", 9, 1, 0},
        {&group, "planes", 10, 2, 1},
        {&group, "bits", 12, 2, 32},
        {&group, "bytes", 14, 4, 4264},
        {&group, "icon number", 18, 2, 3},
    };
    for (const Field& f : fields) {
        const Bytes& b = *f.in;
        const uint32_t v = f.size == 1 ? b[f.at] : f.size == 2 ? le16(b, f.at) : le32(b, f.at);
        EXPECT_EQ(v, f.value) << f.what << " at " << f.at;
    }

    // The one-bit mask marks exactly the fully transparent pixels (rows in the same order).
    const size_t pixels = 40, mask = 40 + 4096;
    // The mask follows the 32 x 32 x 4 = 4096 bytes of colour; a 32-pixel mask row is 4 bytes,
    // already a multiple of four, so there is no row padding and 40 + 4096 + 128 = 4264 is the
    // whole blob.
    for (size_t i = 0; i < 32 * 32; ++i) {
        const bool transparent = image[pixels + 4 * i + 3] == 0;
        // The leftmost pixel of a mask byte is its top bit: pixel 9 is bit 6 of mask byte 1.
        const bool masked = (image[mask + i / 8] >> (7 - i % 8)) & 1;
        EXPECT_EQ(masked, transparent) << "pixel " << i;
    }
    EXPECT_EQ(image[pixels + 3], 0);                        // a corner is transparent
    // Pixel 16 * 32 + 16 = 528 is row 16, column 16; its alpha byte is at 40 + 4 * 528 + 3.
    EXPECT_EQ(image[pixels + 4 * (16 * 32 + 16) + 3], 255); // the middle is opaque
}

/*
 * Builds .ICO files in memory, a 6-byte header, 16-byte directory entries and one 48-byte image
 * per entry, and checks which image selectIcoImage returns for a wanted width. The choice goes by
 * the directory's width byte and takes the first match in directory order; width and bit count
 * come from the image's bitmap header, and its height is halved. Malformed or truncated files and
 * unmatched widths give an empty result, and only the chosen entry's image is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/format/bytes.h"
#include "runtime/format/ico_select.h"

using qv::ByteWriter;
using qv::IcoImage;
using qv::selectIcoImage;

namespace {

// widthByte goes into the directory's width and height bytes; bmpWidth, bmpHeight and bitCount go
// into the bitmap header, and fill lets a test tell which image came back.
struct Entry {
    uint8_t widthByte;
    int32_t bmpWidth, bmpHeight;
    uint16_t bitCount;
    uint8_t fill; // marks this entry's pixels
};

// A 40-byte bitmap header followed by a few bytes of pixels.
std::string image(const Entry& e) {
    // The header is 4 + 4 + 4 + 2 + 2 + 24 = 40 bytes, so with the 8 fill bytes each image is 48
    // bytes.
    ByteWriter w;
    w.u32(40);
    w.i32(e.bmpWidth);
    w.i32(e.bmpHeight);
    w.u16(1);
    w.u16(e.bitCount);
    w.zeros(24);
    w.out().insert(w.out().end(), 8, e.fill);
    return std::string(qv::asView(w.out()));
}

// A whole .ICO file: header, directory, then the images in entry order.
std::vector<uint8_t> ico(const std::vector<Entry>& entries, uint16_t reserved = 0,
                         uint16_t type = 1) {
    ByteWriter w;
    w.u16(reserved);
    w.u16(type);
    w.u16(static_cast<uint16_t>(entries.size()));
    // Images start right after the directory: with three entries the first lies at 6 + 48 = 54 and
    // each later one 48 bytes further. Each entry's byte count sits at entry + 8 and its offset at
    // entry + 12, which the patching tests rely on.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (const Entry& e : entries) {
        w.u8(e.widthByte);
        w.u8(e.widthByte);
        w.u8(0);
        w.u8(0);
        w.u16(1);
        w.u16(e.bitCount);
        w.u32(static_cast<uint32_t>(image(e).size()));
        w.u32(offset);
        offset += static_cast<uint32_t>(image(e).size());
    }
    for (const Entry& e : entries)
        w.bytes(image(e));
    return w.out();
}

const Entry k16a{16, 16, 32, 32, 0xA1};
const Entry k32{32, 32, 64, 32, 0xB2};
const Entry k16b{16, 16, 32, 8, 0xC3};

std::vector<uint8_t> cutTo(std::vector<uint8_t> b, size_t n) {
    b.resize(n);
    return b;
}

std::vector<uint8_t> patched(std::vector<uint8_t> b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
}

} // namespace

TEST(IcoSelect, PicksTheFirstEntryOfTheWantedWidth) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int wanted;
        const Entry* expected;
    };
    // k16a and k16b share width 16; asking for 16 with k16a ahead of k16b yields k16a, the first
    // match, and a type of 2 is accepted like 1.
    const Case cases[] = {
        {"16 and 32, ask 16", ico({k32, k16a, k16b}), 16, &k16a},
        {"16 and 32, ask 32", ico({k16a, k32, k16b}), 32, &k32},
        {"only 32, ask 16", ico({k32}), 16, nullptr},
        {"only 32, ask 32", ico({k32}), 32, &k32},
        {"cursor file", ico({k32}, 0, 2), 32, &k32},
    };
    for (const Case& c : cases) {
        std::optional<IcoImage> got = selectIcoImage(c.file.data(), c.file.size(), c.wanted);
        if (!c.expected) {
            EXPECT_FALSE(got) << c.what;
            continue;
        }
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(got->image, image(*c.expected)) << c.what;
        EXPECT_EQ(got->width, c.expected->bmpWidth) << c.what;
        EXPECT_EQ(got->height, c.expected->bmpHeight / 2) << c.what;
        EXPECT_EQ(got->bitCount, c.expected->bitCount) << c.what;
        // The image is a view into the given bytes, not a copy.
        EXPECT_GE(reinterpret_cast<const uint8_t*>(got->image.data()), c.file.data()) << c.what;
    }
}

TEST(IcoSelect, HalvesTheHeaderHeightTowardZero) {
    // The halving truncates toward zero: 65 and -65 give 32 and -32, and 1 gives 0.
    for (auto [height, half] : {std::pair{65, 32}, {64, 32}, {1, 0}, {-65, -32}}) {
        std::vector<uint8_t> f = ico({{32, 32, height, 32, 0}});
        std::optional<IcoImage> got = selectIcoImage(f.data(), f.size(), 32);
        ASSERT_TRUE(got) << height;
        EXPECT_EQ(got->height, half) << height;
    }
}

TEST(IcoSelect, GivesNothingForFilesItCannotUse) {
    const std::vector<uint8_t> good = ico({k16a, k32});
    // Start of the second directory entry, after the 6-byte header and the first 16-byte entry.
    const size_t secondEntry = 6 + 16;
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int wanted;
    };
    const Case cases[] = {
        {"no bytes", {}, 32},
        {"short header", cutTo(good, 5), 16},
        {"reserved not 0", ico({k32}, 1, 1), 32},
        {"type 3", ico({k32}, 0, 3), 32},
        {"type 0", ico({k32}, 0, 0), 32},
        {"zero entries", ico({}), 32},
        {"zero entries, image bytes follow", patched(good, 4, 0), 16},
        {"short entry", cutTo(good, secondEntry + 15), 32},
        {"entry count past the directory", patched(cutTo(good, secondEntry + 16), 4, 3), 24},
        {"short image", cutTo(good, good.size() - 1), 32},
        {"image offset past the end",
         [&] {
             std::vector<uint8_t> f = good;
             // The last byte of the second entry's offset field, set high so the offset lands far
             // past the file.
             f[secondEntry + 15] = 0x7F;
             return f;
         }(),
         32},
        {"image too short for a bitmap header",
         [&] {
             std::vector<uint8_t> f = good;
             // Makes the second entry's byte count 15, too short for the 40-byte bitmap header the
             // width and height come from.
             f[secondEntry + 8] = 15; // byte count
             f[secondEntry + 9] = 0;
             return f;
         }(),
         32},
        {"width byte 0 never matches 256", ico({{0, 256, 512, 32, 0}}), 256},
        {"width byte 0 never matches 0", ico({{0, 256, 512, 32, 0}}), 0},
        {"no such width", ico({k16a, k32}), 48},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(selectIcoImage(c.file.data(), c.file.size(), c.wanted)) << c.what;
    // A null pointer is rejected even when the size claims 100 bytes.
    EXPECT_FALSE(selectIcoImage(nullptr, 100, 32));
}

TEST(IcoSelect, AnEntryBeforeTheMatchMayPointAnywhere) {
    // Only the chosen entry's image is read.
    std::vector<uint8_t> f = ico({k16a, k32});
    // Bytes 18 and 21 are the first and last bytes of the first entry's offset; since only the
    // matching entry's image is read, the 32-wide entry is still returned.
    f[6 + 12] = 0xFF; // first entry's offset far past the end
    f[6 + 15] = 0xFF;
    std::optional<IcoImage> got = selectIcoImage(f.data(), f.size(), 32);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->image, image(k32));
}

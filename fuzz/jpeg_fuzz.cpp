// The JPEG reader on arbitrary bytes, two ways: as they are; and as the
// entropy-coded data of a picture whose frame (size, components, sampling),
// restart interval and, at times, Huffman tables also come from the input, in
// a file whose segments all hold, so that the bits reach the Huffman decoder,
// the inverse DCT, the chroma filter and the colours.
// Nothing may be read outside the input (the sanitizers watch); an accepted
// picture has its size's pixels, all opaque, grey ones grey, and bytes after
// its EOI change nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "uikit/format/jpeg_reader.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

std::optional<qv::JpegImage> readChecked(const std::string& file, bool grey) {
    std::optional<qv::JpegImage> got = qv::readJpeg(file);
    if (got) {
        check(got->width >= 1 && got->width <= qv::kMaxJpegSide);
        check(got->height >= 1 && got->height <= qv::kMaxJpegSide);
        check(got->pixels.size() == size_t(got->width) * size_t(got->height));
        for (uint32_t p : got->pixels) {
            check(p >> 24 == 0xFF);
            if (grey) check((p >> 16 & 0xFF) == (p & 0xFF) && (p >> 8 & 0xFF) == (p & 0xFF));
        }
        // What follows EOI is ignored.
        const std::optional<qv::JpegImage> again =
            qv::readJpeg(file + std::string("junk\xFF\xD9\xFF\xD8", 8));
        check(again && again->width == got->width && again->pixels == got->pixels);
    }
    return got;
}

void segment(std::string& file, uint8_t marker, const std::string& data) {
    const size_t length = data.size() + 2;
    file += {char(0xFF), char(marker), char(length >> 8), char(length)};
    file += data;
}

// A DHT table: `counts` codes of each length 1 to 16, then the symbols.
std::string table(uint8_t classAndId, const std::string& counts, const std::string& symbols) {
    return char(classAndId) + counts + symbols;
}

// The DC categories 0 to 11 as 4-bit codes; every AC symbol a baseline scan
// may use (EOB, sixteen zeros, runs 0 to 15 of sizes 1 to 10) as 8-bit codes.
std::string fixedTables() {
    std::string dcCounts(16, '\0'), acCounts(16, '\0'), dc, ac;
    dcCounts[3] = 12;
    for (int s = 0; s < 12; ++s)
        dc += char(s);
    ac += {char(0x00), char(0xF0)};
    for (int run = 0; run < 16; ++run)
        for (int size = 1; size <= 10; ++size)
            ac += char(run << 4 | size);
    acCounts[7] = char(ac.size());
    return table(0x00, dcCounts, dc) + table(0x10, acCounts, ac);
}

// A picture from the input: a flags byte (components, sampling, restart
// interval, tables from the input, data stuffed or as it is), width and height
// of 1 to 64, then the tables if asked for, and the rest as the scan's data.
std::string pictureFrom(std::string_view in) {
    auto take = [&in](size_t n) {
        std::string s(in.substr(0, std::min(n, in.size())));
        in.remove_prefix(s.size());
        s.resize(n, '\0');
        return s;
    };
    const std::string head = take(3);
    const uint8_t flags = uint8_t(head[0]);
    const bool colour = flags & 1;
    static constexpr uint8_t kLuma[4] = {0x11, 0x21, 0x12, 0x22};
    const uint8_t luma = kLuma[flags >> 1 & 3];
    const int restartInterval = flags >> 3 & 3;
    const bool ownTables = flags & 0x20, stuffed = !(flags & 0x40);
    const int w = 1 + uint8_t(head[1]) % 64, h = 1 + uint8_t(head[2]) % 64;

    std::string file{char(0xFF), char(0xD8)};
    segment(file, 0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    std::string quant{0};
    for (int k = 0; k < 64; ++k)
        quant += char(1 + k % 16);
    segment(file, 0xDB, quant);
    if (ownTables) {
        // Counts of at most 15 codes a length, so the symbols stay within the input's reach.
        for (uint8_t classAndId : {0x00, 0x10}) {
            std::string counts = take(16);
            size_t total = 0;
            for (char& c : counts) {
                c = char(uint8_t(c) % 16);
                total += uint8_t(c);
            }
            segment(file, 0xC4, table(classAndId, counts, take(total)));
        }
    } else {
        segment(file, 0xC4, fixedTables());
    }
    std::string frame{8, char(h >> 8), char(h), char(w >> 8), char(w), char(colour ? 3 : 1)};
    frame += {1, char(colour ? luma : 0x11), 0};
    if (colour) frame += {2, 0x11, 0, 3, 0x11, 0};
    segment(file, 0xC0, frame);
    if (restartInterval) segment(file, 0xDD, {0, char(restartInterval)});
    std::string scan{char(colour ? 3 : 1), 1, 0};
    if (colour) scan += {2, 0, 3, 0};
    scan += {0, 63, 0};
    segment(file, 0xDA, scan);
    for (char c : in) {
        file += c;
        if (stuffed && uint8_t(c) == 0xFF) file += '\0';
    }
    file += {char(0xFF), char(0xD9)};
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    readChecked(in, false);
    readChecked(pictureFrom(in), size && !(data[0] & 1));
    return 0;
}

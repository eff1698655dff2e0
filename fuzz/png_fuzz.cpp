// The PNG reader on arbitrary bytes, three ways: as they are; with every
// chunk's CRC put right, so that mutations get past the checksums to the
// chunk rules and the inflater; and as the scanlines of a picture whose
// header, palette and transparency also come from the input, in a file whose
// checksums all hold, so that they reach the row filters and the pixels.
// Nothing may be read outside the input (the sanitizers watch); an accepted
// picture has its size's pixels, and bytes after its IEND change nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/crc32.h"
#include "uikit/format/png_reader.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

uint32_t be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint8_t(s[at + 3]);
}

void putBe32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        s.push_back(static_cast<char>(v >> shift));
}

void setBe32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

void chunk(std::string& file, const char* type, const std::string& data) {
    putBe32(file, static_cast<uint32_t>(data.size()));
    const size_t from = file.size();
    file += type;
    file += data;
    putBe32(file, test_support::crc32(reinterpret_cast<const uint8_t*>(file.data() + from),
                                      file.size() - from));
}

std::optional<qv::PngImage> readChecked(const std::string& file) {
    std::optional<qv::PngImage> got = qv::readPng(file);
    if (got) {
        check(got->width >= 1 && got->width <= qv::kMaxPngSide);
        check(got->height >= 1 && got->height <= qv::kMaxPngSide);
        check(got->pixels.size() == size_t(got->width) * size_t(got->height));
        // What follows IEND is ignored.
        const std::optional<qv::PngImage> again = qv::readPng(file + std::string("junk\0IEND", 9));
        check(again && again->width == got->width && again->pixels == got->pixels);
    }
    return got;
}

// The input with each chunk's CRC put right, as far as whole chunks go.
std::string withCrcsRight(std::string file) {
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const uint32_t length = be32(file, at);
        if (length > file.size() - at - 12) break;
        setBe32(file, at + 8 + length,
                test_support::crc32(reinterpret_cast<const uint8_t*>(file.data() + at + 4),
                                    4 + size_t{length}));
        at += 12 + length;
    }
    return file;
}

// A picture of at most 16 x 16 from the input: colour type, width, height,
// palette entries, tRNS length, then the palette, tRNS and scanlines (zeros
// where the input runs out), each row's filter byte taken modulo 6 so that
// the unknown filter 5 turns up too. The data goes into stored blocks.
std::string pictureFrom(std::string_view in) {
    auto take = [&in](size_t n) {
        std::string s(in.substr(0, std::min(n, in.size())));
        in.remove_prefix(s.size());
        s.resize(n, '\0');
        return s;
    };
    const std::string head = take(5);
    static constexpr uint8_t kTypes[5] = {0, 2, 3, 4, 6};
    static constexpr int kChannels[5] = {1, 3, 1, 2, 4};
    const int kind = uint8_t(head[0]) % 5;
    const uint32_t w = 1 + uint8_t(head[1]) % 16, h = 1 + uint8_t(head[2]) % 16;
    const size_t paletteEntries = uint8_t(head[3]), transparency = uint8_t(head[4]) % 8;

    std::string file("\x89PNG\r\n\x1A\n", 8), ihdr;
    putBe32(ihdr, w);
    putBe32(ihdr, h);
    ihdr += std::string{char(8), char(kTypes[kind]), 0, 0, 0};
    chunk(file, "IHDR", ihdr);
    if (paletteEntries) chunk(file, "PLTE", take(3 * paletteEntries));
    if (transparency) chunk(file, "tRNS", take(transparency));

    const size_t stride = 1 + w * kChannels[kind];
    std::string raw = take(stride * h);
    for (size_t y = 0; y < h; ++y)
        raw[y * stride] = static_cast<char>(uint8_t(raw[y * stride]) % 6);
    uint32_t a = 1, b = 0;
    for (char c : raw) {
        a = (a + uint8_t(c)) % 65521;
        b = (b + a) % 65521;
    }
    std::string zlib("\x78\x01", 2);
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        zlib += static_cast<char>(at + n == raw.size());
        zlib += {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(~n),
                 static_cast<char>(~n >> 8)};
        zlib += raw.substr(at, n);
    }
    putBe32(zlib, b << 16 | a);
    chunk(file, "IDAT", zlib);
    chunk(file, "IEND", "");
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    readChecked(in);
    readChecked(withCrcsRight(in));

    const std::optional<qv::PngImage> picture = readChecked(pictureFrom(in));
    if (picture && size) {
        const int kind = data[0] % 5;
        for (uint32_t p : picture->pixels) {
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (kind == 0 || kind == 3) check(r == g && g == b); // grey, grey with alpha
        }
    }
    return 0;
}

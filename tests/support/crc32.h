// CRC-32 (the one PNG chunks and zlib use), bit by bit: the tests' and the
// fuzz targets' own, apart from the code they check.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace test_support {

inline uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    while (n--) {
        c ^= *p++;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

inline uint32_t crc32(std::string_view bytes) {
    return crc32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace test_support

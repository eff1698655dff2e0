// A small, strict reader of the PNG files the kit's pictures come as, so that
// the common ones need no system decoder: 8 bits a sample; grey, RGB,
// palette (PLTE, optional tRNS), grey with alpha and RGBA; not interlaced.
//
// It reads a file only where it can read it exactly as PNG, zlib (RFC 1950)
// and deflate (RFC 1951) define it, and declines everything else: other bit
// depths and interlacing, colour-space chunks a system decoder might apply
// (gAMA, cHRM, sRGB, iCCP, sBIT, cICP), unknown critical chunks, chunks out
// of place, any wrong CRC or Adler-32, truncation, and compressed data that
// is malformed or inflates to more or less than the picture needs. Other
// ancillary chunks are skipped; bytes after IEND are ignored.
//
// A header claiming more than kMaxPngPixels pixels, or more scanlines than
// the compressed data could inflate to, is declined before anything is
// allocated for the picture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qv {

struct PngImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // straight (not premultiplied) 0xAARRGGBB, rows top to bottom
};

inline constexpr int kMaxPngSide = 32767;
// 4096 x 4096: 64 MiB of pixels, and as much of scanlines (one byte more a row).
inline constexpr uint64_t kMaxPngPixels = uint64_t{16} << 20;
// Deflate codes at least 2 bits for a match of at most 258 bytes: no stream
// inflates to more than 1032 times its size.
inline constexpr uint64_t kMaxInflateRatio = 1032;

// The picture of a PNG file of the kinds read here, or nothing: then the caller hands the
// file to the system's decoder, which reads whatever this does not (and refuses what is broken).
std::optional<PngImage> readPng(std::string_view file);

} // namespace qv

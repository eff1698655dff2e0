// A small, strict reader of the JPEG photos the kit shows, so that the common
// ones need no system decoder: baseline and extended sequential DCT with
// Huffman coding (SOF0, SOF1), 8-bit samples, one component (grey) or three
// (YCbCr as JFIF defines it) with the chroma at full size or halved across,
// down or both (luma sampled 1x1, 2x1, 1x2 or 2x2 against chroma 1x1).
// Quantisation tables of 8- or 16-bit entries, restart intervals, fill bytes
// before markers and stuffed bytes are read; APPn and COM segments skipped.
//
// The pixels come out as the system's decoder under Wine gives them (within 2
// a channel): the accurate integer inverse DCT (13-bit constants, rounded);
// halved chroma brought to full size within the inverse DCT, each block's
// cosine series taken at twice the points (not filtered across blocks after
// the fact); then the JFIF YCbCr to RGB equations, clamped.
//
// It declines everything else, and everything it could not read exactly as
// JPEG (ITU-T T.81) and JFIF define it: progressive, lossless, hierarchical
// and arithmetic-coded files, other precisions, 2 or 4 components, other
// samplings; segments that leave the colours to a system decoder's judgement
// (Adobe APP14, an ICC profile in APP2, Exif in APP1, which may turn the
// picture); repeated component ids and RGB ones; more than one scan; a scan
// that uses a table not defined; malformed tables (a Huffman table that
// gives out more codes than its lengths allow); codes not in their table,
// coefficients past the block's end, magnitudes out of range; restart
// markers missing, out of turn or with bytes before them; entropy data that
// ends before the last block, and a missing EOI. Bytes after EOI are ignored.
//
// A header claiming more than kMaxJpegPixels pixels, or more blocks than the
// entropy-coded bytes that follow could hold (each block takes at least two
// bits: a DC code and an AC code), is declined before anything is allocated
// for the picture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qv {

struct JpegImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xFFRRGGBB, rows top to bottom
};

// The PNG reader's limits: 64 MiB of pixels at most.
inline constexpr int kMaxJpegSide = 32767;
inline constexpr uint64_t kMaxJpegPixels = uint64_t{16} << 20;

// Where the rows of a picture go as they are decoded, so that a caller that
// keeps only part of the picture, or keeps it elsewhere, needs no copy of it all.
class JpegSink {
  public:
    // The picture's size, once, before its first row; false declines the file.
    virtual bool begin(int width, int height) = 0;
    // Row y of `width` pixels 0xFFRRGGBB; every row once, top to bottom.
    virtual void row(int y, const uint32_t* pixels) = 0;

  protected:
    ~JpegSink() = default;
};

// Reads a JPEG file of the kinds read here into the sink: true once the whole
// file is read. False declines it, possibly after some rows: the caller
// drops them and hands the file to the system's decoder, which reads
// whatever this does not (and refuses what is broken).
bool readJpeg(std::string_view file, JpegSink& sink);

// The whole picture of such a file, or nothing.
std::optional<JpegImage> readJpeg(std::string_view file);

} // namespace qv

// The PNG reader: the kinds it reads and the pixels it gives, each row filter,
// each kind of deflate block, the program's own pictures, and each reason it
// declines a file (the caller then hands the file to the system's decoder).
//
// The files are built here by a small writer of the test's own: chunks with
// their CRC, zlib streams of stored blocks, and fixed and dynamic Huffman
// blocks spelt out symbol by symbol. Streams made by Python's zlib check that
// writer's reading of deflate from the other side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "uikit/format/png_reader.h"
#include "tests/host/asset_bytes.h"
#include "tests/support/crc32.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Pixels = std::vector<uint32_t>;

// Wraps the vector's bytes in a string_view without copying, so the view borrows `file`; an empty
// optional from readPng means the reader declined the file.
std::optional<qv::PngImage> read(const Bytes& file) {
    return qv::readPng(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
}

// `a` is taken by value, so the caller's vector is never changed; the result is `a` followed by
// `b`, e.g. cat({1,2},{3}) gives {1,2,3}.
Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes the most significant byte first, the order PNG uses for chunk lengths and CRCs and zlib
// uses for Adler-32; e.g. 0x0000010A gives 00 00 01 0A.
void putBe32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// ---------------------------------------------------------------- checksums, bit by bit

uint32_t adlerOf(const Bytes& b) {
    // Both sums are kept modulo 65521 at every step, so neither can overflow. Example: bytes {1,
    // 2} give s1 = 2, s2 = 2, then s1 = 4, s2 = 6, so the result is 0x00060004. An empty input
    // gives 1.
    uint32_t s1 = 1, s2 = 0;
    for (uint8_t v : b) {
        s1 = (s1 + v) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    return s2 << 16 | s1;
}

// ---------------------------------------------------------------- chunks

struct Chunk {
    // Written byte for byte and never checked, so a test can use a name that is not four letters,
    // such as "tE1t".
    std::string type;
    Bytes data;
    // When set, the stored CRC differs from the right one in exactly one bit; everything else in
    // the chunk stays valid.
    bool badCrc = false;
};

// Lays out length, type, data, CRC. The length counts only the data, and the CRC covers the type
// and the data but not the length.
Bytes chunkBytes(const Chunk& c) {
    Bytes out;
    putBe32(out, static_cast<uint32_t>(c.data.size()));
    out.insert(out.end(), c.type.begin(), c.type.end());
    out.insert(out.end(), c.data.begin(), c.data.end());
    // The +4 and -4 skip the four length bytes already in `out`.
    const uint32_t crc = test_support::crc32(out.data() + 4, out.size() - 4);
    // XOR with 0x00010000 flips bit 16 only, so a chunk with `badCrc` is otherwise identical to a
    // good one.
    putBe32(out, c.badCrc ? crc ^ 0x00010000u : crc);
    return out;
}

// Byte 4 is '\r'; the "signature" decline case turns it into '\n'.
const Bytes kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Chunks are emitted in exactly the given order with nothing checked, so tests can build files
// with chunks misplaced, repeated or absent.
Bytes pngOf(const std::vector<Chunk>& chunks) {
    Bytes out = kSignature;
    for (const Chunk& c : chunks)
        out = cat(out, chunkBytes(c));
    return out;
}

// The values stored in IHDR's colour-type byte (offset 9 of its data).
enum : uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

// Builds the 13 data bytes: width and height big-endian, then depth and colour type, then three
// zero bytes. Depth defaults to 8, the only depth the other helpers write data for.
Chunk ihdr(uint32_t w, uint32_t h, uint8_t colourType, uint8_t depth = 8) {
    Bytes d;
    putBe32(d, w);
    putBe32(d, h);
    d.insert(d.end(), {depth, colourType, 0, 0, 0}); // deflate, adaptive filters, no interlace
    return {"IHDR", d};
}
// IHDR's data: 4 width, 4 height, depth, colour type, compression, filter, interlace.
Chunk withByte(Chunk c, size_t at, uint8_t value) {
    // `at` throws for an offset past the 13 bytes. Tests use it on offsets 9 to 12 (colour type,
    // compression, filter, interlace) to change one field and keep the rest.
    c.data.at(at) = value;
    return c;
}
// IEND carries no data; its CRC is still computed over the four type letters.
const Chunk kIend{"IEND", {}};

// ---------------------------------------------------------------- zlib and deflate

// A zlib stream: a header with window 2^(CINFO+8) and check bits that fit,
// the deflate data, and the Adler-32 of `raw`.
Bytes zlibOf(const Bytes& deflate, const Bytes& raw, uint8_t cmf = 0x78) {
    // FLG is the smallest value that makes CMF * 256 + FLG a multiple of 31, with FDICT and the
    // level bits zero. For 0x78: 30720 % 31 = 30, so FLG = 1 and 30721 = 31 * 991. The outer % 31
    // yields 0 rather than 31 when the remainder is already 0. The checksum is taken over `raw`
    // rather than over what the deflate data decodes to, which lets tests pair a stream with a
    // different checksum.
    Bytes out{cmf, static_cast<uint8_t>((31 - (cmf * 256) % 31) % 31)};
    out = cat(out, deflate);
    putBe32(out, adlerOf(raw));
    return out;
}

// Packs bits into bytes starting at each byte's least significant bit, as deflate does. `used_`
// counts every bit written so far, so used_ % 8 is the position inside the last byte of `out_`.
class BitWriter {
  public:
    // A number: `count` bits of `value`, least significant first.
    void bits(uint32_t value, int count) {
        // Bits of `value` above `count` are ignored; e.g. bits(5, 3) writes 1, 0, 1.
        for (int i = 0; i < count; ++i)
            bit((value >> i) & 1);
    }
    // A Huffman code: its most significant bit first.
    void code(uint32_t code, int length) {
        // Deflate packs Huffman codes starting from their top bit; e.g. code(6, 3) writes 1, 1, 0,
        // the reverse of what bits(6, 3) writes.
        for (int i = length - 1; i >= 0; --i)
            bit((code >> i) & 1);
    }
    // Pads with zero bits up to the next byte boundary; does nothing when already aligned.
    void align() {
        while (used_ % 8)
            bit(0);
    }
    void bytes(const Bytes& b) {
        // Aligning first means each byte lands whole in one output byte, as stored-block data
        // must.
        align();
        for (uint8_t v : b)
            bits(v, 8);
    }
    Bytes done() {
        // The final partial byte is padded with zeros, which is how the deflate stream ends before
        // the Adler-32.
        align();
        return out_;
    }

  private:
    void bit(uint32_t b) {
        // A fresh zero byte is appended when the previous one is full, so bits are only ever ORed
        // into zeros. Example: after 3 bits, the next bit goes into bit 3 of the same byte.
        if (used_ % 8 == 0) out_.push_back(0);
        out_.back() = static_cast<uint8_t>(out_.back() | b << (used_ % 8));
        ++used_;
    }
    Bytes out_;
    size_t used_ = 0;
};

// Block header bits BFINAL then BTYPE 00, then zero padding to a byte boundary before LEN and
// NLEN. LEN is written in 16 bits, so callers keep `data` at or below 65535 bytes, as zlibStored
// does.
void storedBlock(BitWriter& w, const Bytes& data, bool last) {
    w.bits(last, 1);
    w.bits(0, 2);
    w.align();
    const auto n = static_cast<uint32_t>(data.size());
    w.bits(n, 16);
    // NLEN is the ones' complement of LEN; for 18 bytes LEN is 0x0012 and NLEN 0xFFED, both low
    // byte first.
    w.bits(~n & 0xFFFF, 16);
    w.bytes(data);
}

// `raw` in stored blocks of at most `block` bytes.
Bytes zlibStored(const Bytes& raw, size_t block = 65535) {
    // The do-while writes at least one block, so an empty `raw` still becomes one final, empty
    // stored block. Only the block that reaches the end of `raw` is marked final; e.g. 18 bytes
    // with `block` 1 give 18 blocks, the last one final.
    BitWriter w;
    size_t at = 0;
    do {
        const size_t n = std::min(block, raw.size() - at);
        storedBlock(w, Bytes(raw.begin() + at, raw.begin() + at + n), at + n == raw.size());
        at += n;
    } while (at < raw.size());
    return zlibOf(w.done(), raw);
}

// A canonical Huffman code (RFC 1951, 3.2.2): codes handed out in order of
// length, then symbol.
struct Code {
    // `lengths` is indexed by symbol, with 0 meaning the symbol has no code; `codes` holds each
    // symbol's code, right-aligned.
    std::vector<int> lengths;
    std::vector<uint32_t> codes;
};
Code codeOf(const std::vector<int>& lengths) {
    // For each length 1 to 15 in turn, hands consecutive values to the symbols of that length in
    // symbol order, then shifts `next` left for the next length. Example: lengths {2, 1, 3, 3}
    // give symbol 1 code 0, symbol 0 code 10, symbols 2 and 3 codes 110 and 111. Completeness is
    // not checked, so over-subscribed or incomplete sets of lengths still produce codes to write
    // with.
    Code c{lengths, std::vector<uint32_t>(lengths.size())};
    uint32_t next = 0;
    for (int len = 1; len <= 15; ++len, next <<= 1)
        for (size_t s = 0; s < lengths.size(); ++s)
            if (lengths[s] == len) c.codes[s] = next++;
    return c;
}
// A symbol's code; nothing for a symbol without one (broken streams only).
void put(BitWriter& w, const Code& c, int symbol) {
    // Writes nothing for a symbol beyond the table or of length 0; tests rely on this to drop the
    // end-of-block code or a match's distance.
    if (symbol < static_cast<int>(c.lengths.size()) && c.lengths[symbol])
        w.code(c.codes[symbol], c.lengths[symbol]);
}

Code fixedLiterals() {
    // RFC 1951, 3.2.6: 0-143 8 bits, 144-255 9, 256-279 7, 280-287 8. All 288 symbols get codes,
    // including 286 and 287, which valid data never uses, so tests can write them.
    std::vector<int> lengths(288);
    for (int s = 0; s < 288; ++s)
        lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    return codeOf(lengths);
}
Code fixedDistances() {
    // 32 five-bit codes, so distance symbols 30 and 31, which have no meaning, can still be
    // written.
    return codeOf(std::vector<int>(32, 5));
}

// RFC 1951, 3.2.5.
const int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
// Extra bits by length symbol minus 257. Symbol 285 means 258 with no extra bits, while symbol 284
// with all 5 extra bits set would also reach 227 + 31 = 258; one decline case writes exactly that.
const int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Symbol d covers distances kDistanceBase[d] to kDistanceBase[d] + 2^kDistanceExtra[d] - 1; e.g.
// symbol 15 covers 193 to 256 with 6 extra bits.
const int kDistanceBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                               33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// One step of a Huffman block: a literal or a match; or, to break a stream,
// a symbol of either code or bare extra bits, spelt as they are.
struct Token {
    // For Literal `a` is the byte; for Match `a` is the length and `b` the distance; for the two
    // symbol kinds `a` is the symbol; for ExtraBits `a` is the value and `b` the bit count.
    enum Kind { Literal, Match, LengthSymbol, DistanceSymbol, ExtraBits } kind;
    int a = 0, b = 0;
};
Token lit(int v) {
    return {Token::Literal, v};
}
Token match(int length, int distance) {
    return {Token::Match, length, distance};
}
Token lengthSymbol(int s) {
    return {Token::LengthSymbol, s};
}
Token distanceSymbol(int s) {
    return {Token::DistanceSymbol, s};
}
// Bare extra bits pair with lengthSymbol and distanceSymbol to spell a match field by field,
// including spellings that Match itself never produces.
Token extraBits(int value, int count) {
    return {Token::ExtraBits, value, count};
}

// The tokens, then the end of the block.
void symbols(BitWriter& w, const std::vector<Token>& tokens, const Code& literals,
             const Code& distances) {
    for (const Token& t : tokens) {
        switch (t.kind) {
        // A bare length symbol goes through the literal/length code just as a literal does, with
        // no extra bits or distance added; the test supplies those as further tokens.
        case Token::Literal:
        case Token::LengthSymbol:
            put(w, literals, t.a);
            break;
        case Token::DistanceSymbol:
            put(w, distances, t.a);
            break;
        case Token::ExtraBits:
            w.bits(static_cast<uint32_t>(t.a), t.b);
            break;
        case Token::Match: {
            // Scans down from symbol 285 to the largest base not above the length; lengths run
            // from 3 to 258. Examples: 5 finds base 5, symbol 259, no extra bits; 11 finds base
            // 11, symbol 265, one extra bit of value 0; 258 finds symbol 285.
            int l = 28;
            while (kLengthBase[l] > t.a)
                --l;
            put(w, literals, 257 + l);
            w.bits(static_cast<uint32_t>(t.a - kLengthBase[l]), kLengthExtra[l]);
            // Same search for the distance, which must be at least 1. Examples: 3 gives symbol 2;
            // 9 gives symbol 6 and two extra bits of value 0; 256 gives symbol 15 with 6 extra
            // bits of value 63; 257 gives symbol 16 with 7 extra bits of value 0.
            int d = 29;
            while (kDistanceBase[d] > t.b)
                --d;
            put(w, distances, d);
            w.bits(static_cast<uint32_t>(t.b - kDistanceBase[d]), kDistanceExtra[d]);
            break;
        }
        }
    }
    // The end-of-block symbol always follows the tokens; when it has no code, nothing is written
    // and the block runs on into padding.
    put(w, literals, 256);
}

void fixedBlock(BitWriter& w, const std::vector<Token>& tokens, bool last = true) {
    // BTYPE 01. Both fixed codes are rebuilt on every call; they depend on nothing else.
    w.bits(last, 1);
    w.bits(1, 2);
    symbols(w, tokens, fixedLiterals(), fixedDistances());
}

// The order in which the 19 code-length code lengths are stored in a dynamic header (RFC 1951,
// 3.2.7).
const int kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A dynamic block's codes as stored: both codes' lengths (257 to 288 and 1 to
// 32 of them, as many as the header counts), the code-length code, and how
// the lengths are spelt with it. Tests break one part at a time.
struct DynamicCodes {
    // Its size sets HLIT (size - 257, 5 bits), so 287 entries give HLIT 30 and 286 is the largest
    // count deflate permits.
    std::vector<int> literalLengths;
    // Its size sets HDIST (size - 1), so 31 entries give 30, one more than deflate permits.
    std::vector<int> distanceLengths;
    // Its lengths by symbol: the first 13 in stored order get 4 bits, the
    // last 6 get 5 (a complete code).
    std::vector<int> codeLengthLengths = {4, 5, 5, 5, 4, 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 4, 4, 4};
    // Code-length symbols with their extra bits; empty: spelt from the
    // lengths, with runs as repeats (16, 17, 18).
    std::vector<std::pair<int, int>> spelling;
};

std::vector<std::pair<int, int>> spell(const std::vector<int>& all) {
    // Run-length spells the joined literal and distance lengths, so a run may cross from one list
    // into the other. Zero runs of 3 or more become symbol 17 (3 to 10, extra n - 3) or 18 (11 to
    // 138, extra n - 11); e.g. 99 zeros give {18, 88}.
    std::vector<std::pair<int, int>> out;
    for (size_t i = 0; i < all.size();) {
        size_t run = 1;
        while (i + run < all.size() && all[i + run] == all[i])
            ++run;
        if (all[i] == 0 && run >= 3) {
            const int n = static_cast<int>(std::min<size_t>(run, 138));
            out.push_back(n >= 11 ? std::pair{18, n - 11} : std::pair{17, n - 3});
            i += static_cast<size_t>(n);
            continue;
        }
        // Any other run is written once as itself, then repeated with symbol 16 in pieces of 3 to
        // 6. Example: eight 5s give {5,0}, {16,3} (six more), and the eighth 5 is written plainly
        // on the next pass, since a leftover of 1 or 2 is too short for a repeat.
        out.push_back({all[i], 0});
        ++i;
        for (--run; run >= 3;) {
            const int n = static_cast<int>(std::min<size_t>(run, 6));
            out.push_back({16, n - 3});
            i += static_cast<size_t>(n);
            run -= static_cast<size_t>(n);
        }
    }
    return out;
}

void dynamicBlock(BitWriter& w, const DynamicCodes& c, const std::vector<Token>& tokens,
                  bool last = true) {
    // Writes the header in order: BFINAL, BTYPE 10, HLIT, HDIST, then HCLEN fixed at 15, so all 19
    // code-length code lengths are sent, 3 bits each, in kCodeLengthOrder.
    w.bits(last, 1);
    w.bits(2, 2);
    w.bits(static_cast<uint32_t>(c.literalLengths.size() - 257), 5);
    w.bits(static_cast<uint32_t>(c.distanceLengths.size() - 1), 5);
    w.bits(19 - 4, 4);
    for (int s : kCodeLengthOrder)
        w.bits(static_cast<uint32_t>(c.codeLengthLengths[s]), 3);
    // Code-length symbols are coded with a code built from the stored lengths, so a broken
    // codeLengthLengths changes both the header and the codes used after it.
    const Code codeLengths = codeOf(c.codeLengthLengths);
    std::vector<int> all = c.literalLengths;
    all.insert(all.end(), c.distanceLengths.begin(), c.distanceLengths.end());
    // An explicit `spelling` replaces the one derived from the lengths. Symbols 16, 17 and 18 are
    // followed by 2, 3 and 7 extra bits respectively.
    for (const auto& [symbol, extra] : c.spelling.empty() ? spell(all) : c.spelling) {
        put(w, codeLengths, symbol);
        if (symbol >= 16)
            w.bits(static_cast<uint32_t>(extra), symbol == 16 ? 2 : symbol == 17 ? 3 : 7);
    }
    // The tokens are coded with codes built from the lengths as given, so a test that breaks a
    // length also changes how the block's data is written.
    symbols(w, tokens, codeOf(c.literalLengths), codeOf(c.distanceLengths));
}

// Codes for any bytes and short matches: literals 9 bits, end of block 2,
// lengths 3 to 10 5 bits; distances 4 and 5 bits.
DynamicCodes generalCodes() {
    // Both codes are complete. Literal/length: 256 nine-bit literals fill 1/2, end of block 1/4,
    // and symbols 257-264 (lengths 3 to 10, no extra bits) 8/32 = 1/4. Distances: two 4-bit codes
    // fill 1/8 and 28 five-bit ones 7/8.
    DynamicCodes c;
    c.literalLengths.assign(265, 9);
    c.literalLengths[256] = 2;
    std::fill(c.literalLengths.begin() + 257, c.literalLengths.end(), 5);
    c.distanceLengths.assign(30, 5);
    c.distanceLengths[0] = c.distanceLengths[1] = 4;
    return c;
}

// ---------------------------------------------------------------- pictures

uint32_t grey(uint8_t v) {
    // Copies `v` into red, green and blue with full alpha; e.g. 0x80 gives 0xFF808080.
    return 0xFF000000u | v * 0x010101u;
}

// Scanlines of filter 0: `w` x `h` grey pixels.
Bytes greyRows(int w, int h, const std::function<uint8_t(int, int)>& at) {
    // Each row is a filter byte 0 followed by `w` samples, so the result holds h * (w + 1) bytes.
    Bytes raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x)
            raw.push_back(at(x, y));
    }
    return raw;
}

// The pixels of grey scanlines of filter 0.
Pixels greyPixels(const Bytes& raw, int w) {
    // Drops every byte whose index is a multiple of w + 1, i.e. each row's filter byte; for w = 8,
    // indices 0, 9 and 18.
    Pixels out;
    for (size_t i = 0; i < raw.size(); ++i)
        if (i % static_cast<size_t>(w + 1)) out.push_back(grey(raw[i]));
    return out;
}

Bytes pngWith(int w, int h, uint8_t colourType, const Bytes& zlib,
              const std::vector<Chunk>& beforeData = {}) {
    // The file is IHDR at depth 8, the given chunks, a single IDAT holding all of `zlib`, then
    // IEND.
    std::vector<Chunk> chunks{ihdr(static_cast<uint32_t>(w), static_cast<uint32_t>(h), colourType)};
    chunks.insert(chunks.end(), beforeData.begin(), beforeData.end());
    chunks.push_back({"IDAT", zlib});
    chunks.push_back(kIend);
    return pngOf(chunks);
}

// An ASSERT failure returns from this helper only, so the calling test's loop goes on with its
// next case.
void expectPicture(const std::optional<qv::PngImage>& got, int w, int h, const Pixels& pixels) {
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->width, w);
    EXPECT_EQ(got->height, h);
    ASSERT_EQ(got->pixels.size(), pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(got->pixels[i], pixels[i]) << std::hex << "pixel " << i;
}

} // namespace

TEST(PngReaderTest, ReadsEachColourTypeAsStraightArgb) {
    // Three entries: (10,20,30), (40,50,60), (70,80,90).
    const Chunk palette{"PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90}};
    Bytes fullPalette; // 256 entries, entry i is (i, 255 - i, 7)
    for (int i = 0; i < 256; ++i)
        fullPalette.insert(fullPalette.end(), {uint8_t(i), uint8_t(255 - i), 7});
    // Each case is a 2 x 2 picture of filter-0 rows. Pixels are 0xAARRGGBB with straight alpha: a
    // tRNS match makes only the alpha zero and keeps the colour, e.g. grey 0x80 with a key of
    // 0x0080 becomes 0x00808080. For RGB, a pixel that matches the key in two samples stays
    // opaque. A shorter palette tRNS leaves later entries opaque; entry 128 of the full palette is
    // (128, 127, 7), giving 0xFF807F07.
    const struct {
        const char* what;
        uint8_t colourType;
        std::vector<Chunk> chunks; // before IDAT
        Bytes raw;                 // 2 x 2, filter 0
        Pixels pixels;
    } cases[] = {
        {"grey",
         kGrey,
         {},
         {0, 0x00, 0x80, 0, 0xFF, 0x12},
         {grey(0), grey(0x80), grey(0xFF), grey(0x12)}},
        {"grey, one grey transparent",
         kGrey,
         {{"tRNS", {0, 0x80}}},
         {0, 0x00, 0x80, 0, 0x81, 0x80},
         {grey(0), 0x00808080, grey(0x81), 0x00808080}},
        {"RGB",
         kRgb,
         {},
         {0, 10, 20, 30, 40, 50, 60, 0, 70, 80, 90, 255, 0, 1},
         {0xFF0A141E, 0xFF28323C, 0xFF46505A, 0xFFFF0001}},
        {"RGB, one colour transparent, the others opaque even where two samples match",
         kRgb,
         {{"tRNS", {0, 40, 0, 50, 0, 60}}},
         {0, 40, 50, 60, 40, 50, 61, 0, 40, 51, 60, 41, 50, 60},
         {0x0028323C, 0xFF28323D, 0xFF28333C, 0xFF29323C}},
        {"RGB with a suggested palette, which is not used",
         kRgb,
         {palette},
         {0, 0, 0, 0, 1, 1, 1, 0, 2, 2, 2, 3, 3, 3},
         {0xFF000000, 0xFF010101, 0xFF020202, 0xFF030303}},
        {"palette",
         kPalette,
         {palette},
         {0, 0, 1, 0, 2, 1},
         {0xFF0A141E, 0xFF28323C, 0xFF46505A, 0xFF28323C}},
        {"palette, tRNS shorter than the palette: the rest opaque",
         kPalette,
         {palette, {"tRNS", {0x00, 0x80}}},
         {0, 0, 1, 0, 2, 1},
         {0x000A141E, 0x8028323C, 0xFF46505A, 0x8028323C}},
        {"palette of 256 entries, the last one used",
         kPalette,
         {{"PLTE", fullPalette}},
         {0, 255, 0, 0, 128, 254},
         {0xFFFF0007, 0xFF00FF07, 0xFF807F07, 0xFFFE0107}},
        {"grey with alpha",
         kGreyAlpha,
         {},
         {0, 0x80, 0x40, 0x00, 0x00, 0, 0xFF, 0xFF, 0x10, 0x01},
         {0x40808080, 0x00000000, 0xFFFFFFFF, 0x01101010}},
        {"RGBA, straight: colours of transparent pixels kept",
         kRgba,
         {},
         {0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0xFF, 0xFE, 0xFD, 0xFC, 10, 20, 30, 0xFF},
         {0x04010203, 0x00050607, 0xFCFFFEFD, 0xFF0A141E}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case goes through a single stored block, so only colour handling varies here.
        expectPicture(read(pngWith(2, 2, c.colourType, zlibStored(c.raw), c.chunks)), 2, 2,
                      c.pixels);
    }
}

namespace {

int paethOf(int a, int b, int c) {
    // Predicts p = a + b - c and returns whichever of a, b, c is nearest, ties going to a, then b.
    // Example: a = 10, b = 20, c = 15 give p = 15, distances 5, 5 and 0, so c.
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The bytes of one row as an encoder filters them.
Bytes filtered(int filter, const Bytes& row, const Bytes& above, size_t bpp) {
    // The output starts with the filter byte. `a` is the byte `bpp` back in the same row, `b` the
    // byte above, `c` the byte above and `bpp` back, with 0 before the row's start. Filter 0
    // predicts 0, so the row is copied unchanged.
    Bytes out{static_cast<uint8_t>(filter)};
    for (size_t i = 0; i < row.size(); ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0, b = above[i], c = i >= bpp ? above[i - bpp] : 0;
        const int predicted = filter == 1   ? a
                              : filter == 2 ? b
                              : filter == 3 ? (a + b) / 2
                              : filter == 4 ? paethOf(a, b, c)
                                            : 0;
        // The cast wraps the difference modulo 256, as PNG filters require; e.g. 5 - 200 is stored
        // as 61.
        out.push_back(static_cast<uint8_t>(row[i] - predicted));
    }
    return out;
}

} // namespace

TEST(PngReaderTest, UndoesEachRowFilter) {
    // Pixels from a fixed sequence with large steps, so that sums wrap and
    // Paeth's predictor picks left, above and upper left in turn.
    const int w = 5, h = 5;
    // A linear congruential sequence taking bits 16 to 23 of each 32-bit state, so the values are
    // fixed from run to run. `samples` is sized for 4 bytes a pixel; grey and RGB use only its
    // start.
    uint32_t seed = 12345;
    Bytes samples(w * h * 4);
    for (uint8_t& s : samples) {
        seed = seed * 1103515245u + 12345u;
        s = static_cast<uint8_t>(seed >> 16);
    }
    const struct {
        uint8_t colourType;
        size_t bpp;
        std::function<uint32_t(const uint8_t*)> pixel;
    } kinds[] = {
        {kGrey, 1, [](const uint8_t* s) { return grey(s[0]); }},
        {kRgb, 3,
         [](const uint8_t* s) { return 0xFF000000u | uint32_t(s[0]) << 16 | s[1] << 8 | s[2]; }},
        {kRgba, 4,
         [](const uint8_t* s) {
             // RGBA samples arrive as R, G, B, A and are rearranged with alpha on top.
             return uint32_t(s[3]) << 24 | uint32_t(s[0]) << 16 | s[1] << 8 | s[2];
         }},
    };
    // Filter f on every row, then each row its own filter (-1).
    for (int f = -1; f <= 4; ++f)
        for (const auto& k : kinds) {
            SCOPED_TRACE("filter " + std::to_string(f) + ", bytes a pixel " +
                         std::to_string(k.bpp));
            // Rows hold no filter byte here; `filtered` adds it.
            const size_t rowBytes = w * k.bpp;
            // The first row is predicted from a row of zeros, as PNG treats the row above the
            // first.
            Bytes raw, above(rowBytes, 0);
            Pixels pixels;
            for (int y = 0; y < h; ++y) {
                const Bytes row(samples.begin() + y * rowBytes,
                                samples.begin() + (y + 1) * rowBytes);
                // With f = -1, row y uses filter y % 5, so the five rows use filters 0 to 4 once
                // each, and each later row's prediction depends on an earlier row decoded by a
                // different filter.
                raw = cat(raw, filtered(f < 0 ? y % 5 : f, row, above, k.bpp));
                for (size_t x = 0; x < rowBytes; x += k.bpp)
                    pixels.push_back(k.pixel(&row[x]));
                // The next row is predicted from this row's unfiltered bytes, not from its
                // filtered ones.
                above = row;
            }
            expectPicture(read(pngWith(w, h, k.colourType, zlibStored(raw))), w, h, pixels);
        }
}

namespace {

// 8 x 3 grey, spelt with overlapping matches (distance below the length).
const Bytes kRawA = {0, 1, 2, 3, 1, 2, 3,   1,   2,   0,   1,   2,   3, 1,
                     2, 3, 1, 2, 0, 1, 200, 200, 200, 200, 200, 200, 7};
// Traced: four literals give 0,1,2,3; match(5,3) adds 1,2,3,1,2, completing row 0; match(11,9)
// copies row 0 and, overlapping, the first two bytes it has just written; then 200, five more 200s
// from distance 1, and 7, which makes 27 bytes.
const std::vector<Token> kTokensA = {lit(0),       lit(1),   lit(2),      lit(3), match(5, 3),
                                     match(11, 9), lit(200), match(5, 1), lit(7)};

// 9 x 2 grey whose literal/length code has codes of every length from 1 to
// 15 bits: literal 0 one bit, end of block 2, length 4 (symbol 258) 3,
// literals 100 to 110 4 to 14, literals 200 and 201 15 bits each.
const Bytes kRawB = {0, 100, 101, 102, 103, 104, 105, 106, 107, 108,
                     0, 109, 110, 200, 201, 200, 201, 200, 201, 0};
// The literal/length code is complete: 1/2 + 1/4 + 1/8 for lengths 1 to 3, 1/8 - 1/32768 for
// lengths 4 to 14, and 2/32768 for the two 15-bit codes. 259 entries give HLIT 2; the four 2-bit
// distance codes also fill their code.
DynamicCodes codesB() {
    DynamicCodes c;
    c.literalLengths.assign(259, 0);
    c.literalLengths[0] = 1;
    c.literalLengths[256] = 2;
    c.literalLengths[258] = 3;
    for (int i = 0; i <= 10; ++i)
        c.literalLengths[100 + i] = 4 + i;
    c.literalLengths[200] = c.literalLengths[201] = 15;
    c.distanceLengths = {2, 2, 2, 2};
    return c;
}
std::vector<Token> tokensB() {
    // Row 0 is literals 0 and 100 to 108; row 1 starts with 0, 109, 110, 200, 201, then match(4,2)
    // repeats 200, 201 twice (length symbol 258, distance symbol 1), and a final literal 0 is the
    // last pixel.
    std::vector<Token> t{lit(0)};
    for (int v = 100; v <= 108; ++v)
        t.push_back(lit(v));
    for (int v : {0, 109, 110, 200, 201})
        t.push_back(lit(v));
    t.push_back(match(4, 2));
    t.push_back(lit(0));
    return t;
}

// 32 x 8 grey; Python's zlib made the three streams below from its scanlines:
// raw = bytes of rows [0] + [grey(x, y) for x in range(32)], then
//   fixed:   compressobj(9, DEFLATED, -15, 9, Z_FIXED), one fixed block;
//   dynamic: compressobj(9, DEFLATED, -15), one dynamic block;
//   mixed:   rows 0-4 at level 9 with Z_SYNC_FLUSH (a dynamic block and an empty
//            stored one), rows 5-6 at level 0 with Z_SYNC_FLUSH (a stored block of
//            the rows, an empty one), row 7 with Z_FIXED and Z_FINISH (the final
//            block, fixed), back to back;
// each behind 78 DA with the Adler-32 of raw, and checked with zlib.decompress.
uint8_t greyC(int x, int y) {
    // Values (x^2 + 7y) mod 13, times 19, so every sample is one of 0, 19, ..., 228.
    return static_cast<uint8_t>((x * x + 7 * y) % 13 * 19);
}
const Bytes kPythonFixedC = {
    0x78, 0xDA, 0x63, 0x60, 0x10, 0xF6, 0x59, 0x6D, 0xF9, 0x64, 0xDF, 0xBE, 0x27, 0x96, 0xAB, 0x7D,
    0x84, 0xB1, 0x70, 0x18, 0x5A, 0x67, 0x5C, 0xB4, 0xDC, 0x57, 0xE4, 0xE3, 0x53, 0xB4, 0xCF, 0xF2,
    0xE2, 0x0C, 0x2C, 0x1C, 0x06, 0x61, 0xB5, 0xF8, 0x7D, 0x3E, 0x0C, 0x17, 0x2F, 0x32, 0xF8, 0xEC,
    0x8B, 0x57, 0xC3, 0xC2, 0x61, 0x98, 0xB1, 0xFA, 0x89, 0xCF, 0xC5, 0xD6, 0xF8, 0xF8, 0xD6, 0x8B,
    0x3E, 0x4F, 0x56, 0x63, 0xE1, 0x30, 0xA8, 0x59, 0x16, 0x5D, 0x8C, 0x17, 0x7E, 0xF2, 0x44, 0x38,
    0xFE, 0x62, 0x91, 0x25, 0x16, 0x0E, 0xC3, 0xEA, 0x7D, 0x0C, 0xF1, 0x4F, 0x66, 0x14, 0x15, 0xCD,
    0x78, 0x12, 0xCF, 0xB0, 0x0F, 0x0B, 0x87, 0xC1, 0xD2, 0xA7, 0xF5, 0x49, 0x91, 0x1A, 0x03, 0x83,
    0x5A, 0xD1, 0x93, 0x56, 0x1F, 0x6C, 0x9C, 0x7D, 0x17, 0x85, 0x8B, 0x18, 0x56, 0xB7, 0xB6, 0xAE,
    0x66, 0x28, 0x12, 0xBE, 0x88, 0x85, 0x03, 0x00, 0x65, 0x03, 0x76, 0x03};
const Bytes kPythonDynamicC = {
    0x78, 0xDA, 0x6D, 0xC7, 0xC1, 0x00, 0x00, 0x40, 0x08, 0x04, 0xC0, 0x75, 0xC8, 0xE1,
    0x1C, 0x72, 0xC8, 0x21, 0x87, 0x1C, 0x72, 0xC8, 0x21, 0x87, 0x1C, 0x72, 0x58, 0x90,
    0x13, 0x68, 0x7E, 0x03, 0x88, 0xB5, 0x72, 0x86, 0xDA, 0x26, 0x47, 0x90, 0xB5, 0x3A,
    0x61, 0x16, 0xA3, 0x5B, 0x47, 0x20, 0xCF, 0xC7, 0xB0, 0x0B, 0x1B, 0x7F, 0x47, 0x50,
    0x4D, 0xDB, 0x74, 0xCF, 0x35, 0xF6, 0x11, 0x3C, 0x8D, 0x75, 0x21, 0xC5, 0x37, 0xF4,
    0x08, 0x7A, 0xE0, 0xAC, 0x88, 0xA2, 0x63, 0x8E, 0x40, 0x2D, 0x19, 0x0F, 0x78, 0xC1,
    0xB4, 0x2B, 0xB3, 0x12, 0xE8, 0xCC, 0x46, 0xC8, 0x1E, 0xF9, 0x65, 0x03, 0x76, 0x03};
const Bytes kPythonMixedC = {
    0x78, 0xDA, 0x6C, 0xC7, 0xD1, 0x00, 0x00, 0x30, 0x08, 0x04, 0xD0, 0x73, 0xC8, 0x61, 0x0E, 0x39,
    0x9C, 0x43, 0x0E, 0x39, 0xCC, 0x61, 0x0E, 0x39, 0xE4, 0x70, 0x0E, 0x81, 0x4C, 0xA0, 0xF7, 0xF7,
    0x00, 0x63, 0xF9, 0x74, 0x8F, 0x17, 0x6D, 0x09, 0xEE, 0x93, 0x77, 0x92, 0xD9, 0xAE, 0xB7, 0x04,
    0x76, 0xA2, 0x09, 0x09, 0xEC, 0x38, 0x4B, 0xF0, 0x6A, 0xA8, 0x1B, 0x71, 0xC5, 0xA9, 0x25, 0x38,
    0x9E, 0x0A, 0x9B, 0xB1, 0x50, 0xFA, 0x92, 0x0F, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x42, 0x00, 0xBD,
    0xFF, 0x00, 0xAB, 0xBE, 0x00, 0x5F, 0xE4, 0x98, 0x72, 0x72, 0x98, 0xE4, 0x5F, 0x00, 0xBE, 0xAB,
    0xBE, 0x00, 0x5F, 0xE4, 0x98, 0x72, 0x72, 0x98, 0xE4, 0x5F, 0x00, 0xBE, 0xAB, 0xBE, 0x00, 0x5F,
    0xE4, 0x98, 0x00, 0x39, 0x4C, 0x85, 0xE4, 0x72, 0x26, 0x00, 0x00, 0x26, 0x72, 0xE4, 0x85, 0x4C,
    0x39, 0x4C, 0x85, 0xE4, 0x72, 0x26, 0x00, 0x00, 0x26, 0x72, 0xE4, 0x85, 0x4C, 0x39, 0x4C, 0x85,
    0xE4, 0x72, 0x26, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x63, 0xD8, 0x77, 0x51, 0xB8, 0x88, 0x61, 0x75,
    0x6B, 0xEB, 0x6A, 0x86, 0x22, 0xE1, 0x8B, 0x58, 0x38, 0x00, 0x65, 0x03, 0x76, 0x03};

// The header's CMF defaults to 0x78; matchBack passes 0x08, CINFO 0, a window of 2^8 = 256 bytes.
Bytes fixedStream(const Bytes& raw, const std::vector<Token>& tokens, uint8_t cmf = 0x78) {
    BitWriter w;
    fixedBlock(w, tokens);
    return zlibOf(w.done(), raw, cmf);
}

// 300 x 1 grey: the bytes 0 to 255, then a match `back` bytes back, in a
// stream whose header gives a window of 256 bytes.
struct WindowCase {
    // `raw` is the expected scanlines and `zlib` the stream meant to produce them.
    Bytes raw;
    Bytes zlib;
};

WindowCase matchBack(int back) {
    // The first literal is the row's filter byte 0, so `raw` holds 257 bytes before the match and
    // 301 = 1 + 300 after it.
    std::vector<Token> tokens{lit(0)};
    Bytes raw{0};
    for (int v = 0; v < 256; ++v) {
        tokens.push_back(lit(v));
        raw.push_back(static_cast<uint8_t>(v));
    }
    tokens.push_back(match(44, back));
    for (int i = 0; i < 44; ++i)
        raw.push_back(raw[raw.size() - static_cast<size_t>(back)]);
    return {raw, fixedStream(raw, tokens, 0x08)};
}

Bytes dynamicStream(const Bytes& raw, const DynamicCodes& codes, const std::vector<Token>& tokens) {
    // A single final dynamic block in a zlib stream with the default header.
    BitWriter w;
    dynamicBlock(w, codes, tokens);
    return zlibOf(w.done(), raw);
}

} // namespace

TEST(PngReaderTest, InflatesStoredFixedAndDynamicBlocks) {
    // 8 rows of 33 bytes: a filter byte 0 and 32 greyC samples; the Python streams are checked
    // against these.
    const Bytes rawC = greyRows(32, 8, greyC);

    BitWriter storedPieces; // blocks of 7 bytes and an empty one between them
    // Pieces of 7, 0, 7 and 13 bytes, which together make kRawA's 27.
    storedBlock(storedPieces, Bytes(kRawA.begin(), kRawA.begin() + 7), false);
    storedBlock(storedPieces, {}, false);
    storedBlock(storedPieces, Bytes(kRawA.begin() + 7, kRawA.begin() + 14), false);
    storedBlock(storedPieces, Bytes(kRawA.begin() + 14, kRawA.end()), true);

    DynamicCodes noDistances = generalCodes();
    // A single zero distance length gives HDIST 0 and no distance codes, which fits data without
    // matches.
    noDistances.distanceLengths = {0};
    std::vector<Token> literalsA;
    for (uint8_t v : kRawA)
        literalsA.push_back(lit(v));

    BitWriter mixed; // row 0 fixed, row 1 dynamic (a match back into row 0), row 2 stored
    // Row 0, its 9 bytes built as in kTokensA.
    fixedBlock(mixed, {lit(0), lit(1), lit(2), lit(3), match(5, 3)}, false);
    // Row 1 equals row 0, so one match of length 9 at distance 9 (symbol 263, 5 bits) copies it
    // across the block boundary, from bytes a fixed block wrote.
    dynamicBlock(mixed, generalCodes(), {match(9, 9)}, false);
    // Row 2 as stored bytes, from index 18 to the end.
    storedBlock(mixed, Bytes(kRawA.begin() + 18, kRawA.end()), true);

    const struct {
        const char* what;
        int w, h;
        Bytes raw, zlib;
    } cases[] = {
        {"one stored block", 8, 3, kRawA, zlibStored(kRawA)},
        {"stored blocks, one of them empty", 8, 3, kRawA, zlibOf(storedPieces.done(), kRawA)},
        {"fixed Huffman codes, overlapping matches", 8, 3, kRawA, fixedStream(kRawA, kTokensA)},
        {"dynamic Huffman codes of 1 to 15 bits", 9, 2, kRawB,
         dynamicStream(kRawB, codesB(), tokensB())},
        {"dynamic, literals only, no distance code", 8, 3, kRawA,
         dynamicStream(kRawA, noDistances, literalsA)},
        {"fixed, dynamic and stored blocks in one stream", 8, 3, kRawA,
         zlibOf(mixed.done(), kRawA)},
        {"a match as far back as a window of 256 bytes reaches", 300, 1, matchBack(256).raw,
         matchBack(256).zlib},
        {"Python's zlib: fixed", 32, 8, rawC, kPythonFixedC},
        {"Python's zlib: dynamic", 32, 8, rawC, kPythonDynamicC},
        {"Python's zlib: dynamic, stored and fixed blocks", 32, 8, rawC, kPythonMixedC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected pixels come from `raw` through greyPixels, so every raw here is filter-0
        // grey rows w + 1 bytes long.
        expectPicture(read(pngWith(c.w, c.h, kGrey, c.zlib)), c.w, c.h, greyPixels(c.raw, c.w));
    }
}

TEST(PngReaderTest, ReadsAStreamAsDenseAsDeflateAllows) {
    // 1000 x 1000 black: 1,001,000 bytes of zeros as one literal and matches
    // of 258 bytes, each spelt with 2 bits. The claimed size is checked
    // against what the data could inflate to; this stream is near that bound
    // (about 1000 : 1) and still reads.
    DynamicCodes codes;
    // Complete: 1/4 for literal 0, 1/8 each for end of block and symbol 283, 1/2 for symbol 285.
    codes.literalLengths.assign(286, 0);
    codes.literalLengths[0] = 2;
    codes.literalLengths[256] = 3;
    codes.literalLengths[283] = 3; // lengths 195 to 226
    codes.literalLengths[285] = 1; // length 258
    codes.distanceLengths = {1};   // a code of one symbol: allowed for distances
    std::vector<Token> tokens{lit(0)};
    // 1 + 3879 * 258 + 217 = 1,001,000 bytes, i.e. 1000 rows of 1001. Each 258-byte match costs
    // one bit for symbol 285 and one for distance symbol 0, so the matches take 7758 bits, about
    // 970 bytes.
    for (int i = 0; i < 3879; ++i)
        tokens.push_back(match(258, 1));
    // 217 lies in symbol 283's range from base 195, so it is written as that symbol with 5 extra
    // bits of value 22.
    tokens.push_back(match(217, 1));
    const Bytes raw(1001000, 0);
    const Bytes zlib = dynamicStream(raw, codes, tokens);
    // Keeps the stream within about 1% of deflate's 258 bytes per 2 bits, so the reader's size
    // check is exercised close to its edge.
    EXPECT_GT(raw.size(), zlib.size() * 990);

    const std::optional<qv::PngImage> got = read(pngWith(1000, 1000, kGrey, zlib));
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->width, 1000);
    EXPECT_EQ(got->height, 1000);
    EXPECT_EQ(got->pixels.size(), 1000000u);
    EXPECT_TRUE(std::all_of(got->pixels.begin(), got->pixels.end(),
                            [](uint32_t p) { return p == 0xFF000000u; }));
}

TEST(PngReaderTest, ReadsTheSamePictureHoweverTheChunksAreLaidOut) {
    // Two filter-0 rows of two RGBA pixels; the first pixel's bytes 1, 2, 3, 4 give 0x04010203.
    const Bytes raw = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 10, 11, 12, 13, 14, 15, 16};
    const Pixels pixels = {0x04010203, 0x08050607, 0x0C090A0B, 0x100D0E0F};
    const Bytes zlib = zlibStored(raw);
    // Each byte of the stream gets its own IDAT, followed by an empty one; the IDATs stay
    // consecutive with nothing between them.
    std::vector<Chunk> byteByByte{ihdr(2, 2, kRgba)};
    for (uint8_t b : zlib) {
        byteByByte.push_back({"IDAT", {b}});
        byteByByte.push_back({"IDAT", {}});
    }
    byteByByte.push_back(kIend);

    const Chunk text{"tEXt", {'T', 'i', 't', 'l', 'e', 0, 'q', 'v'}};
    const Chunk pad{"quPd", Bytes(40, 0)}; // like the padding of our own assets
    const Chunk time{"tIME", {0x07, 0xE8, 1, 2, 3, 4, 5}};
    // Every layout expects the same picture: ancillary chunks are passed over, and anything after
    // IEND, even bytes that do not form a chunk or a critical-looking "QVUI", is not read.
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"one IDAT", pngOf({ihdr(2, 2, kRgba), {"IDAT", zlib}, kIend})},
        {"an IDAT for every byte, empty ones between", pngOf(byteByByte)},
        {"stored blocks of one byte",
         pngOf({ihdr(2, 2, kRgba), {"IDAT", zlibStored(raw, 1)}, kIend})},
        {"ancillary chunks before, after and between",
         pngOf({ihdr(2, 2, kRgba), text, time, {"IDAT", zlib}, pad, text, kIend})},
        {"bytes after IEND", cat(pngOf({ihdr(2, 2, kRgba), {"IDAT", zlib}, kIend}),
                                 {'j', 'u', 'n', 'k', 0, 0, 0, 0, 'I', 'D', 'A', 'T'})},
        {"a chunk after IEND", pngOf({ihdr(2, 2, kRgba), {"IDAT", zlib}, kIend, {"QVUI", {1}}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectPicture(read(c.file), 2, 2, pixels);
    }
}

namespace {

// `why` names the case in the failure message.
struct Decline {
    std::string why;
    Bytes file;
};

// EXPECT rather than ASSERT, so every case is tried even after one fails.
void expectDeclined(const std::vector<Decline>& cases) {
    for (const Decline& c : cases)
        EXPECT_FALSE(read(c.file).has_value()) << c.why;
}

// A good 2 x 2 RGBA picture, and one of a 2-entry palette.
const Bytes kRgbaRaw = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 10, 11, 12, 13, 14, 15, 16};
// A sanity read of this header with its data succeeds (below), so each decline case changes one
// thing relative to it.
const Chunk kRgbaHead = ihdr(2, 2, kRgba);
const Chunk kRgbaData{"IDAT", zlibStored(kRgbaRaw)};
const Chunk kPaletteHead = ihdr(2, 2, kPalette);
// Two filter-0 rows of palette indices: 0, 1 and then 1, 0.
const Chunk kPaletteData{"IDAT", zlibStored({0, 0, 1, 0, 1, 0})};
// Two entries, (255,0,0) and (0,0,255).
const Chunk kTwoColours{"PLTE", {255, 0, 0, 0, 0, 255}};
const Chunk kFirstColour{"IDAT", zlibStored({0, 0, 0, 0, 0, 0})}; // every pixel entry 0

// The 2 x 2 RGBA header with `zlib` as its only IDAT.
Bytes rgbaWith(const Bytes& zlib) {
    return pngWith(2, 2, kRgba, zlib);
}

} // namespace

TEST(PngReaderTest, DeclinesKindsAndChunksItDoesNotReadExactly) {
    // Both base files must read, otherwise the declines below would prove nothing.
    ASSERT_TRUE(read(pngOf({kRgbaHead, kRgbaData, kIend})));
    ASSERT_TRUE(read(pngOf({kPaletteHead, kTwoColours, kPaletteData, kIend})));

    Bytes badSignature = pngOf({kRgbaHead, kRgbaData, kIend});
    // Replaces the signature's '\r' with '\n'.
    badSignature[4] = '\n';
    const Chunk text{"tEXt", {'a', 0, 'b'}};
    // Two bytes, the length of a grey tRNS, used in a picture whose kind allows no tRNS.
    const Chunk greyKey{"tRNS", {0, 1}};
    // Several cases keep the data consistent so that only the named change differs: "width 32768"
    // carries 32,769 bytes, one filter byte and 32,768 samples; "height 32768" carries 32,768 rows
    // of 2 bytes; "width 0" carries two rows made of only a filter byte. The over-long chunk case
    // ends with a length of 0x80000000 and the type IEND with nothing after.
    std::vector<Decline> cases = {
        {"signature", badSignature},
        {"IHDR after another chunk", pngOf({text, kRgbaHead, kRgbaData, kIend})},
        {"IHDR's bytes under another name", pngOf({{"hEAD", kRgbaHead.data}, kRgbaData, kIend})},
        {"IHDR of 12 bytes",
         pngOf({{"IHDR", Bytes(kRgbaHead.data.begin(), kRgbaHead.data.end() - 1)},
                kRgbaData,
                kIend})},
        {"IHDR of 14 bytes", pngOf({{"IHDR", cat(kRgbaHead.data, {0})}, kRgbaData, kIend})},
        {"16 bits a sample", pngOf({ihdr(2, 2, kRgba, 16), kRgbaData, kIend})},
        {"4 bits a sample", pngOf({ihdr(2, 2, kPalette, 4), kTwoColours, kPaletteData, kIend})},
        {"colour type 1", pngOf({withByte(kRgbaHead, 9, 1), kRgbaData, kIend})},
        {"colour type 5", pngOf({withByte(kRgbaHead, 9, 5), kRgbaData, kIend})},
        {"colour type 7", pngOf({withByte(kRgbaHead, 9, 7), kRgbaData, kIend})},
        {"compression method 1", pngOf({withByte(kRgbaHead, 10, 1), kRgbaData, kIend})},
        {"filter method 1", pngOf({withByte(kRgbaHead, 11, 1), kRgbaData, kIend})},
        {"interlaced", pngOf({withByte(kRgbaHead, 12, 1), kRgbaData, kIend})},
        {"width 0", pngOf({ihdr(0, 2, kRgba), {"IDAT", zlibStored({0, 0})}, kIend})},
        {"height 0", pngOf({ihdr(2, 0, kRgba), {"IDAT", zlibStored({})}, kIend})},
        {"width 32768", pngOf({ihdr(32768, 1, kGrey), {"IDAT", zlibStored(Bytes(32769))}, kIend})},
        {"height 32768", pngOf({ihdr(1, 32768, kGrey), {"IDAT", zlibStored(Bytes(65536))}, kIend})},
        {"width 2^31", pngOf({ihdr(0x80000000u, 2, kRgba), kRgbaData, kIend})},
        {"wrong CRC: IHDR", pngOf({{"IHDR", kRgbaHead.data, true}, kRgbaData, kIend})},
        {"wrong CRC: IDAT", pngOf({kRgbaHead, {"IDAT", kRgbaData.data, true}, kIend})},
        {"wrong CRC: IEND", pngOf({kRgbaHead, kRgbaData, {"IEND", {}, true}})},
        {"wrong CRC: an ancillary chunk",
         pngOf({kRgbaHead, {"tEXt", text.data, true}, kRgbaData, kIend})},
        {"a chunk type that is not four letters",
         pngOf({kRgbaHead, {"tE1t", text.data}, kRgbaData, kIend})},
        {"a chunk longer than 2^31 - 1",
         cat(pngOf({kRgbaHead, kRgbaData}), {0x80, 0, 0, 0, 'I', 'E', 'N', 'D'})},
        {"an unknown critical chunk", pngOf({kRgbaHead, {"QVUI", {1}}, kRgbaData, kIend})},
        {"an unknown critical chunk after IDAT",
         pngOf({kRgbaHead, kRgbaData, {"QVUI", {1}}, kIend})},
        {"a second IHDR", pngOf({kRgbaHead, kRgbaHead, kRgbaData, kIend})},
        {"no IDAT", pngOf({kRgbaHead, kIend})},
        {"IDAT, another chunk, IDAT",
         pngOf({kRgbaHead,
                {"IDAT", Bytes(kRgbaData.data.begin(), kRgbaData.data.begin() + 5)},
                text,
                {"IDAT", Bytes(kRgbaData.data.begin() + 5, kRgbaData.data.end())},
                kIend})},
        {"no IEND", pngOf({kRgbaHead, kRgbaData})},
        {"no IEND, a chunk after IDAT", pngOf({kRgbaHead, kRgbaData, text})},
        {"IEND with data", pngOf({kRgbaHead, kRgbaData, {"IEND", {0}}})},
        {"a palette picture without PLTE", pngOf({kPaletteHead, kPaletteData, kIend})},
        {"PLTE after IDAT", pngOf({kPaletteHead, kPaletteData, kTwoColours, kIend})},
        {"PLTE twice", pngOf({kPaletteHead, kTwoColours, kTwoColours, kPaletteData, kIend})},
        {"PLTE of 4 bytes", pngOf({kPaletteHead, {"PLTE", {1, 2, 3, 4}}, kFirstColour, kIend})},
        {"PLTE of 257 entries",
         pngOf({kPaletteHead, {"PLTE", Bytes(3 * 257)}, kFirstColour, kIend})},
        {"PLTE twice, in an RGB picture",
         pngOf(
             {ihdr(1, 1, kRgb), kTwoColours, kTwoColours, {"IDAT", zlibStored(Bytes(4))}, kIend})},
        {"PLTE empty, in an RGB picture",
         pngOf({ihdr(1, 1, kRgb), {"PLTE", {}}, {"IDAT", zlibStored(Bytes(4))}, kIend})},
        {"PLTE in a grey picture",
         pngOf({ihdr(2, 2, kGrey), kTwoColours, {"IDAT", zlibStored(Bytes(6))}, kIend})},
        {"PLTE in a grey+alpha picture",
         pngOf({ihdr(2, 2, kGreyAlpha), kTwoColours, {"IDAT", zlibStored(Bytes(10))}, kIend})},
        {"PLTE after tRNS in an RGB picture", pngOf({ihdr(1, 1, kRgb),
                                                     {"tRNS", Bytes(6)},
                                                     kTwoColours,
                                                     {"IDAT", zlibStored(Bytes(4))},
                                                     kIend})},
        {"a palette index beyond the palette",
         pngOf({kPaletteHead, kTwoColours, {"IDAT", zlibStored({0, 0, 1, 0, 2, 0})}, kIend})},
        {"tRNS before PLTE",
         pngOf({kPaletteHead, {"tRNS", {0}}, kTwoColours, kPaletteData, kIend})},
        {"tRNS longer than the palette",
         pngOf({kPaletteHead, kTwoColours, {"tRNS", {0, 0, 0}}, kPaletteData, kIend})},
        {"tRNS empty", pngOf({kPaletteHead, kTwoColours, {"tRNS", {}}, kPaletteData, kIend})},
        {"tRNS twice",
         pngOf({kPaletteHead, kTwoColours, {"tRNS", {0}}, {"tRNS", {0}}, kPaletteData, kIend})},
        {"tRNS after IDAT", pngOf({kPaletteHead, kTwoColours, kPaletteData, {"tRNS", {0}}, kIend})},
        {"tRNS in an RGBA picture", pngOf({kRgbaHead, {"tRNS", Bytes(6)}, kRgbaData, kIend})},
        {"tRNS in a grey+alpha picture",
         pngOf({ihdr(2, 2, kGreyAlpha), greyKey, {"IDAT", zlibStored(Bytes(10))}, kIend})},
        {"tRNS of 3 bytes for grey",
         pngOf({ihdr(2, 2, kGrey), {"tRNS", {0, 1, 2}}, {"IDAT", zlibStored(Bytes(6))}, kIend})},
        {"tRNS grey beyond 8 bits",
         pngOf({ihdr(2, 2, kGrey), {"tRNS", {1, 0}}, {"IDAT", zlibStored(Bytes(6))}, kIend})},
        {"tRNS of 8 bytes for RGB",
         pngOf({ihdr(1, 1, kRgb), {"tRNS", Bytes(8)}, {"IDAT", zlibStored(Bytes(4))}, kIend})},
        {"tRNS of 4 bytes for RGB",
         pngOf({ihdr(1, 1, kRgb), {"tRNS", Bytes(4)}, {"IDAT", zlibStored(Bytes(4))}, kIend})},
        {"tRNS blue beyond 8 bits", pngOf({ihdr(1, 1, kRgb),
                                           {"tRNS", {0, 0, 0, 0, 1, 0}},
                                           {"IDAT", zlibStored(Bytes(4))},
                                           kIend})},
        {"row filter 5",
         rgbaWith(zlibStored({0, 1, 2, 3, 4, 5, 6, 7, 8, 5, 9, 10, 11, 12, 13, 14, 15, 16}))},
        {"row filter 255",
         rgbaWith(zlibStored({255, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 10, 11, 12, 13, 14, 15, 16}))},
    };
    // Colour-space chunks, before the data or after it.
    for (const char* type : {"gAMA", "cHRM", "sRGB", "iCCP", "sBIT", "cICP"}) {
        // Four arbitrary data bytes; each such chunk is declined whether it comes before or after
        // the image data.
        cases.push_back({std::string(type) + " before IDAT",
                         pngOf({kRgbaHead, {type, {0, 0, 0, 1}}, kRgbaData, kIend})});
        cases.push_back({std::string(type) + " after IDAT",
                         pngOf({kRgbaHead, kRgbaData, {type, {0, 0, 0, 1}}, kIend})});
    }
    // Runs every case; each must come back without a picture.
    expectDeclined(cases);
}

TEST(PngReaderTest, DeclinesBrokenOrUnusualCompressedData) {
    // The stored stream is 29 bytes: CMF, FLG, a block header byte, LEN at 3-4, NLEN at 5-6, 18
    // data bytes, 4 of Adler-32. The offsets used below refer to this layout.
    const Bytes good = zlibStored(kRgbaRaw);
    // Each kind of stream used as a base below reads correctly before being broken.
    ASSERT_TRUE(read(rgbaWith(good)));
    ASSERT_TRUE(read(rgbaWith(fixedStream(
        kRgbaRaw, {lit(0), lit(1), lit(2), lit(3), lit(4), lit(5), lit(6), lit(7), lit(8), lit(0),
                   lit(9), lit(10), lit(11), lit(12), lit(13), lit(14), lit(15), lit(16)}))));
    ASSERT_TRUE(read(pngWith(9, 2, kGrey, dynamicStream(kRawB, codesB(), tokensB()))));
    // 2 + 258 + 41 = 301 bytes: a filter byte, then 300 zeros.
    ASSERT_TRUE(read(pngWith(
        300, 1, kGrey, fixedStream(Bytes(301), {lit(0), lit(0), match(258, 1), match(41, 1)}))));

    // Returns a copy of `good` with one byte replaced; `good` itself is untouched.
    auto changed = [&](size_t at, uint8_t value) {
        Bytes z = good;
        z.at(at) = value;
        return z;
    };
    // A 2 x 2 RGBA picture in a fixed block: the first five bytes, `broken`,
    // then the rest as literals, so that a reader taking `broken` for nothing
    // would see the whole picture.
    auto fixedThen = [](const std::vector<Token>& broken) {
        // Five literals, the broken tokens, then the remaining 13 literals: 18 bytes with the
        // right Adler-32 if the broken part produced nothing.
        std::vector<Token> t = {lit(0), lit(1), lit(2), lit(3), lit(4)};
        t.insert(t.end(), broken.begin(), broken.end());
        for (size_t i = 5; i < kRgbaRaw.size(); ++i)
            t.push_back(lit(kRgbaRaw[i]));
        return rgbaWith(fixedStream(kRgbaRaw, t));
    };
    auto dynamicB = [](const std::function<void(DynamicCodes&)>& breakIt) {
        // Starts from codesB, which reads correctly, and applies one change.
        DynamicCodes c = codesB();
        breakIt(c);
        return pngWith(9, 2, kGrey, dynamicStream(kRawB, c, tokensB()));
    };
    // Bytes appended after the Adler-32 inside the same IDAT.
    auto withTrailing = [&](const Bytes& extra) { return rgbaWith(cat(good, extra)); };

    Bytes dictionary = good; // FDICT set, the check bits fitting
    // 0x20 is the FDICT bit. 0x78 * 256 + 0x20 = 30752 = 31 * 992, so the loop leaves FLG at 0x20.
    dictionary[1] = 0x20;
    while ((dictionary[0] * 256 + dictionary[1]) % 31)
        ++dictionary[1];
    Bytes noFinal;
    {
        BitWriter w;
        // One stored block with BFINAL 0, followed directly by the Adler-32 with no further block.
        storedBlock(w, kRgbaRaw, false);
        noFinal = zlibOf(w.done(), kRgbaRaw);
    }
    Bytes storedTooLong = Bytes(good.begin(), good.end() - 4); // the block claims 4 bytes more
    // Adds 4 to LEN's low byte and takes 4 from NLEN's, so LEN 18 becomes 22 and NLEN 0xFFE9 still
    // complements it. The Adler-32 is dropped, and the empty IDAT after it makes the data end
    // there.
    storedTooLong[3] += 4;
    storedTooLong[5] -= 4;
    Bytes type3 = good;
    // The block header bits, low first: BFINAL 1, then BTYPE bits 1 and 1.
    type3[2] = 0x07; // final, type 3
    // One byte past the picture's 18.
    const Bytes longer = cat(kRgbaRaw, {0});
    // The last byte missing, the Adler-32 that of the whole: as if it were 0.
    Bytes zeroAtEnd = kRgbaRaw;
    // 17 bytes stored, while the checksum covers 18 with a 0 at the end, so a reader padding short
    // data with zeros would find the checksum matching.
    zeroAtEnd.back() = 0;
    BitWriter shortStored;
    storedBlock(shortStored, Bytes(zeroAtEnd.begin(), zeroAtEnd.end() - 1), true);
    const Bytes shorter = zlibOf(shortStored.done(), zeroAtEnd);

    // CMF 0x77 is method 7; 0x88 is method 8 with CINFO 8. FLG 0x02 gives 30722, which is 2 above
    // a multiple of 31. The fixed codes have entries for symbols 286, 287, 30 and 31, so those are
    // written as real codes. Over-subscription adds one more 15-bit code to a full code; dropping
    // symbol 201 leaves 1/32768 of the code unused; dropping one distance leaves 1/4.
    expectDeclined({
        {"method 7", rgbaWith(zlibOf(Bytes(good.begin() + 2, good.end() - 4), kRgbaRaw, 0x77))},
        {"window of 2^16 (CINFO 8)",
         rgbaWith(zlibOf(Bytes(good.begin() + 2, good.end() - 4), kRgbaRaw, 0x88))},
        {"check bits that do not fit", rgbaWith(changed(1, 0x02))},
        {"a preset dictionary", rgbaWith(dictionary)},
        {"wrong Adler-32", rgbaWith(changed(good.size() - 1, good.back() ^ 1))},
        {"no Adler-32", rgbaWith(Bytes(good.begin(), good.end() - 4))},
        {"half an Adler-32", rgbaWith(Bytes(good.begin(), good.end() - 2))},
        {"bytes after the stream", withTrailing({0})},
        {"a second stream after the first", withTrailing(good)},
        {"stored length and its complement disagree", rgbaWith(changed(5, 0xEE))},
        {"a stored block longer than the data",
         pngOf({kRgbaHead, {"IDAT", storedTooLong}, {"IDAT", {}}, kIend})},
        {"block type 3", rgbaWith(type3)},
        {"no final block", rgbaWith(noFinal)},
        {"a byte more than the picture holds", rgbaWith(zlibStored(longer))},
        {"a byte less than the picture holds", rgbaWith(shorter)},
        {"a literal more than the picture holds", fixedThen({lit(99)})},
        {"a match longer than what is left of the picture", fixedThen({match(14, 4)})},
        {"a match from before the start", fixedThen({match(3, 6)})},
        {"a match beyond the header's window", pngWith(300, 1, kGrey, matchBack(257).zlib)},
        {"length symbol 286", fixedThen({lengthSymbol(286), distanceSymbol(0)})},
        {"length symbol 287", fixedThen({lengthSymbol(287), distanceSymbol(0)})},
        {"length 258 spelt as 284 and 31",
         pngWith(300, 1, kGrey,
                 fixedStream(Bytes(301), {lit(0), lit(0), lengthSymbol(284), extraBits(31, 5),
                                          distanceSymbol(0), match(41, 1)}))},
        {"distance symbol 30", fixedThen({lengthSymbol(257), distanceSymbol(30)})},
        {"distance symbol 31", fixedThen({lengthSymbol(257), distanceSymbol(31)})},
        {"more than 286 literal/length codes",
         dynamicB([](DynamicCodes& c) { c.literalLengths.resize(287, 0); })},
        {"more than 30 distance codes",
         dynamicB([](DynamicCodes& c) { c.distanceLengths.resize(31, 0); })},
        {"an over-subscribed literal/length code",
         dynamicB([](DynamicCodes& c) { c.literalLengths[257] = 15; })},
        {"an incomplete literal/length code",
         dynamicB([](DynamicCodes& c) { c.literalLengths[201] = 0; })},
        {"an incomplete distance code",
         dynamicB([](DynamicCodes& c) { c.distanceLengths[3] = 0; })},
        {"an incomplete code-length code",
         dynamicB([](DynamicCodes& c) { c.codeLengthLengths[15] = 0; })},
        {"no code for the end of the block", dynamicB([](DynamicCodes& c) {
             // Dropping end of block alone would leave a quarter of the code unused; moving its 2
             // bits to symbol 257 keeps it complete, and `symbols` then writes nothing for 256.
             c.literalLengths[256] = 0;
             c.literalLengths[257] = 2; // the code stays complete
         })},
        {"a repeat with nothing before it", dynamicB([](DynamicCodes& c) {
             // The spelling is made explicit so that one symbol can be put in front of it: a
             // repeat (16) as the very first length.
             std::vector<int> all = c.literalLengths;
             all.insert(all.end(), c.distanceLengths.begin(), c.distanceLengths.end());
             c.spelling = spell(all);
             c.spelling.insert(c.spelling.begin(), {16, 0});
         })},
        {"repeats beyond the last length", dynamicB([](DynamicCodes& c) {
             // The same spelling, but with its last repeat one longer than the header's counts
             // allow.
             std::vector<int> all = c.literalLengths;
             all.insert(all.end(), c.distanceLengths.begin(), c.distanceLengths.end());
             c.spelling = spell(all);
             // The four 2-bit distance lengths end the spelling as a 2 and one repeat of 3.
             ASSERT_EQ(c.spelling.back(), (std::pair{16, 0})); // the distances: 2, then 3 more
             // Extra bits 1 mean 4 repeats, one past the last length.
             c.spelling.back().second = 1;
         })},
        {"a match with no distance code",
         dynamicB([](DynamicCodes& c) { c.distanceLengths = {0}; })},
    });
}

TEST(PngReaderTest, DeclinesEveryTruncation) {
    // The file cut anywhere before the end of IEND: in the signature, in each
    // chunk's length, type, data and CRC.
    const Bytes file = pngOf({ihdr(9, 2, kGrey),
                              {"tEXt", {'a', 0, 'b'}},
                              {"IDAT", dynamicStream(kRawB, codesB(), tokensB())},
                              {"quPd", Bytes(5)},
                              kIend});
    // The whole file reads, so each failure below comes only from the cut.
    ASSERT_TRUE(read(file));
    // Every prefix from empty to one byte short, so the cut falls in every field of every chunk.
    for (size_t n = 0; n < file.size(); ++n)
        EXPECT_FALSE(read(Bytes(file.begin(), file.begin() + n))) << "cut to " << n << " bytes";

    // The compressed data cut anywhere, in chunks whose CRCs hold.
    const struct {
        int w, h;
        Bytes zlib;
    } streams[] = {{8, 3, fixedStream(kRawA, kTokensA)}, {32, 8, kPythonMixedC}};
    for (const auto& s : streams) {
        // Each stream reads in full before it is cut.
        ASSERT_TRUE(read(pngWith(s.w, s.h, kGrey, s.zlib)));
        for (size_t n = 0; n < s.zlib.size(); ++n) {
            // Another IDAT after the cut one: the data to inflate is then no
            // longer a part of the file, and ends at the cut.
            const Chunk cut{"IDAT", Bytes(s.zlib.begin(), s.zlib.begin() + n)};
            const Chunk empty{"IDAT", {}};
            // Every chunk's CRC is right, so only the end of the compressed data can make the
            // reader decline.
            EXPECT_FALSE(read(pngOf({ihdr(s.w, s.h, kGrey), cut, empty, kIend})))
                << "stream cut to " << n << " bytes";
        }
    }
}

TEST(PngReaderTest, DeclinesAClaimedSizeTheDataCannotHold) {
    // Each is declined before anything is allocated for the picture. The cap
    // is met with 70,000 bytes of data, which could inflate to more.
    const Bytes small = zlibStored(kRgbaRaw), large = zlibStored(Bytes(70000));
    // 32767 rows of 1 + 4 * 32767 bytes is 4,294,770,723 bytes of scanlines. 4097 x 4096 is
    // 16,781,312 pixels, 4096 above 16 Mi, while its 16,785,408 scanline bytes are within what the
    // data could inflate to at 258 bytes per 2 bits. 2000 x 2000 needs 4,002,000 bytes from 29
    // bytes of stream.
    expectDeclined({
        {"32767 x 32767 RGBA: 4 GiB of scanlines", pngWith(32767, 32767, kRgba, large)},
        {"4097 x 4096 grey: more than 16 Mi pixels", pngWith(4097, 4096, kGrey, large)},
        {"2000 x 2000 grey: more than 29 bytes could inflate to",
         pngWith(2000, 2000, kGrey, small)},
    });
}

TEST(PngReaderTest, ReadsTheProgramsOwnPictures) {
    // Expected values from an independent decode: Python's zlib.decompress of
    // the joined IDAT data, the rows unfiltered by a separate script, each
    // pixel as 0xAARRGGBB; the checksum is zlib.crc32 of all pixels, each as 4
    // little-endian bytes. The pictures use filters 0, 2 and 4, fixed and
    // dynamic blocks. Partly transparent pixels: the first in reading order.
    struct Pixel {
        // Position of one checked pixel and its expected value as 0xAARRGGBB.
        int x, y;
        uint32_t argb;
    };
    const struct {
        const char* name;
        int w, h;
        uint32_t crc;
        std::vector<Pixel> pixels;
    } cases[] = {
        {"logo.png",
         37,
         41,
         0x1C899F33,
         {{0, 0, 0x00000000}, {18, 20, 0xFFFCFCFD}, {36, 40, 0x00000000}, {1, 1, 0xDF81858C}}},
        {"caption-min-normal.png",
         28,
         20,
         0xB04AD8CD,
         {{0, 0, 0x00000000}, {14, 10, 0x0BFFFFFF}, {27, 19, 0x03FFFFFF}, {0, 1, 0x1E000000}}},
        {"caption-min-hover.png",
         28,
         20,
         0x3F55BE5B,
         {{0, 0, 0x00000000}, {14, 10, 0x5109A5DE}, {27, 19, 0x020894C7}, {0, 1, 0x1E000000}}},
        {"caption-min-pressed.png",
         28,
         20,
         0xFC5C5623,
         {{0, 0, 0x00000000}, {14, 10, 0x51007FB0}, {27, 19, 0x0200729E}, {0, 1, 0x1E000000}}},
        {"caption-close-normal.png",
         39,
         20,
         0x72F1B1EC,
         {{0, 0, 0x00000000}, {19, 10, 0xFFD6D8DC}, {38, 19, 0x0D000000}, {0, 1, 0x1E000000}}},
        {"caption-close-hover.png",
         39,
         20,
         0x7DC5CDE2,
         {{0, 0, 0x00000000}, {19, 10, 0xFFFFFFFF}, {38, 19, 0x0D000000}, {0, 1, 0x1E000000}}},
        {"caption-close-pressed.png",
         39,
         20,
         0xF2DB7976,
         {{0, 0, 0x00000000}, {19, 10, 0xEAFBF6F4}, {38, 19, 0x0D000000}, {0, 1, 0x1E000000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read straight from the program's asset bytes rather than from a file built by this test.
        const std::optional<qv::PngImage> got = qv::readPng(test_support::assetBytes(c.name));
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->width, c.w);
        EXPECT_EQ(got->height, c.h);
        // Checked first so that the indexing below stays inside the pixels.
        ASSERT_EQ(got->pixels.size(), static_cast<size_t>(c.w * c.h));
        Bytes little;
        // Each pixel as 4 bytes, least significant first, the layout the expected CRC was computed
        // over.
        for (uint32_t p : got->pixels)
            for (int shift = 0; shift < 32; shift += 8)
                little.push_back(static_cast<uint8_t>(p >> shift));
        EXPECT_EQ(test_support::crc32(little.data(), little.size()), c.crc);
        // Pixels are stored row by row, so (x, y) is at y * width + x.
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(got->pixels[static_cast<size_t>(p.y * c.w + p.x)], p.argb)
                << std::hex << p.x << "," << p.y;
    }
}

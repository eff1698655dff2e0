#include "uikit/format/png_reader.h"

#include <array>
#include <cstring>

#include "runtime/format/bytes.h"

namespace qv {

namespace {

// ---------------------------------------------------------------- checksums

constexpr std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
        c = kCrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t adler32(const uint8_t* p, size_t n) {
    constexpr uint64_t kBase = 65521;
    // Reduced every 64 Ki bytes: until then the sums stay far below 2^64.
    uint64_t a = 1, b = 0;
    while (n) {
        const size_t run = n < 65536 ? n : 65536;
        for (size_t i = 0; i < run; ++i) {
            a += p[i];
            b += a;
        }
        a %= kBase;
        b %= kBase;
        p += run;
        n -= run;
    }
    return static_cast<uint32_t>(b << 16 | a);
}

uint32_t be32(const char* p) {
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    return uint32_t{u[0]} << 24 | uint32_t{u[1]} << 16 | uint32_t{u[2]} << 8 | u[3];
}

// ---------------------------------------------------------------- bits

// The bits of a deflate stream, least significant first. Past its end it
// reads zeros and remembers that it did: the inflater asks `overrun()` after
// every step, so nothing is ever decided on bits that are not there.
class BitReader {
  public:
    BitReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}

    // The next `count` (0 to 32) bits, without taking them.
    uint32_t peek(int count) {
        while (held_ < count) {
            const uint64_t byte = next_ < n_ ? p_[next_] : 0;
            bits_ |= byte << held_;
            held_ += 8;
            ++next_;
        }
        return static_cast<uint32_t>(bits_ & ((uint64_t{1} << count) - 1));
    }
    void drop(int count) {
        bits_ >>= count;
        held_ -= count;
    }
    uint32_t take(int count) {
        const uint32_t v = peek(count);
        drop(count);
        return v;
    }
    // Drops the bits up to the next byte boundary.
    void align() { drop(held_ % 8); }
    // At a byte boundary: the offset of the next byte to read.
    size_t bytePos() const { return next_ - static_cast<size_t>(held_ / 8); }
    void seekByte(size_t at) {
        next_ = at;
        bits_ = 0;
        held_ = 0;
    }
    bool overrun() const {
        return uint64_t{next_} * 8 - static_cast<uint64_t>(held_) > uint64_t{n_} * 8;
    }

  private:
    const uint8_t* p_;
    size_t n_;
    size_t next_ = 0; // the next byte to load
    uint64_t bits_ = 0;
    int held_ = 0; // bits loaded but not taken
};

// ---------------------------------------------------------------- Huffman codes

constexpr int kMaxCodeBits = 15;
constexpr int kLengthShift = 9; // an entry: the symbol in the low 9 bits, its code's length above

// A canonical Huffman code as a table looked up by the next `bits` bits of the
// stream. An entry of 0 means that no code begins with those bits.
struct HuffmanTable {
    std::vector<uint16_t> entries;
    int bits = 0;
};

enum class Incomplete {
    Never,       // the code-length code
    SingleCode,  // literal/length: one code of one bit is allowed
    SingleOrNone // distance: one code of one bit, or none at all
};

// The table for `count` code lengths (0 to 15, 0: the symbol has no code).
// False for lengths that are over-subscribed, or that leave codes unused
// beyond what `incomplete` allows.
bool buildTable(const uint8_t* lengths, int count, Incomplete incomplete, HuffmanTable& table) {
    std::array<int, kMaxCodeBits + 1> perLength{};
    for (int s = 0; s < count; ++s)
        ++perLength[lengths[s]];
    perLength[0] = 0;

    int longest = 0, codes = 0;
    int32_t unused = 1; // code space left, in codes of the current length
    for (int len = 1; len <= kMaxCodeBits; ++len) {
        unused = unused * 2 - perLength[len];
        if (unused < 0) return false;
        if (perLength[len]) longest = len;
        codes += perLength[len];
    }
    if (codes == 0) {
        if (incomplete != Incomplete::SingleOrNone) return false;
        table.bits = 0;
        table.entries.assign(1, 0);
        return true;
    }
    if (unused > 0 && (incomplete == Incomplete::Never || codes != 1 || longest != 1)) return false;

    std::array<uint32_t, kMaxCodeBits + 1> nextCode{};
    for (int len = 1; len <= kMaxCodeBits; ++len)
        nextCode[len] = (nextCode[len - 1] + static_cast<uint32_t>(perLength[len - 1])) << 1;

    table.bits = longest;
    table.entries.assign(size_t{1} << longest, 0);
    for (int s = 0; s < count; ++s) {
        const int len = lengths[s];
        if (!len) continue;
        // Codes go into the stream first bit first: reversed, they index the table.
        const uint32_t code = nextCode[len]++;
        uint32_t reversed = 0;
        for (int i = 0; i < len; ++i)
            reversed |= ((code >> i) & 1) << (len - 1 - i);
        const auto entry = static_cast<uint16_t>(s | len << kLengthShift);
        for (size_t at = reversed; at < table.entries.size(); at += size_t{1} << len)
            table.entries[at] = entry;
    }
    return true;
}

// The next symbol, or -1 where no code is.
int decode(BitReader& in, const HuffmanTable& table) {
    const uint16_t entry = table.entries[in.peek(table.bits)];
    const int len = entry >> kLengthShift;
    if (!len) return -1;
    in.drop(len);
    return entry & ((1 << kLengthShift) - 1);
}

// ---------------------------------------------------------------- inflate

// The match lengths of symbols 257 to 285 and the distances of symbols 0 to
// 29: a base and that many extra bits. After the first few each extra bit
// count serves four lengths or two distances, and each base follows the
// range of the one before.
struct BaseAndExtra {
    std::array<uint16_t, 30> base{};
    std::array<uint8_t, 30> extra{};
};
constexpr BaseAndExtra makeLengths() {
    BaseAndExtra t{};
    for (int c = 0; c < 28; ++c) {
        t.extra[c] = static_cast<uint8_t>(c < 8 ? 0 : (c - 4) / 4);
        t.base[c] = static_cast<uint16_t>(c < 8 ? c + 3 : t.base[c - 1] + (1 << t.extra[c - 1]));
    }
    t.base[28] = 258; // its own code, no extra bits
    return t;
}
constexpr BaseAndExtra makeDistances() {
    BaseAndExtra t{};
    for (int c = 0; c < 30; ++c) {
        t.extra[c] = static_cast<uint8_t>(c < 4 ? 0 : (c - 2) / 2);
        t.base[c] = static_cast<uint16_t>(c < 4 ? c + 1 : t.base[c - 1] + (1 << t.extra[c - 1]));
    }
    return t;
}
constexpr BaseAndExtra kLengths = makeLengths();
constexpr BaseAndExtra kDistances = makeDistances();
static_assert(kLengths.base[8] == 11 && kLengths.base[27] == 227 && kLengths.extra[27] == 5);
static_assert(kDistances.base[4] == 5 && kDistances.base[29] == 24577 &&
              kDistances.extra[29] == 13);

constexpr int kLiteralCodes = 286; // at most in a dynamic block (288 in the fixed code)
constexpr int kDistanceCodes = 30; // at most in a dynamic block (32 in the fixed code)
constexpr int kEndOfBlock = 256;

// Where the code-length code's lengths go, in the order they are stored.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

class Inflater {
  public:
    Inflater(const uint8_t* p, size_t n, size_t window, std::vector<uint8_t>& out)
        : in_(p, n), p_(p), n_(n), window_(window), out_(out) {}

    // Every block up to the final one; then `end()` is where the stream's
    // bytes end. False for malformed data and for output that does not fit.
    bool run() {
        bool last = false;
        while (!last) {
            if (in_.overrun()) return false;
            last = in_.take(1) != 0;
            const uint32_t type = in_.take(2);
            bool ok = false;
            if (type == 0) {
                ok = stored();
            } else if (type == 1) {
                ok = fixedCodes() && codes(fixedLiterals_, fixedDistances_);
            } else if (type == 2) {
                HuffmanTable literals, distances;
                ok = dynamicCodes(literals, distances) && codes(literals, distances);
            }
            if (!ok) return false;
        }
        in_.align();
        return !in_.overrun();
    }
    size_t end() const { return in_.bytePos(); }
    size_t written() const { return at_; }

  private:
    bool stored() {
        in_.align();
        const size_t pos = in_.bytePos();
        if (in_.overrun() || n_ - pos < 4) return false;
        const uint8_t* p = p_ + pos;
        const size_t len = p[0] | p[1] << 8, notLen = p[2] | p[3] << 8;
        if (len != (~notLen & 0xFFFF)) return false;
        if (len > n_ - pos - 4 || len > out_.size() - at_) return false;
        if (len) std::memcpy(out_.data() + at_, p + 4, len);
        at_ += len;
        in_.seekByte(pos + 4 + len);
        return true;
    }

    bool fixedCodes() {
        if (!fixedLiterals_.entries.empty()) return true;
        uint8_t lengths[288];
        for (int s = 0; s < 288; ++s)
            lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        uint8_t distances[32];
        std::memset(distances, 5, sizeof distances);
        return buildTable(lengths, 288, Incomplete::Never, fixedLiterals_) &&
               buildTable(distances, 32, Incomplete::Never, fixedDistances_);
    }

    bool dynamicCodes(HuffmanTable& literals, HuffmanTable& distances) {
        const int literalCount = static_cast<int>(in_.take(5)) + 257;
        const int distanceCount = static_cast<int>(in_.take(5)) + 1;
        const int codeLengthCount = static_cast<int>(in_.take(4)) + 4;
        if (literalCount > kLiteralCodes || distanceCount > kDistanceCodes) return false;

        uint8_t codeLengths[19] = {};
        for (int i = 0; i < codeLengthCount; ++i)
            codeLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(in_.take(3));
        HuffmanTable codeLengthCode;
        if (in_.overrun() || !buildTable(codeLengths, 19, Incomplete::Never, codeLengthCode))
            return false;

        uint8_t lengths[kLiteralCodes + kDistanceCodes] = {};
        const int total = literalCount + distanceCount;
        for (int i = 0; i < total;) {
            const int symbol = decode(in_, codeLengthCode);
            if (symbol < 0 || in_.overrun()) return false;
            if (symbol < 16) {
                lengths[i++] = static_cast<uint8_t>(symbol);
                continue;
            }
            uint8_t value = 0;
            int repeat = 0;
            if (symbol == 16) {
                if (i == 0) return false; // nothing to repeat
                value = lengths[i - 1];
                repeat = 3 + static_cast<int>(in_.take(2));
            } else if (symbol == 17) {
                repeat = 3 + static_cast<int>(in_.take(3));
            } else {
                repeat = 11 + static_cast<int>(in_.take(7));
            }
            if (in_.overrun() || repeat > total - i) return false;
            std::memset(lengths + i, value, static_cast<size_t>(repeat));
            i += repeat;
        }
        if (!lengths[kEndOfBlock]) return false; // a block that cannot end
        return buildTable(lengths, literalCount, Incomplete::SingleCode, literals) &&
               buildTable(lengths + literalCount, distanceCount, Incomplete::SingleOrNone,
                          distances);
    }

    bool codes(const HuffmanTable& literals, const HuffmanTable& distances) {
        for (;;) {
            const int symbol = decode(in_, literals);
            if (symbol < 0 || in_.overrun()) return false;
            if (symbol < kEndOfBlock) {
                if (at_ == out_.size()) return false;
                out_[at_++] = static_cast<uint8_t>(symbol);
                continue;
            }
            if (symbol == kEndOfBlock) return true;
            const int lengthCode = symbol - 257;
            if (lengthCode >= 29) return false; // 286 and 287 only fill the fixed code
            const size_t length = kLengths.base[lengthCode] + in_.take(kLengths.extra[lengthCode]);
            // 258 has its own code; 284 with all extra bits set is not another spelling of it.
            if (length > 257 && lengthCode == 27) return false;
            const int distanceCode = decode(in_, distances);
            if (distanceCode < 0 || distanceCode >= kDistanceCodes) return false;
            const size_t distance =
                kDistances.base[distanceCode] + in_.take(kDistances.extra[distanceCode]);
            if (in_.overrun()) return false;
            if (distance > at_ || distance > window_ || length > out_.size() - at_) return false;
            // Byte by byte: a match may overlap what it writes.
            for (size_t i = 0; i < length; ++i, ++at_)
                out_[at_] = out_[at_ - distance];
        }
    }

    BitReader in_;
    const uint8_t* p_;
    size_t n_;
    size_t window_;
    std::vector<uint8_t>& out_;
    size_t at_ = 0;
    HuffmanTable fixedLiterals_, fixedDistances_;
};

// The zlib stream (RFC 1950) `stream` inflated into exactly `out.size()`
// bytes; false for anything else, bytes after the stream's end included.
bool inflateZlib(std::string_view stream, std::vector<uint8_t>& out) {
    const auto* p = reinterpret_cast<const uint8_t*>(stream.data());
    const size_t n = stream.size();
    if (n < 2) return false;
    const unsigned method = p[0], flags = p[1];
    if ((method & 0x0F) != 8 || (method >> 4) > 7 || (method << 8 | flags) % 31 != 0) return false;
    if (flags & 0x20) return false; // a preset dictionary
    const size_t window = size_t{1} << ((method >> 4) + 8);
    Inflater inflater(p + 2, n - 2, window, out);
    if (!inflater.run() || inflater.written() != out.size()) return false;
    const size_t end = 2 + inflater.end(); // within the stream: run() read no bit past it
    if (n - end != 4) return false;
    return be32(stream.data() + end) == adler32(out.data(), out.size());
}

// ---------------------------------------------------------------- scanlines

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Undoes each row's filter in place: `rows` rows of a filter byte and
// `width` bytes, `bpp` bytes a pixel. False for an unknown filter.
bool unfilter(uint8_t* data, size_t width, size_t rows, size_t bpp) {
    const std::vector<uint8_t> zeros(width, 0); // the row above the first
    const uint8_t* above = zeros.data();
    for (size_t y = 0; y < rows; ++y) {
        uint8_t* row = data + y * (width + 1);
        const uint8_t filter = row[0];
        uint8_t* x = row + 1;
        switch (filter) {
        case 0:
            break;
        case 1:
            for (size_t i = bpp; i < width; ++i)
                x[i] = static_cast<uint8_t>(x[i] + x[i - bpp]);
            break;
        case 2:
            for (size_t i = 0; i < width; ++i)
                x[i] = static_cast<uint8_t>(x[i] + above[i]);
            break;
        case 3:
            for (size_t i = 0; i < width; ++i) {
                const int left = i >= bpp ? x[i - bpp] : 0;
                x[i] = static_cast<uint8_t>(x[i] + ((left + above[i]) >> 1));
            }
            break;
        case 4:
            for (size_t i = 0; i < width; ++i) {
                const int left = i >= bpp ? x[i - bpp] : 0;
                const int upperLeft = i >= bpp ? above[i - bpp] : 0;
                x[i] = static_cast<uint8_t>(x[i] + paeth(left, above[i], upperLeft));
            }
            break;
        default:
            return false;
        }
        above = x;
    }
    return true;
}

// ---------------------------------------------------------------- chunks

constexpr std::string_view kSignature{"\x89PNG\r\n\x1A\n", 8};

enum ColourType : uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

int channelsOf(uint8_t colourType) {
    switch (colourType) {
    case Grey:
    case Palette:
        return 1;
    case GreyAlpha:
        return 2;
    case Rgb:
        return 3;
    case Rgba:
        return 4;
    default:
        return 0;
    }
}

struct Chunk {
    std::string_view type, data;
};

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// An uppercase first letter: a decoder must understand the chunk to show the picture.
bool isCritical(std::string_view type) {
    return type[0] >= 'A' && type[0] <= 'Z';
}

// Chunks whose meaning a system decoder may apply to the colours.
bool isColourSpace(std::string_view type) {
    for (std::string_view t : {"gAMA", "cHRM", "sRGB", "iCCP", "sBIT", "cICP"})
        if (type == t) return true;
    return false;
}

// The next chunk, its CRC checked; nothing when it does not fit, its type is
// not four letters or its CRC is wrong.
std::optional<Chunk> nextChunk(ByteReader& r) {
    std::string_view head, data, crc;
    if (!r.bytes(8, head)) return std::nullopt;
    const uint32_t length = be32(head.data());
    if (length > 0x7FFFFFFFu || !r.bytes(length, data) || !r.bytes(4, crc)) return std::nullopt;
    const std::string_view type = head.substr(4);
    for (char c : type)
        if (!isLetter(c)) return std::nullopt;
    // The CRC covers the type and the data, which lie back to back.
    const auto* covered = reinterpret_cast<const uint8_t*>(type.data());
    if (crc32(covered, type.size() + data.size()) != be32(crc.data())) return std::nullopt;
    return Chunk{type, data};
}

struct Header {
    int width = 0, height = 0;
    uint8_t colourType = 0;
    int channels = 0;
};

std::optional<Header> readHeader(const Chunk& c) {
    if (c.type != "IHDR" || c.data.size() != 13) return std::nullopt;
    const char* d = c.data.data();
    const uint32_t width = be32(d), height = be32(d + 4);
    const auto depth = static_cast<uint8_t>(d[8]), colourType = static_cast<uint8_t>(d[9]);
    if (width < 1 || width > kMaxPngSide || height < 1 || height > kMaxPngSide) return std::nullopt;
    if (depth != 8 || d[10] != 0 || d[11] != 0 || d[12] != 0) return std::nullopt;
    const int channels = channelsOf(colourType);
    if (!channels) return std::nullopt;
    return Header{static_cast<int>(width), static_cast<int>(height), colourType, channels};
}

// tRNS as the colour type allows it: after the palette, at most one alpha per
// entry; for grey and RGB one colour of 8-bit samples.
bool transparencyFits(std::string_view t, uint8_t colourType, std::string_view palette) {
    switch (colourType) {
    case Palette:
        return !palette.empty() && !t.empty() && t.size() <= palette.size() / 3;
    case Grey:
        return t.size() == 2 && t[0] == 0;
    case Rgb:
        return t.size() == 6 && t[0] == 0 && t[2] == 0 && t[4] == 0;
    default:
        return false;
    }
}

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// The pixels of unfiltered scanlines; nothing for a palette index beyond the palette.
std::optional<PngImage> toPixels(const Header& h, const std::vector<uint8_t>& raw,
                                 std::string_view palette, std::string_view transparency) {
    const auto* plte = reinterpret_cast<const uint8_t*>(palette.data());
    const auto* trns = reinterpret_cast<const uint8_t*>(transparency.data());
    const size_t entries = palette.size() / 3;
    std::array<uint32_t, 256> colours{};
    for (size_t i = 0; i < entries; ++i)
        colours[i] = argb(i < transparency.size() ? trns[i] : 255, plte[3 * i], plte[3 * i + 1],
                          plte[3 * i + 2]);
    const bool keyed = !transparency.empty();

    PngImage image;
    image.width = h.width;
    image.height = h.height;
    image.pixels.resize(static_cast<size_t>(h.width) * static_cast<size_t>(h.height));
    const size_t stride = 1 + static_cast<size_t>(h.width) * static_cast<size_t>(h.channels);
    uint32_t* out = image.pixels.data();
    for (size_t y = 0; y < static_cast<size_t>(h.height); ++y) {
        const uint8_t* s = raw.data() + y * stride + 1;
        for (int x = 0; x < h.width; ++x, s += h.channels) {
            switch (h.colourType) {
            case Grey:
                *out++ = argb(keyed && s[0] == trns[1] ? 0 : 255, s[0], s[0], s[0]);
                break;
            case Rgb: {
                const bool clear = keyed && s[0] == trns[1] && s[1] == trns[3] && s[2] == trns[5];
                *out++ = argb(clear ? 0 : 255, s[0], s[1], s[2]);
                break;
            }
            case Palette:
                if (s[0] >= entries) return std::nullopt;
                *out++ = colours[s[0]];
                break;
            case GreyAlpha:
                *out++ = argb(s[1], s[0], s[0], s[0]);
                break;
            default:
                *out++ = argb(s[3], s[0], s[1], s[2]);
                break;
            }
        }
    }
    return image;
}

} // namespace

std::optional<PngImage> readPng(std::string_view file) {
    ByteReader r(file);
    std::string_view signature;
    if (!r.bytes(kSignature.size(), signature) || signature != kSignature) return std::nullopt;
    const std::optional<Chunk> first = nextChunk(r);
    if (!first) return std::nullopt;
    const std::optional<Header> header = readHeader(*first);
    if (!header) return std::nullopt;
    const uint8_t colourType = header->colourType;

    std::string_view palette, transparency;
    bool hasPalette = false; // an RGB picture's suggested palette too
    std::vector<std::string_view> idat;
    bool idatDone = false; // another chunk came after the IDAT chunks
    for (bool end = false; !end;) {
        const std::optional<Chunk> c = nextChunk(r);
        if (!c) return std::nullopt; // damaged, or no IEND
        const std::string_view type = c->type;
        if (type == "IDAT") {
            if (idatDone) return std::nullopt;
            idat.push_back(c->data);
            continue;
        }
        idatDone = !idat.empty();
        if (type == "IEND") {
            if (!c->data.empty()) return std::nullopt;
            end = true;
        } else if (type == "PLTE") {
            const size_t n = c->data.size();
            if (hasPalette || !idat.empty() || colourType == Grey || colourType == GreyAlpha ||
                n == 0 || n % 3 != 0 || n > 3 * 256)
                return std::nullopt;
            hasPalette = true;
            // A suggested palette of an RGB picture is not used here.
            if (colourType == Palette)
                palette = c->data;
            else if (!transparency.empty())
                return std::nullopt; // PLTE goes before tRNS
        } else if (type == "tRNS") {
            if (!transparency.empty() || !idat.empty() ||
                !transparencyFits(c->data, colourType, palette))
                return std::nullopt;
            transparency = c->data;
        } else if (isCritical(type) || isColourSpace(type)) {
            return std::nullopt;
        }
        // Any other ancillary chunk is skipped.
    }
    if (idat.empty() || (colourType == Palette && palette.empty())) return std::nullopt;

    const uint64_t stride = 1 + uint64_t{static_cast<uint32_t>(header->width)} *
                                    static_cast<uint32_t>(header->channels);
    const uint64_t rawBytes = stride * static_cast<uint32_t>(header->height);
    uint64_t compressed = 0;
    for (std::string_view part : idat)
        compressed += part.size();
    const uint64_t pixels =
        uint64_t{static_cast<uint32_t>(header->width)} * static_cast<uint32_t>(header->height);
    if (pixels > kMaxPngPixels || rawBytes > compressed * kMaxInflateRatio) return std::nullopt;

    std::string joined;
    std::string_view stream = idat[0];
    if (idat.size() > 1) {
        joined.reserve(static_cast<size_t>(compressed));
        for (std::string_view part : idat)
            joined.append(part);
        stream = joined;
    }
    std::vector<uint8_t> raw(static_cast<size_t>(rawBytes));
    if (!inflateZlib(stream, raw)) return std::nullopt;
    if (!unfilter(raw.data(), static_cast<size_t>(stride - 1), static_cast<size_t>(header->height),
                  static_cast<size_t>(header->channels)))
        return std::nullopt;
    return toPixels(*header, raw, palette, transparency);
}

} // namespace qv

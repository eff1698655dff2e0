#include "uikit/format/jpeg_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace qv {

namespace {

// ---------------------------------------------------------------- markers

enum Marker : uint8_t {
    kSof0 = 0xC0, // baseline
    kSof1 = 0xC1, // extended sequential, Huffman
    kDht = 0xC4,
    kRst0 = 0xD0,
    kSoi = 0xD8,
    kEoi = 0xD9,
    kSos = 0xDA,
    kDqt = 0xDB,
    kDri = 0xDD,
    kApp0 = 0xE0,
    kApp1 = 0xE1,
    kApp2 = 0xE2,
    kApp14 = 0xEE,
    kApp15 = 0xEF,
    kCom = 0xFE,
};

uint16_t be16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// The zigzag order: the natural (row-major) place of the k-th coefficient in a block.
constexpr std::array<uint8_t, 64> makeZigzag() {
    std::array<uint8_t, 64> order{};
    int row = 0, col = 0;
    for (int k = 0; k < 64; ++k) {
        order[k] = static_cast<uint8_t>(row * 8 + col);
        if ((row + col) % 2 == 0) { // going up and to the right
            if (col == 7) {
                ++row;
            } else if (row == 0) {
                ++col;
            } else {
                --row;
                ++col;
            }
        } else { // going down and to the left
            if (row == 7) {
                ++col;
            } else if (col == 0) {
                ++row;
            } else {
                ++row;
                --col;
            }
        }
    }
    return order;
}
constexpr std::array<uint8_t, 64> kZigzag = makeZigzag();
static_assert(kZigzag[1] == 1 && kZigzag[2] == 8 && kZigzag[3] == 16 && kZigzag[5] == 2 &&
              kZigzag[63] == 63);

// ---------------------------------------------------------------- entropy-coded bits

// The bits of a scan's entropy-coded data, most significant first, stuffed
// zero bytes taken out. At a marker (or the file's end) it stops and reads
// zeros from there on, counting them: `overrun()` tells whether any of them
// were taken, so nothing is decided on bits that are not there.
class EntropyReader {
  public:
    EntropyReader(const uint8_t* p, size_t n, size_t at) : p_(p), n_(n), pos_(at) {}

    // At least 57 bits held afterwards.
    void fill() {
        while (held_ <= 56) {
            uint64_t byte = 0;
            if (!stopped_) {
                if (pos_ < n_ && p_[pos_] != 0xFF) {
                    byte = p_[pos_++];
                } else if (pos_ >= n_) {
                    stopped_ = true;
                    markerAt_ = n_;
                } else {
                    size_t q = pos_ + 1; // fill bytes may stand before a marker
                    while (q < n_ && p_[q] == 0xFF)
                        ++q;
                    if (q < n_ && p_[q] == 0) {
                        byte = 0xFF;
                        pos_ = q + 1;
                    } else {
                        stopped_ = true;
                        markerAt_ = q; // the marker's code, or the file's end
                    }
                }
            }
            if (stopped_) phantom_ += 8;
            bits_ |= byte << (56 - held_);
            held_ += 8;
        }
    }
    // The next `count` (1 to 32) bits, without taking them; 32 must be held.
    uint32_t peek(int count) const { return static_cast<uint32_t>(bits_ >> (64 - count)); }
    void drop(int count) {
        bits_ <<= count;
        held_ -= count;
    }
    int held() const { return held_; }
    bool overrun() const { return held_ < phantom_; }

    // After the last block before a marker: the marker's code, where only the
    // bits that pad the last byte are left before it; else -1.
    int markerNext() {
        fill();
        const int real = held_ - phantom_;
        if (real < 0 || real >= 8 || markerAt_ >= n_) return -1;
        return p_[markerAt_];
    }
    // The offset just past the marker `markerNext()` found.
    size_t afterMarker() const { return markerAt_ + 1; }
    // Starts again just past that marker (a restart).
    void restart() {
        pos_ = markerAt_ + 1;
        bits_ = 0;
        held_ = 0;
        phantom_ = 0;
        stopped_ = false;
    }

  private:
    const uint8_t* p_;
    size_t n_;
    size_t pos_;
    uint64_t bits_ = 0; // held bits at the top
    int held_ = 0;
    int phantom_ = 0; // of the held bits, the zeros read past the data's end
    bool stopped_ = false;
    size_t markerAt_ = 0;
};

// ---------------------------------------------------------------- Huffman codes

constexpr int kFastBits = 9;

// A table from DHT: the codes of up to kFastBits bits looked up at once by
// the next kFastBits bits, longer ones by length as the canonical order allows.
struct HuffmanTable {
    bool defined = false;
    std::array<uint16_t, 1 << kFastBits> fast{}; // length << 8 | symbol; 0: a longer code or none
    std::array<int32_t, 17> maxCode{};           // by length: the largest code, -1 for none
    std::array<int32_t, 17> offset{};            // by length: a code's symbol index minus the code
    std::array<uint8_t, 256> symbols{};
};

// The table of `counts` codes of each length 1 to 16 for `symbols`; false
// when the lengths ask for more codes than there are.
bool buildTable(const uint8_t* counts, const uint8_t* symbols, int total, HuffmanTable& t) {
    t.fast.fill(0);
    std::memcpy(t.symbols.data(), symbols, static_cast<size_t>(total));
    int32_t code = 0;
    int k = 0;
    for (int len = 1; len <= 16; ++len) {
        const int n = counts[len - 1];
        t.offset[len] = k - code;
        if (len <= kFastBits) {
            for (int i = 0; i < n; ++i) {
                const int shift = kFastBits - len;
                // Bounded here before the sum is checked: `code + i` may already be too long.
                if (code + i >= (1 << len)) return false;
                const auto entry = static_cast<uint16_t>(len << 8 | symbols[k + i]);
                for (int at = (code + i) << shift; at < (code + i + 1) << shift; ++at)
                    t.fast[static_cast<size_t>(at)] = entry;
            }
        }
        code += n;
        k += n;
        if (code > (1 << len)) return false;
        t.maxCode[len] = n ? code - 1 : -1;
        code <<= 1;
    }
    t.defined = true;
    return true;
}

// The next symbol, or -1 where no code is. 32 bits must be held.
inline int decodeSymbol(EntropyReader& in, const HuffmanTable& t) {
    const uint16_t entry = t.fast[in.peek(kFastBits)];
    if (entry) {
        in.drop(entry >> 8);
        return entry & 0xFF;
    }
    // No code of kFastBits bits or fewer begins the bits: in canonical order
    // each longer code is at least the smallest of its length.
    for (int len = kFastBits + 1; len <= 16; ++len) {
        const auto code = static_cast<int32_t>(in.peek(len));
        if (code <= t.maxCode[len]) {
            in.drop(len);
            return t.symbols[static_cast<size_t>(t.offset[len] + code)];
        }
    }
    return -1;
}

// The `size`-bit magnitude that follows a category (1 to 16 bits), as the signed value it codes.
inline int32_t receiveExtend(EntropyReader& in, int size) {
    const auto v = static_cast<int32_t>(in.peek(size));
    in.drop(size);
    return v < (1 << (size - 1)) ? v - (1 << size) + 1 : v;
}

// ---------------------------------------------------------------- inverse DCT

// The one-dimensional inverse DCT in the factorisation of Loeffler, Ligtenberg
// and Moschytz: 12 multiplications by constants of 13 fraction bits. The
// arithmetic wraps (unsigned), so that the wild coefficients of a damaged
// file give wild pixels and nothing undefined; valid ones stay far from it.
constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2; // precision the columns keep for the rows

constexpr uint32_t fix(double x) {
    return static_cast<uint32_t>(x * (1 << kConstBits) + 0.5);
}
// sqrt(2) times sums of cos(k pi / 16).
constexpr uint32_t k0_298 = fix(0.298631336), k0_390 = fix(0.390180644), k0_541 = fix(0.541196100),
                   k0_765 = fix(0.765366865), k0_899 = fix(0.899976223), k1_175 = fix(1.175875602),
                   k1_501 = fix(1.501321110), k1_847 = fix(1.847759065), k1_961 = fix(1.961570560),
                   k2_053 = fix(2.053119869), k2_562 = fix(2.562915447), k3_072 = fix(3.072711026);
static_assert(k0_541 == 4433 && k1_175 == 9633 && k3_072 == 25172);

inline void idct8(uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3, uint32_t i4, uint32_t i5,
                  uint32_t i6, uint32_t i7, uint32_t* out) {
    // Even part: inputs 0, 2, 4 and 6.
    const uint32_t z1 = (i2 + i6) * k0_541;
    const uint32_t t2 = z1 - i6 * k1_847;
    const uint32_t t3 = z1 + i2 * k0_765;
    const uint32_t t0 = (i0 + i4) << kConstBits;
    const uint32_t t1 = (i0 - i4) << kConstBits;
    const uint32_t e0 = t0 + t3, e3 = t0 - t3, e1 = t1 + t2, e2 = t1 - t2;

    // Odd part: inputs 7, 5, 3 and 1.
    const uint32_t s1 = i7 + i1, s2 = i5 + i3, s3 = i7 + i3, s4 = i5 + i1;
    const uint32_t z5 = (s3 + s4) * k1_175;
    const uint32_t m1 = 0u - s1 * k0_899, m2 = 0u - s2 * k2_562;
    const uint32_t m3 = z5 - s3 * k1_961, m4 = z5 - s4 * k0_390;
    const uint32_t o0 = i7 * k0_298 + m1 + m3;
    const uint32_t o1 = i5 * k2_053 + m2 + m4;
    const uint32_t o2 = i3 * k3_072 + m2 + m3;
    const uint32_t o3 = i1 * k1_501 + m1 + m4;

    out[0] = e0 + o3;
    out[7] = e0 - o3;
    out[1] = e1 + o2;
    out[6] = e1 - o2;
    out[2] = e2 + o1;
    out[5] = e2 - o1;
    out[3] = e3 + o0;
    out[4] = e3 - o0;
}

// `v` divided by 2^n, rounded to the nearest (halves up).
inline int32_t descale(uint32_t v, int n) {
    return static_cast<int32_t>(v + (1u << (n - 1))) >> n;
}

inline uint8_t clampSample(int32_t v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The 8 x 8 samples of dequantised coefficients (natural order) into `out`.
void inverseDct(const int32_t* block, uint8_t* out, size_t stride) {
    int32_t ws[64];
    uint32_t r[8];
    for (int c = 0; c < 8; ++c) {
        const int32_t* in = block + c;
        if (!(in[8] | in[16] | in[24] | in[32] | in[40] | in[48] | in[56])) {
            const auto dc = static_cast<int32_t>(static_cast<uint32_t>(in[0]) << kPass1Bits);
            for (int k = 0; k < 8; ++k)
                ws[k * 8 + c] = dc;
            continue;
        }
        idct8(static_cast<uint32_t>(in[0]), static_cast<uint32_t>(in[8]),
              static_cast<uint32_t>(in[16]), static_cast<uint32_t>(in[24]),
              static_cast<uint32_t>(in[32]), static_cast<uint32_t>(in[40]),
              static_cast<uint32_t>(in[48]), static_cast<uint32_t>(in[56]), r);
        for (int k = 0; k < 8; ++k)
            ws[k * 8 + c] = descale(r[k], kConstBits - kPass1Bits);
    }
    constexpr int kRowShift = kConstBits + kPass1Bits + 3;
    for (int row = 0; row < 8; ++row, out += stride) {
        const int32_t* in = ws + row * 8;
        if (!(in[1] | in[2] | in[3] | in[4] | in[5] | in[6] | in[7])) {
            const uint8_t v =
                clampSample(descale(static_cast<uint32_t>(in[0]) << kConstBits, kRowShift) + 128);
            std::memset(out, v, 8);
            continue;
        }
        idct8(static_cast<uint32_t>(in[0]), static_cast<uint32_t>(in[1]),
              static_cast<uint32_t>(in[2]), static_cast<uint32_t>(in[3]),
              static_cast<uint32_t>(in[4]), static_cast<uint32_t>(in[5]),
              static_cast<uint32_t>(in[6]), static_cast<uint32_t>(in[7]), r);
        for (int k = 0; k < 8; ++k)
            out[k] = clampSample(descale(r[k], kRowShift) + 128);
    }
}

// Halved chroma is brought to full size in the inverse DCT itself, as a
// system decoder does: the block's cosine series taken at twice as many
// points, 16 across (or down) instead of 8, each at the centre of its half of
// a chroma sample: f(x) = 1/2 sum C(u) F(u) cos((2x + 1) u pi / 2N), N = 16.
// By the series' definition, with 13-bit constants: a matrix product whose
// columns of zero coefficients are skipped. The constants are sqrt(2) times
// C(u) cos(...), so that the DC coefficient's is exactly 1 and a flat block
// comes out exactly rounded, as in the 8 x 8 transform.
struct CosineTables {
    // [points / 16][x][u]: sqrt(2) C(u) cos((2x + 1) u pi / 2N) in 13 fraction bits.
    int32_t of[2][16][8];
};

const CosineTables& cosines() {
    static const CosineTables tables = [] {
        CosineTables t{};
        const double pi = std::acos(-1.0);
        for (int n = 0; n < 2; ++n) {
            const int points = n ? 16 : 8;
            for (int x = 0; x < points; ++x)
                for (int u = 0; u < 8; ++u) {
                    const double c =
                        u ? std::sqrt(2.0) * std::cos((2 * x + 1) * u * pi / (2 * points)) : 1.0;
                    t.of[n][x][u] = static_cast<int32_t>(std::lround(c * (1 << kConstBits)));
                }
        }
        return t;
    }();
    return tables;
}

// The block's samples at `sx` (1 or 2) times its width and `sy` times its
// height. The cosines of points mirrored about the middle differ only in the
// sign of the odd frequencies: each sum is taken once, in an even and an odd
// half, for two points.
void inverseDctScaled(const int32_t* block, uint8_t* out, size_t stride, int sx, int sy) {
    const CosineTables& t = cosines();
    const auto& down = t.of[sy - 1];
    const auto& across = t.of[sx - 1];
    const int rows = 8 * sy, cols = 8 * sx;
    // The series' 1/4, and 1/2 for the sqrt(2) in each pass.
    constexpr int kRowShift = kConstBits + kPass1Bits + 3;
    int used[8], count = 0;
    for (int u = 0; u < 8; ++u) {
        const int32_t* in = block + u;
        if (in[0] | in[8] | in[16] | in[24] | in[32] | in[40] | in[48] | in[56]) used[count++] = u;
    }
    if (count == 0 ||
        (count == 1 && used[0] == 0 &&
         !(block[8] | block[16] | block[24] | block[32] | block[40] | block[48] | block[56]))) {
        // Flat: the DC coefficient alone (or none).
        const auto c0 = static_cast<uint32_t>(down[0][0]);
        const int32_t w = descale(c0 * static_cast<uint32_t>(block[0]), kConstBits - kPass1Bits);
        const uint8_t v = clampSample(descale(c0 * static_cast<uint32_t>(w), kRowShift) + 128);
        for (int y = 0; y < rows; ++y, out += stride)
            std::memset(out, v, size_t(cols));
        return;
    }
    // Columns: the coefficients of each horizontal frequency down the rows, 2 bits kept.
    uint32_t ws[16][8];
    for (int i = 0; i < count; ++i) {
        const int u = used[i];
        const int32_t* in = block + u;
        for (int y = 0; y < rows / 2; ++y) {
            uint32_t even = 0, odd = 0;
            for (int v = 0; v < 8; v += 2) {
                even += static_cast<uint32_t>(down[y][v]) * static_cast<uint32_t>(in[v * 8]);
                odd +=
                    static_cast<uint32_t>(down[y][v + 1]) * static_cast<uint32_t>(in[(v + 1) * 8]);
            }
            ws[y][u] = static_cast<uint32_t>(descale(even + odd, kConstBits - kPass1Bits));
            ws[rows - 1 - y][u] =
                static_cast<uint32_t>(descale(even - odd, kConstBits - kPass1Bits));
        }
    }
    // Rows.
    for (int y = 0; y < rows; ++y, out += stride)
        for (int x = 0; x < cols / 2; ++x) {
            uint32_t even = 0, odd = 0;
            for (int i = 0; i < count; ++i) {
                const int u = used[i];
                const uint32_t term = static_cast<uint32_t>(across[x][u]) * ws[y][u];
                if (u & 1)
                    odd += term;
                else
                    even += term;
            }
            out[x] = clampSample(descale(even + odd, kRowShift) + 128);
            out[cols - 1 - x] = clampSample(descale(even - odd, kRowShift) + 128);
        }
}

// ---------------------------------------------------------------- frame and scan

struct Component {
    uint8_t id = 0, h = 1, v = 1, tq = 0;
    int bh = 1, bv = 1; // its blocks in an MCU, across and down
    int sx = 1, sy = 1; // each block's samples at this many times its size across and down
    const HuffmanTable* dc = nullptr;
    const HuffmanTable* ac = nullptr;
    std::array<uint16_t, 64> quant{}; // zigzag order
    int32_t prediction = 0;
    // The decoded samples of one row of MCUs, whole blocks (halved chroma
    // brought to full size), `stride` bytes a row.
    std::vector<uint8_t> plane;
    size_t stride = 0;
};

struct Decoder {
    std::array<std::array<uint16_t, 64>, 4> quant{};
    std::array<bool, 4> quantDefined{};
    std::array<HuffmanTable, 4> dcTables, acTables;
    unsigned restartInterval = 0;
    bool haveFrame = false;
    int width = 0, height = 0, count = 0, hMax = 1, vMax = 1;
    size_t mcusX = 0, mcusY = 0, mcuRows = 0; // the scan's MCUs, and the picture's rows in one
    std::array<Component, 3> comps;
    int32_t block[64] = {};
    JpegSink* sink = nullptr;
    std::vector<uint32_t> line; // one row of pixels on its way to the sink
};

bool readQuant(Decoder& d, const uint8_t* p, size_t n) {
    while (n) {
        const int precision = p[0] >> 4, id = p[0] & 15;
        const size_t size = precision ? 128 : 64;
        if (precision > 1 || id > 3 || n < 1 + size) return false;
        for (int k = 0; k < 64; ++k)
            d.quant[id][k] = precision ? be16(p + 1 + 2 * k) : p[1 + k];
        d.quantDefined[id] = true;
        p += 1 + size;
        n -= 1 + size;
    }
    return true;
}

bool readHuffman(Decoder& d, const uint8_t* p, size_t n) {
    while (n) {
        if (n < 17) return false;
        const int cls = p[0] >> 4, id = p[0] & 15;
        if (cls > 1 || id > 3) return false;
        int total = 0;
        for (int i = 1; i <= 16; ++i)
            total += p[i];
        if (total > 256 || n < 17 + static_cast<size_t>(total)) return false;
        HuffmanTable& t = cls ? d.acTables[id] : d.dcTables[id];
        if (!buildTable(p + 1, p + 17, total, t)) return false;
        p += 17 + total;
        n -= 17 + static_cast<size_t>(total);
    }
    return true;
}

bool readFrame(Decoder& d, const uint8_t* p, size_t n) {
    if (d.haveFrame || n < 6) return false;
    const int precision = p[0];
    d.height = be16(p + 1);
    d.width = be16(p + 3);
    d.count = p[5];
    if (precision != 8 || (d.count != 1 && d.count != 3) || n != 6 + 3 * size_t(d.count))
        return false;
    // A height of 0 (given later in a DNL segment) is not read here.
    if (d.width < 1 || d.width > kMaxJpegSide || d.height < 1 || d.height > kMaxJpegSide)
        return false;
    if (uint64_t(d.width) * uint64_t(d.height) > kMaxJpegPixels) return false;
    for (int i = 0; i < d.count; ++i) {
        Component& c = d.comps[i];
        const uint8_t* q = p + 6 + 3 * i;
        c.id = q[0];
        c.h = q[1] >> 4;
        c.v = q[1] & 15;
        c.tq = q[2];
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.tq > 3) return false;
        for (int j = 0; j < i; ++j)
            if (d.comps[j].id == c.id) return false;
    }
    if (d.count == 3) {
        const Component& y = d.comps[0];
        if (d.comps[1].h != 1 || d.comps[1].v != 1 || d.comps[2].h != 1 || d.comps[2].v != 1 ||
            y.h > 2 || y.v > 2)
            return false;
        // Ids 'R', 'G', 'B': a system decoder may take the samples for RGB.
        if (y.id == 'R' && d.comps[1].id == 'G' && d.comps[2].id == 'B') return false;
        d.hMax = y.h;
        d.vMax = y.v;
    }
    d.haveFrame = true;
    return true;
}

bool startsWith(const uint8_t* p, size_t n, std::string_view prefix) {
    return n >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

// An APPn segment that leaves the colours or the orientation to a system decoder.
bool isDeclinedApp(uint8_t marker, const uint8_t* p, size_t n) {
    if (marker == kApp1) return startsWith(p, n, std::string_view("Exif\0", 5));
    if (marker == kApp2) return startsWith(p, n, std::string_view("ICC_PROFILE\0", 12));
    if (marker == kApp14) return startsWith(p, n, "Adobe");
    return false;
}

// ---------------------------------------------------------------- entropy decoding

// One block's coefficients into d.block, dequantised, in natural order. False
// for a code not in its table, a category out of range or a run past the end.
inline bool decodeBlock(EntropyReader& in, Component& c, int32_t* block) {
    in.fill();
    const int category = decodeSymbol(in, *c.dc);
    if (category < 0 || category > 11) return false;
    if (category) {
        const int32_t diff = receiveExtend(in, category);
        c.prediction =
            static_cast<int32_t>(static_cast<uint32_t>(c.prediction) + static_cast<uint32_t>(diff));
    }
    block[0] = static_cast<int32_t>(static_cast<uint32_t>(c.prediction) * c.quant[0]);
    for (int k = 1; k < 64;) {
        if (in.held() < 32) in.fill();
        const int rs = decodeSymbol(in, *c.ac);
        if (rs < 0) return false;
        const int run = rs >> 4, size = rs & 15;
        if (!size) {
            if (run == 0) break; // end of block
            if (run != 15) return false;
            k += 16; // sixteen zeros
            if (k > 64) return false;
            continue;
        }
        if (size > 10) return false;
        k += run;
        if (k > 63) return false;
        const int32_t v = receiveExtend(in, size);
        block[kZigzag[k]] = static_cast<int32_t>(static_cast<uint32_t>(v) * c.quant[k]);
        ++k;
    }
    return true;
}

void handRows(Decoder& d, size_t my);

// Every MCU of the scan into the components' planes, each row of MCUs handed
// on as pixels once decoded, restarts checked; then the marker after the
// data, which must be EOI.
bool decodeScan(Decoder& d, const uint8_t* p, size_t n, size_t at) {
    EntropyReader in(p, n, at);
    const size_t total = d.mcusX * d.mcusY;
    int32_t* block = d.block;
    unsigned sinceRestart = 0, restarts = 0;
    size_t m = 0; // MCUs decoded
    for (size_t my = 0; my < d.mcusY; ++my) {
        for (size_t mx = 0; mx < d.mcusX; ++mx) {
            for (int ci = 0; ci < d.count; ++ci) {
                Component& c = d.comps[ci];
                for (int by = 0; by < c.bv; ++by)
                    for (int bx = 0; bx < c.bh; ++bx) {
                        std::memset(block, 0, sizeof d.block);
                        if (!decodeBlock(in, c, block)) return false;
                        const size_t row = size_t(by) * 8 * size_t(c.sy);
                        const size_t col = (mx * size_t(c.bh) + size_t(bx)) * 8 * size_t(c.sx);
                        uint8_t* at = c.plane.data() + row * c.stride + col;
                        if (c.sx == 1 && c.sy == 1)
                            inverseDct(block, at, c.stride);
                        else
                            inverseDctScaled(block, at, c.stride, c.sx, c.sy);
                    }
            }
            if (in.overrun()) return false;
            ++m;
            if (d.restartInterval && ++sinceRestart == d.restartInterval && m < total) {
                if (in.markerNext() != int(kRst0 + (restarts & 7))) return false;
                ++restarts;
                sinceRestart = 0;
                in.restart();
                for (int ci = 0; ci < d.count; ++ci)
                    d.comps[ci].prediction = 0;
            }
        }
        handRows(d, my);
    }
    return in.markerNext() == kEoi;
}

// ---------------------------------------------------------------- colour

// JFIF: R = Y + 1.402 (Cr - 128), G = Y - 0.34414 (Cb - 128) - 0.71414 (Cr - 128),
// B = Y + 1.772 (Cb - 128), each product in 16 fraction bits, rounded.
constexpr int32_t fix16(double x) {
    return static_cast<int32_t>(x * 65536 + 0.5);
}
struct ColourTables {
    std::array<int32_t, 256> crR{}, cbB{}, crG{}, cbG{};
};
constexpr ColourTables makeColourTables() {
    ColourTables t{};
    for (int i = 0; i < 256; ++i) {
        const int32_t x = i - 128;
        t.crR[i] = (fix16(1.402) * x + 32768) >> 16;
        t.cbB[i] = (fix16(1.772) * x + 32768) >> 16;
        t.crG[i] = -fix16(0.71414) * x;
        t.cbG[i] = -fix16(0.34414) * x + 32768;
    }
    return t;
}
constexpr ColourTables kColour = makeColourTables();

// The picture's rows in the MCU row `my` to the sink, as pixels.
void handRows(Decoder& d, size_t my) {
    const size_t first = my * d.mcuRows;
    const size_t end = std::min(first + d.mcuRows, size_t(d.height));
    const Component& luma = d.comps[0];
    uint32_t* out = d.line.data();
    for (size_t y = first; y < end; ++y) {
        const size_t r = y - first;
        const uint8_t* s = luma.plane.data() + r * luma.stride;
        if (d.count == 1) {
            for (int x = 0; x < d.width; ++x)
                out[x] = 0xFF000000u | uint32_t{s[x]} * 0x010101u;
        } else {
            // The chroma planes are at full size already.
            const uint8_t* cb = d.comps[1].plane.data() + r * d.comps[1].stride;
            const uint8_t* cr = d.comps[2].plane.data() + r * d.comps[2].stride;
            for (int x = 0; x < d.width; ++x) {
                const int32_t l = s[x];
                const uint32_t red = clampSample(l + kColour.crR[cr[x]]);
                const uint32_t green =
                    clampSample(l + ((kColour.cbG[cb[x]] + kColour.crG[cr[x]]) >> 16));
                const uint32_t blue = clampSample(l + kColour.cbB[cb[x]]);
                out[x] = 0xFF000000u | red << 16 | green << 8 | blue;
            }
        }
        d.sink->row(static_cast<int>(y), out);
    }
}

// ---------------------------------------------------------------- the scan header

// The scan header; the planes made once the header's claims are found to fit the data.
bool startScan(Decoder& d, const uint8_t* s, size_t n, size_t dataBytes) {
    if (!d.haveFrame || n < 1) return false;
    const int count = s[0];
    if (count != d.count || n != 4 + 2 * size_t(count)) return false;
    for (int i = 0; i < count; ++i) {
        // All components in one scan, in the frame's order.
        Component& c = d.comps[i];
        const uint8_t id = s[1 + 2 * i], tables = s[2 + 2 * i];
        const int td = tables >> 4, ta = tables & 15;
        if (id != c.id || td > 3 || ta > 3) return false;
        if (!d.dcTables[td].defined || !d.acTables[ta].defined || !d.quantDefined[c.tq])
            return false;
        c.dc = &d.dcTables[td];
        c.ac = &d.acTables[ta];
        c.quant = d.quant[c.tq];
    }
    const uint8_t* spectral = s + 1 + 2 * count;
    if (spectral[0] != 0 || spectral[1] != 63 || spectral[2] != 0) return false;

    // One component alone is read block by block, whatever its sampling.
    const bool single = d.count == 1;
    const uint64_t mcuWidth = single ? 8 : 8 * uint64_t(d.hMax);
    const uint64_t mcuRows = single ? 8 : 8 * uint64_t(d.vMax);
    const uint64_t mcusX = (uint64_t(d.width) + mcuWidth - 1) / mcuWidth;
    const uint64_t mcusY = (uint64_t(d.height) + mcuRows - 1) / mcuRows;
    uint64_t blocksPerMcu = 0;
    for (int i = 0; i < count; ++i) {
        Component& c = d.comps[i];
        c.bh = single ? 1 : c.h;
        c.bv = single ? 1 : c.v;
        blocksPerMcu += uint64_t(c.bh) * uint64_t(c.bv);
    }
    // Each block takes at least a DC code and an AC code of a bit each.
    if (mcusX * mcusY * blocksPerMcu > uint64_t(dataBytes) * 4) return false;
    if (!d.sink->begin(d.width, d.height)) return false;

    d.mcusX = size_t(mcusX);
    d.mcusY = size_t(mcusY);
    d.mcuRows = size_t(mcuRows);
    for (int i = 0; i < count; ++i) {
        Component& c = d.comps[i];
        c.sx = single ? 1 : d.hMax / c.h;
        c.sy = single ? 1 : d.vMax / c.v;
        c.stride = d.mcusX * size_t(c.bh) * 8 * size_t(c.sx);
        c.plane.assign(c.stride * size_t(c.bv) * 8 * size_t(c.sy), 0);
        c.prediction = 0;
    }
    d.line.assign(size_t(d.width), 0);
    return true;
}

} // namespace

bool readJpeg(std::string_view file, JpegSink& sink) {
    const auto* p = reinterpret_cast<const uint8_t*>(file.data());
    const size_t n = file.size();
    if (n < 2 || p[0] != 0xFF || p[1] != kSoi) return false;
    Decoder d;
    d.sink = &sink;
    size_t at = 2;
    for (;;) {
        // A marker: 0xFF, any number of fill bytes 0xFF, its code.
        if (at >= n || p[at] != 0xFF) return false;
        while (at < n && p[at] == 0xFF)
            ++at;
        if (at >= n) return false;
        const uint8_t marker = p[at++];
        // Every marker that may come before the scan has a segment.
        if (n - at < 2) return false;
        const size_t length = be16(p + at);
        if (length < 2 || length > n - at) return false;
        const uint8_t* s = p + at + 2;
        const size_t size = length - 2;
        at += length;
        if ((marker >= kApp0 && marker <= kApp15) || marker == kCom) {
            if (isDeclinedApp(marker, s, size)) return false;
            continue;
        }
        switch (marker) {
        case kDqt:
            if (!readQuant(d, s, size)) return false;
            break;
        case kDht:
            if (!readHuffman(d, s, size)) return false;
            break;
        case kDri:
            if (size != 2) return false;
            d.restartInterval = be16(s);
            break;
        case kSof0:
        case kSof1:
            if (!readFrame(d, s, size)) return false;
            break;
        case kSos:
            return startScan(d, s, size, n - at) && decodeScan(d, p, n, at);
        default:
            // Other frames (progressive, lossless, hierarchical, arithmetic
            // coding), DNL, restart markers out of a scan, a second SOI, an
            // early EOI and reserved codes.
            return false;
        }
    }
}

std::optional<JpegImage> readJpeg(std::string_view file) {
    struct Whole final : JpegSink {
        JpegImage image;
        bool begin(int width, int height) override {
            image.width = width;
            image.height = height;
            image.pixels.resize(size_t(width) * size_t(height));
            return true;
        }
        void row(int y, const uint32_t* pixels) override {
            std::memcpy(image.pixels.data() + size_t(y) * size_t(image.width), pixels,
                        size_t(image.width) * sizeof(uint32_t));
        }
    } whole;
    if (!readJpeg(file, whole)) return std::nullopt;
    return std::move(whole.image);
}

} // namespace qv

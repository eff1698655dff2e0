// The JPEG reader: grey and each chroma sampling it reads, the inverse DCT
// (halved chroma's too) against its definition, restart intervals, the ways segments may be laid
// out, the program's own photo, and each reason it declines a file (the
// caller then hands the file to the system's decoder).
//
// The files are built here by a small writer of the test's own: baseline
// segments, a DC table of 4-bit codes and an AC table of 8-bit codes in which
// every code is its own symbol, so that blocks of known coefficients give
// pixels worked out by hand (a block of DC value d alone, quantised by 8, is
// flat at 128 + d) or from the inverse DCT's defining sum.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "uikit/format/jpeg_reader.h"
#include "tests/host/asset_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Pixels = std::vector<uint32_t>;

std::optional<qv::JpegImage> read(const Bytes& file) {
    return qv::readJpeg(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes bytesOf(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// ---------------------------------------------------------------- segments

Bytes segment(uint8_t marker, const Bytes& data) {
    const size_t length = data.size() + 2;
    Bytes out{0xFF, marker, uint8_t(length >> 8), uint8_t(length)};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

const Bytes kSoi{0xFF, 0xD8}, kEoi{0xFF, 0xD9};
const Bytes kJfif = segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});

// A quantisation table of entries in zigzag order.
Bytes dqt(uint8_t id, const std::array<uint16_t, 64>& q, bool sixteenBits = false) {
    Bytes d{uint8_t((sixteenBits ? 0x10 : 0) | id)};
    for (uint16_t v : q) {
        if (sixteenBits) d.push_back(uint8_t(v >> 8));
        d.push_back(uint8_t(v));
    }
    return segment(0xDB, d);
}
std::array<uint16_t, 64> flatQuant(uint16_t v) {
    std::array<uint16_t, 64> q;
    q.fill(v);
    return q;
}

// The writer's tables: DC categories 0 to `dcSymbols - 1` as 4-bit codes, and
// AC symbols 0x00 to 0xFE as 8-bit codes, each code the symbol itself.
Bytes huffmanData(uint8_t classAndId, int length, int symbols) {
    Bytes d{classAndId};
    for (int len = 1; len <= 16; ++len)
        d.push_back(uint8_t(len == length ? symbols : 0));
    for (int s = 0; s < symbols; ++s)
        d.push_back(uint8_t(s));
    return d;
}
Bytes dcTable(uint8_t id, int symbols = 12) {
    return segment(0xC4, huffmanData(id, 4, symbols));
}
Bytes acTable(uint8_t id) {
    return segment(0xC4, huffmanData(uint8_t(0x10 | id), 8, 255));
}

struct Comp {
    uint8_t id, h, v, tq;
};

Bytes sof(int w, int h, const std::vector<Comp>& comps, uint8_t code = 0xC0,
          uint8_t precision = 8) {
    Bytes d{precision,       uint8_t(h >> 8), uint8_t(h),
            uint8_t(w >> 8), uint8_t(w),      uint8_t(comps.size())};
    for (const Comp& c : comps)
        d.insert(d.end(), {c.id, uint8_t(c.h << 4 | c.v), c.tq});
    return segment(code, d);
}

// A scan of the components `ids`, each with DC table 0 and AC table 0 unless `tables` says.
Bytes sos(const std::vector<uint8_t>& ids, const std::vector<uint8_t>& tables = {}) {
    Bytes d{uint8_t(ids.size())};
    for (size_t i = 0; i < ids.size(); ++i)
        d.insert(d.end(), {ids[i], i < tables.size() ? tables[i] : uint8_t(0)});
    d.insert(d.end(), {0, 63, 0});
    return segment(0xDA, d);
}

Bytes dri(int interval) {
    return segment(0xDD, {uint8_t(interval >> 8), uint8_t(interval)});
}

// ---------------------------------------------------------------- entropy-coded data

class BitWriter {
  public:
    void put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i)
            bit((value >> i) & 1);
    }
    // Pads the last byte with ones.
    Bytes done() {
        while (used_)
            bit(1);
        return out_;
    }

  private:
    void bit(uint32_t b) {
        acc_ = acc_ << 1 | b;
        if (++used_ < 8) return;
        out_.push_back(uint8_t(acc_));
        if (acc_ == 0xFF) out_.push_back(0); // stuffed
        acc_ = 0;
        used_ = 0;
    }
    Bytes out_;
    uint32_t acc_ = 0;
    int used_ = 0;
};

int categoryOf(int v) {
    int s = 0;
    for (int m = v < 0 ? -v : v; m; m >>= 1)
        ++s;
    return s;
}
uint32_t magnitudeBits(int v, int s) {
    return uint32_t(v >= 0 ? v : v + (1 << s) - 1);
}

// Quantised coefficients of a block in zigzag order, the DC one absolute.
using Coefs = std::array<int, 64>;

void encodeBlock(BitWriter& w, const Coefs& z, int& prediction) {
    const int diff = z[0] - prediction;
    prediction = z[0];
    const int s = categoryOf(diff);
    w.put(uint32_t(s), 4);
    w.put(magnitudeBits(diff, s), s);
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        if (!z[k]) {
            ++run;
            continue;
        }
        for (; run > 15; run -= 16)
            w.put(0xF0, 8);
        const int size = categoryOf(z[k]);
        w.put(uint32_t(run << 4 | size), 8);
        w.put(magnitudeBits(z[k], size), size);
        run = 0;
    }
    if (run) w.put(0x00, 8); // end of block
}

Coefs dcOnly(int dc) {
    Coefs z{};
    z[0] = dc;
    return z;
}

// A block by its component (in frame order) and its place in that component's blocks.
using BlockFn = std::function<Coefs(int comp, int bx, int by)>;

// The file: SOI, `before` (JFIF by default), one DQT of 8s, the tables, SOF,
// DRI, SOS, the scan's data and EOI, each of which a case may replace.
struct Jpeg {
    int width = 16, height = 16;
    std::vector<Comp> comps{{1, 1, 1, 0}};
    BlockFn blocks = [](int, int, int) { return Coefs{}; };
    int restartInterval = 0;
    std::function<uint8_t(int)> restartCode = [](int n) { return uint8_t(0xD0 + (n & 7)); };
    Bytes restartFill; // fill bytes before each restart marker
    Bytes before = kJfif;
    Bytes tables = cat({dqt(0, flatQuant(8)), dcTable(0), acTable(0)});
    std::optional<Bytes> frame, scanHeader, data;
    Bytes after = kEoi;

    Bytes scanData() const {
        const bool single = comps.size() == 1;
        int hMax = 1, vMax = 1;
        for (const Comp& c : comps) {
            hMax = std::max<int>(hMax, c.h);
            vMax = std::max<int>(vMax, c.v);
        }
        const int mcusX = single ? (width + 7) / 8 : (width + 8 * hMax - 1) / (8 * hMax);
        const int mcusY = single ? (height + 7) / 8 : (height + 8 * vMax - 1) / (8 * vMax);
        Bytes out;
        BitWriter w;
        std::vector<int> predictions(comps.size(), 0);
        int restarts = 0;
        for (int m = 0; m < mcusX * mcusY; ++m) {
            if (restartInterval && m && m % restartInterval == 0) {
                out = cat({out, w.done(), restartFill, {0xFF, restartCode(restarts++)}});
                w = BitWriter();
                std::fill(predictions.begin(), predictions.end(), 0);
            }
            for (size_t ci = 0; ci < comps.size(); ++ci) {
                const int bh = single ? 1 : comps[ci].h, bv = single ? 1 : comps[ci].v;
                for (int by = 0; by < bv; ++by)
                    for (int bx = 0; bx < bh; ++bx)
                        encodeBlock(w,
                                    blocks(int(ci), (m % mcusX) * bh + bx, (m / mcusX) * bv + by),
                                    predictions[ci]);
            }
        }
        return cat({out, w.done()});
    }

    Bytes bytes() const {
        std::vector<uint8_t> ids;
        for (const Comp& c : comps)
            ids.push_back(c.id);
        return cat({kSoi, before, tables, frame ? *frame : sof(width, height, comps),
                    restartInterval ? dri(restartInterval) : Bytes{},
                    scanHeader ? *scanHeader : sos(ids), data ? *data : scanData(), after});
    }
};

const std::vector<Comp> kYcc420{{1, 2, 2, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}};

// ---------------------------------------------------------------- expected pixels

uint32_t grey(int v) {
    return 0xFF000000u | uint32_t(v) * 0x010101u;
}
int clamp255(double v) {
    return v < 0 ? 0 : v > 255 ? 255 : int(v);
}
// JFIF's YCbCr to RGB, rounded to the nearest.
uint32_t rgbOf(int y, int cb, int cr) {
    const int r = clamp255(std::floor(y + 1.402 * (cr - 128) + 0.5));
    const int g = clamp255(std::floor(y - 0.34414 * (cb - 128) - 0.71414 * (cr - 128) + 0.5));
    const int b = clamp255(std::floor(y + 1.772 * (cb - 128) + 0.5));
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// The natural (row-major) place of each coefficient of the zigzag order.
constexpr int kNatural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                              12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                              35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                              58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The block's samples by the inverse DCT's defining sum, level-shifted,
// rounded and clamped: `across` by `down` of them (8 or 16), the series taken
// at the centres of that many equal parts of the block.
std::vector<int> samplesOf(const Coefs& z, const std::array<uint16_t, 64>& q, int across = 8,
                           int down = 8) {
    const double pi = std::acos(-1.0);
    double f[64] = {};
    for (int k = 0; k < 64; ++k)
        f[kNatural[k]] = double(z[k]) * q[k];
    std::vector<int> out;
    for (int y = 0; y < down; ++y)
        for (int x = 0; x < across; ++x) {
            double sum = 0;
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u) {
                    const double cu = u ? 1 : std::sqrt(0.5), cv = v ? 1 : std::sqrt(0.5);
                    sum += cu * cv * f[v * 8 + u] * std::cos((2 * x + 1) * u * pi / (2 * across)) *
                           std::cos((2 * y + 1) * v * pi / (2 * down));
                }
            out.push_back(clamp255(std::floor(sum / 4 + 128 + 0.5)));
        }
    return out;
}

void expectPixels(const std::optional<qv::JpegImage>& got, int w, int h, const Pixels& expected) {
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->width, w);
    ASSERT_EQ(got->height, h);
    ASSERT_EQ(got->pixels.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(got->pixels[i], expected[i])
            << std::hex << "pixel " << std::dec << i % w << "," << i / w;
}

} // namespace

TEST(JpegReaderTest, ReadsGreyBlocksAtTheirLevelsCutToThePicturesSize) {
    // 20 x 12: three blocks across, two down, the last ones cut. Levels
    // beyond 0 and 255 are clamped.
    const int levels[2][3] = {{0, 10, -20}, {127, 200, -200}};
    Jpeg j;
    j.width = 20;
    j.height = 12;
    j.blocks = [&](int, int bx, int by) { return dcOnly(levels[by][bx]); };
    Pixels expected;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) {
            expected.push_back(grey(clamp255(128 + levels[y / 8][x / 8])));
        }
    expectPixels(read(j.bytes()), 20, 12, expected);
}

TEST(JpegReaderTest, ReadsEachChromaSamplingAtFullSize) {
    // Two chroma blocks across, two down: Cb 168 on the left, 88 on the
    // right; Cr 168 at the top, 88 at the bottom; luma 128. Halved chroma is
    // brought to full size block by block, as the system's decoder does: a
    // flat block stays flat, with no blending across the boundary.
    const int a = 168, b = 88;
    auto chroma = [](int first, int second, int at, int edge) {
        return at < edge ? first : second;
    };
    const struct {
        uint8_t h, v;
        int w, hgt; // the picture's size: two MCUs each way, or cut within the second
    } cases[] = {
        {1, 1, 16, 16}, {2, 1, 32, 16}, {1, 2, 16, 32}, {2, 2, 32, 32},
        {1, 1, 13, 11}, {2, 1, 29, 15}, {1, 2, 15, 27}, {2, 2, 27, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.h) << "x" << int(c.v) << ", " << c.w << " x " << c.hgt);
        Jpeg j;
        j.width = c.w;
        j.height = c.hgt;
        j.comps = {{1, c.h, c.v, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}};
        j.blocks = [&](int comp, int bx, int by) {
            if (comp == 1) return dcOnly(bx == 0 ? a - 128 : b - 128);
            if (comp == 2) return dcOnly(by == 0 ? a - 128 : b - 128);
            return dcOnly(0);
        };
        Pixels expected;
        for (int y = 0; y < c.hgt; ++y)
            for (int x = 0; x < c.w; ++x)
                expected.push_back(rgbOf(128, chroma(a, b, x, 8 * c.h), chroma(a, b, y, 8 * c.v)));
        expectPixels(read(j.bytes()), c.w, c.hgt, expected);
    }
}

namespace {

// Coefficients that reach every frequency, both signs and large magnitudes,
// a run of more than 16 zeros and the last coefficient; `seed` varies them.
Coefs busyBlock(int seed) {
    Coefs z{};
    uint32_t x = 2463534242u + uint32_t(seed) * 7919u;
    for (int k = 0; k < 64; ++k) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        if (k >= 20 && k < 40) continue; // 20 zeros
        const int range = k == 0 ? 60 : k < 10 ? 12 : 3;
        z[k] = int(x % uint32_t(2 * range + 1)) - range;
    }
    z[63] = seed % 2 ? 3 : -2;
    return z;
}

} // namespace

TEST(JpegReaderTest, TheInverseDctIsWithinOneOfItsDefinition) {
    // Quantisation tables of small and of 16-bit entries, grey blocks full of
    // coefficients: every sample within 1 of the exact sum, rounded.
    std::array<uint16_t, 64> varied;
    for (int k = 0; k < 64; ++k)
        varied[k] = uint16_t(1 + k % 4);
    std::array<uint16_t, 64> wide = flatQuant(1);
    wide[0] = 300; // 16-bit entries
    wide[1] = 257;
    const struct {
        const char* what;
        std::array<uint16_t, 64> q;
        bool sixteenBits;
        std::function<void(Coefs&)> scale;
    } cases[] = {
        {"8-bit entries", varied, false, [](Coefs&) {}},
        {"16-bit entries", wide, true,
         [](Coefs& z) {
             z[0] /= 30;
             z[1] /= 6;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Jpeg j;
        j.tables = cat({dqt(0, c.q, c.sixteenBits), dcTable(0), acTable(0)});
        auto block = [&](int bx, int by) {
            Coefs z = busyBlock(by * 2 + bx);
            c.scale(z);
            return z;
        };
        j.blocks = [&](int, int bx, int by) { return block(bx, by); };
        const std::optional<qv::JpegImage> got = read(j.bytes());
        ASSERT_TRUE(got.has_value());
        ASSERT_EQ(got->pixels.size(), 256u);
        int worst = 0;
        for (int by = 0; by < 2; ++by)
            for (int bx = 0; bx < 2; ++bx) {
                const std::vector<int> s = samplesOf(block(bx, by), c.q);
                for (int i = 0; i < 64; ++i) {
                    const uint32_t p = got->pixels[size_t((by * 8 + i / 8) * 16 + bx * 8 + i % 8)];
                    EXPECT_EQ(p >> 8 & 0xFF, p & 0xFF);
                    worst = std::max(worst, std::abs(int(p & 0xFF) - s[size_t(i)]));
                }
            }
        EXPECT_LE(worst, 1);
    }
}

TEST(JpegReaderTest, HalvedChromaIsItsCosineSeriesAtTwiceThePoints) {
    // One MCU, luma 128, Cr 128 and a Cb block full of coefficients: the blue
    // channel is 128 + 1.772 (Cb - 128) with Cb the block's series taken at
    // 16 points across and/or down; within 2 (1 of Cb, and the rounding).
    const struct { uint8_t h, v; } cases[] = {{2, 1}, {1, 2}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.h) << "x" << int(c.v));
        const int w = 8 * c.h, h = 8 * c.v;
        Coefs cb = busyBlock(5);
        for (int& v : cb)
            v /= 2;
        Jpeg j;
        j.width = w;
        j.height = h;
        j.comps = {{1, c.h, c.v, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}};
        j.blocks = [&](int comp, int, int) { return comp == 1 ? cb : dcOnly(0); };
        const std::optional<qv::JpegImage> got = read(j.bytes());
        ASSERT_TRUE(got.has_value());
        ASSERT_EQ(got->pixels.size(), size_t(w * h));
        const std::vector<int> expected = samplesOf(cb, flatQuant(8), w, h);
        int worst = 0;
        for (int i = 0; i < w * h; ++i) {
            const uint32_t want = rgbOf(128, expected[size_t(i)], 128);
            worst =
                std::max(worst, std::abs(int(got->pixels[size_t(i)] & 0xFF) - int(want & 0xFF)));
            EXPECT_EQ(got->pixels[size_t(i)] >> 16 & 0xFF, 128u);
        }
        EXPECT_LE(worst, 2);
    }
}

TEST(JpegReaderTest, ReadsRestartIntervals) {
    // Each block's level differs from the one before, so that a DC
    // prediction not reset at a restart would show.
    auto level = [](int comp, int bx, int by) { return (bx * 7 + by * 13 + comp * 5) % 40 - 20; };
    const struct {
        const char* what;
        std::vector<Comp> comps;
        int w, h, interval;
        Bytes fill;
    } cases[] = {
        {"grey, every block", {{1, 1, 1, 0}}, 40, 16, 1, {}},
        {"grey, every 3 blocks of 10", {{1, 1, 1, 0}}, 40, 16, 3, {}},
        {"grey, more than 8 restarts: the numbers wrap", {{1, 1, 1, 0}}, 80, 16, 1, {}},
        {"grey, an interval longer than the scan", {{1, 1, 1, 0}}, 40, 16, 50, {}},
        {"grey, fill bytes before each marker", {{1, 1, 1, 0}}, 40, 16, 2, {0xFF, 0xFF}},
        {"YCbCr 2x2, every MCU", kYcc420, 48, 32, 1, {}},
        {"YCbCr 2x2, every 4 MCUs of 6", kYcc420, 48, 32, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Jpeg j;
        j.comps = c.comps;
        j.width = c.w;
        j.height = c.h;
        j.blocks = [&](int comp, int bx, int by) { return dcOnly(level(comp, bx, by)); };
        const std::optional<qv::JpegImage> plain = read(j.bytes());
        ASSERT_TRUE(plain.has_value());
        j.restartInterval = c.interval;
        j.restartFill = c.fill;
        expectPixels(read(j.bytes()), c.w, c.h, plain->pixels);
        if (c.comps.size() == 1) {
            for (int i = 0; i < c.w * c.h; ++i)
                ASSERT_EQ(plain->pixels[size_t(i)], grey(128 + level(0, i % c.w / 8, i / c.w / 8)));
        }
    }
}

TEST(JpegReaderTest, ReadsTheSamePictureHoweverTheSegmentsAreLaidOut) {
    Jpeg base;
    base.comps = kYcc420;
    base.width = 32;
    base.height = 16;
    base.blocks = [](int comp, int bx, int by) {
        Coefs z = busyBlock(comp * 8 + by * 4 + bx);
        for (int& v : z)
            v /= 3;
        return z;
    };
    const std::optional<qv::JpegImage> expected = read(base.bytes());
    ASSERT_TRUE(expected.has_value());

    const Bytes tables = base.tables;
    const Bytes frame = sof(32, 16, kYcc420);
    const Bytes com = segment(0xFE, bytesOf("made by hand"));
    const Bytes xmp = segment(0xE1, bytesOf(std::string("http://ns.adobe.com/xap/1.0/\0<x/>", 33)));
    const Bytes app15 = segment(0xEF, Bytes(300, 0xAB));
    const struct {
        const char* what;
        std::function<void(Jpeg&)> change;
    } cases[] = {
        {"no JFIF segment", [](Jpeg& j) { j.before = {}; }},
        {"a comment, XMP in APP1 and APP15",
         [&](Jpeg& j) {
             j.before = cat({kJfif, com, xmp, app15});
         }},
        {"tables and segments between the frame and the scan",
         [&](Jpeg& j) {
             j.tables = {};
             j.frame = cat({frame, com, tables, app15});
         }},
        {"each table defined twice, the second one kept",
         [&](Jpeg& j) {
             j.tables = cat({dqt(0, flatQuant(99)), dcTable(0, 3), acTable(0), tables});
         }},
        {"all tables in one DHT segment",
         [&](Jpeg& j) {
             j.tables =
                 cat({dqt(0, flatQuant(8)),
                      segment(0xC4, cat({huffmanData(0x00, 4, 12), huffmanData(0x10, 8, 255)}))});
         }},
        {"16-bit quantisation entries of the same values",
         [&](Jpeg& j) {
             j.tables = cat({dqt(0, flatQuant(8), true), dcTable(0), acTable(0)});
         }},
        {"extended sequential frame (SOF1)",
         [&](Jpeg& j) { j.frame = sof(32, 16, kYcc420, 0xC1); }},
        {"fill bytes before markers, EOI's too",
         [&](Jpeg& j) {
             j.before = cat({{0xFF, 0xFF}, kJfif, {0xFF}});
             j.after = cat({{0xFF, 0xFF, 0xFF}, kEoi});
         }},
        {"bytes after EOI",
         [](Jpeg& j) {
             j.after = cat({kEoi, bytesOf("\xFF\xD8 junk"), kEoi});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Jpeg j = base;
        c.change(j);
        expectPixels(read(j.bytes()), 32, 16, expected->pixels);
    }
}

TEST(JpegReaderTest, TakesStuffedZeroBytesOutOfTheData) {
    // DC category 4 (4 bits) and +15 (4 bits), then run 0 size 8 (8 bits)
    // and +255: a byte of ones, stuffed.
    Coefs z{};
    z[0] = 15;
    z[1] = 255;
    Jpeg j;
    j.width = j.height = 8;
    j.tables = cat({dqt(0, flatQuant(1)), dcTable(0), acTable(0)});
    j.blocks = [&](int, int, int) { return z; };
    const Bytes data = j.scanData();
    ASSERT_GE(data.size(), 4u);
    EXPECT_EQ(data[2], 0xFF);
    EXPECT_EQ(data[3], 0x00);
    const std::optional<qv::JpegImage> got = read(j.bytes());
    ASSERT_TRUE(got.has_value());
    const std::vector<int> s = samplesOf(z, flatQuant(1));
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR(int(got->pixels[size_t(i)] & 0xFF), s[size_t(i)], 1) << i;
}

namespace {

struct Decline {
    std::string why;
    Bytes file;
};

void expectDeclined(const std::vector<Decline>& cases) {
    for (const Decline& c : cases)
        EXPECT_FALSE(read(c.file).has_value()) << c.why;
}

// The picture of 2 x 2 MCUs of 4:2:0 the declined cases start from.
Jpeg goodPicture() {
    Jpeg j;
    j.comps = kYcc420;
    j.width = j.height = 32;
    j.blocks = [](int comp, int bx, int by) { return dcOnly(comp * 10 + bx - by); };
    return j;
}

Bytes changed(const std::function<void(Jpeg&)>& change) {
    Jpeg j = goodPicture();
    change(j);
    return j.bytes();
}

// The data of a grey 8 x 8 picture spelt out: 4-bit DC codes, 8-bit AC codes, values.
Bytes rawData(const std::vector<std::pair<uint32_t, int>>& bits) {
    BitWriter w;
    for (const auto& [value, count] : bits)
        w.put(value, count);
    return w.done();
}

Bytes greyWith(const Bytes& data, int w = 8, int h = 8) {
    Jpeg j;
    j.width = w;
    j.height = h;
    j.data = data;
    return j.bytes();
}

} // namespace

TEST(JpegReaderTest, DeclinesKindsAndSegmentsItDoesNotRead) {
    const Bytes good = goodPicture().bytes();
    ASSERT_TRUE(read(good));
    ASSERT_TRUE(read(greyWith(rawData({{0, 4}, {0, 8}}))));
    const std::vector<Comp> cmyk{{1, 1, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}, {4, 1, 1, 0}};
    auto frame = [](std::vector<Comp> comps, uint8_t code = 0xC0, uint8_t precision = 8) {
        return changed([=](Jpeg& j) {
            j.comps = comps;
            j.frame = sof(32, 32, comps, code, precision);
        });
    };
    auto app = [](uint8_t marker, const std::string& data) {
        return changed([=](Jpeg& j) { j.before = cat({kJfif, segment(marker, bytesOf(data))}); });
    };
    expectDeclined({
        {"progressive (SOF2)", frame(kYcc420, 0xC2)},
        {"lossless (SOF3)", frame(kYcc420, 0xC3)},
        {"hierarchical (SOF5)", frame(kYcc420, 0xC5)},
        {"arithmetic coding (SOF9)", frame(kYcc420, 0xC9)},
        {"arithmetic coding, progressive (SOF10)", frame(kYcc420, 0xCA)},
        {"12-bit samples", frame(kYcc420, 0xC1, 12)},
        {"2 components", frame({{1, 1, 1, 0}, {2, 1, 1, 0}})},
        {"4 components", frame(cmyk)},
        {"chroma 2x2 against luma 1x1", frame({{1, 1, 1, 0}, {2, 2, 2, 0}, {3, 2, 2, 0}})},
        {"luma 4x1", frame({{1, 4, 1, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}})},
        {"luma 2x2, Cr 2x1", frame({{1, 2, 2, 0}, {2, 1, 1, 0}, {3, 2, 1, 0}})},
        {"sampling factor 0", frame({{1, 0, 1, 0}})},
        {"a component id twice", frame({{1, 2, 2, 0}, {2, 1, 1, 0}, {1, 1, 1, 0}})},
        {"component ids R, G, B", frame({{'R', 1, 1, 0}, {'G', 1, 1, 0}, {'B', 1, 1, 0}})},
        {"Adobe APP14", app(0xEE, std::string("Adobe\0\x64\0\0\0\0\x01", 12))},
        {"an ICC profile", app(0xE2, std::string("ICC_PROFILE\0\x01\x01", 14) + "profile")},
        {"Exif", app(0xE1, std::string("Exif\0\0MM\0\x2A", 10))},
        {"a DNL height (0 in the frame)", changed([](Jpeg& j) { j.frame = sof(32, 0, kYcc420); })},
        {"a second frame", changed([](Jpeg& j) {
             j.frame = cat({sof(32, 32, kYcc420), sof(32, 32, kYcc420)});
         })},
        {"a scan before the frame", changed([](Jpeg& j) { j.frame = Bytes{}; })},
        {"a scan of luma only", changed([](Jpeg& j) { j.scanHeader = sos({1}); })},
        {"the scan's components out of the frame's order", changed([](Jpeg& j) {
             j.scanHeader = sos({1, 3, 2});
         })},
        {"progressive spectral selection in the scan", changed([](Jpeg& j) {
             Bytes s = sos({1, 2, 3});
             s[s.size() - 2] = 5; // Se
             j.scanHeader = s;
         })},
        {"a second scan", changed([](Jpeg& j) {
             j.after = cat({sos({1, 2, 3}), j.scanData(), kEoi});
         })},
        {"a restart marker outside a scan", changed([](Jpeg& j) {
             j.before = cat({kJfif, {0xFF, 0xD0}});
         })},
        {"a second SOI", changed([](Jpeg& j) {
             j.before = cat({kJfif, kSoi});
         })},
        {"no SOI", Bytes(good.begin() + 2, good.end())},
        {"bytes between segments", changed([](Jpeg& j) {
             j.before = cat({kJfif, {0x00}});
         })},
    });
}

TEST(JpegReaderTest, DeclinesMissingAndBrokenTables) {
    const Bytes dc = dcTable(0), ac = acTable(0), q = dqt(0, flatQuant(8));
    auto tables = [](Bytes t) { return changed([=](Jpeg& j) { j.tables = t; }); };
    // A DC table of `n` codes of each length `len`, symbols counting up.
    auto lengths = [](std::vector<std::pair<int, int>> perLength) {
        Bytes d{0x00};
        Bytes counts(16, 0);
        int total = 0;
        for (auto [len, n] : perLength) {
            counts[size_t(len - 1)] = uint8_t(n);
            total += n;
        }
        d.insert(d.end(), counts.begin(), counts.end());
        for (int s = 0; s < total; ++s)
            d.push_back(uint8_t(s));
        return segment(0xC4, d);
    };
    const Bytes acData = huffmanData(0x10, 8, 255);
    Bytes manySymbols = huffmanData(0x10, 16, 255);
    manySymbols[16] = 2; // 257 symbols
    manySymbols.insert(manySymbols.end(), {0, 1});
    expectDeclined({
        {"no quantisation table", tables(cat({dc, ac}))},
        {"no DC table", tables(cat({q, ac}))},
        {"no AC table", tables(cat({q, dc}))},
        {"the scan uses DC table 1", changed([](Jpeg& j) {
             j.scanHeader = sos({1, 2, 3}, {0, 0x10, 0});
         })},
        {"the scan uses AC table 2", changed([](Jpeg& j) {
             j.scanHeader = sos({1, 2, 3}, {0, 0, 2});
         })},
        {"the frame uses quantisation table 3", changed([](Jpeg& j) {
             j.frame = sof(32, 32, {{1, 2, 2, 0}, {2, 1, 1, 3}, {3, 1, 1, 0}});
         })},
        {"quantisation table 4", tables(cat({dqt(4, flatQuant(8)), q, dc, ac}))},
        {"quantisation entries of 3 bytes",
         tables(cat({segment(0xDB, cat({{0x20}, Bytes(192, 1)})), q, dc, ac}))},
        {"a quantisation table cut short",
         tables(cat({segment(0xDB, cat({{0x00}, Bytes(63, 1)})), dc, ac}))},
        {"Huffman table class 2", tables(cat({q, dc, ac, segment(0xC4, huffmanData(0x20, 4, 3))}))},
        {"Huffman table 4", tables(cat({q, dc, ac, segment(0xC4, huffmanData(0x04, 4, 3))}))},
        // The 4-bit codes as in the writer's table, so that only the code
        // given out past the end of the code space is wrong.
        {"a code of 5 bits after all sixteen of 4",
         tables(cat({q, ac, lengths({{4, 16}, {5, 1}})}))},
        {"a code of 12 bits after all sixteen of 4",
         tables(cat({q, ac, lengths({{4, 16}, {12, 1}})}))},
        {"3 codes of 1 bit", tables(cat({q, ac, lengths({{1, 3}})}))},
        {"257 symbols", tables(cat({q, dc, ac, segment(0xC4, manySymbols)}))},
        {"a Huffman table cut short",
         tables(cat({q, dc, segment(0xC4, Bytes(acData.begin(), acData.end() - 1))}))},
        {"a DRI segment of 3 bytes", changed([](Jpeg& j) {
             j.tables = cat({j.tables, segment(0xDD, {0, 1, 0})});
         })},
    });
}

TEST(JpegReaderTest, DeclinesCodesAndValuesOutsideTheirRanges) {
    // Grey 8 x 8 with DC codes of 4 bits (categories 0 to 11) and 8-bit AC codes.
    const Bytes wideDc = cat({dqt(0, flatQuant(8)), dcTable(0, 16), acTable(0)});
    auto withTables = [](const Bytes& file, const Bytes& tables) {
        Jpeg j;
        j.width = j.height = 8;
        j.tables = tables;
        j.data = file;
        return j.bytes();
    };
    expectDeclined({
        {"a DC code not in the table (1100)", greyWith(rawData({{12, 4}, {0, 8}}))},
        {"DC category 12", withTables(rawData({{12, 4}, {0, 12}, {0, 8}}), wideDc)},
        {"an AC code not in the table (0xFF)", greyWith(rawData({{0, 4}, {0xFF, 8}, {0, 8}}))},
        {"AC size 11", greyWith(rawData({{0, 4}, {0x0B, 8}, {0, 11}, {0, 8}}))},
        {"AC run 5 of size 0", greyWith(rawData({{0, 4}, {0x50, 8}, {0, 8}}))},
        {"a run past the last coefficient",
         greyWith(rawData({{0, 4}, {0xF0, 8}, {0xF0, 8}, {0xF0, 8}, {0xF1, 8}, {1, 1}}))},
        {"sixteen zeros past the last coefficient",
         greyWith(
             rawData({{0, 4}, {0x31, 8}, {1, 1}, {0xF0, 8}, {0xF0, 8}, {0xF0, 8}, {0xF0, 8}}))},
        {"the data of one block short of two", greyWith(rawData({{0, 4}, {0, 8}}), 16, 8)},
        {"a byte of data more than the blocks take",
         greyWith(cat({rawData({{0, 4}, {0, 8}}), {0x12}}))},
    });
}

TEST(JpegReaderTest, DeclinesRestartMarkersOutOfTurn) {
    auto restarts = [](int interval, std::function<uint8_t(int)> code) {
        return changed([=](Jpeg& j) {
            j.restartInterval = interval;
            j.restartCode = code;
        });
    };
    ASSERT_TRUE(read(restarts(1, [](int n) { return uint8_t(0xD0 + n % 8); })));
    expectDeclined({
        {"starting at RST1", restarts(1, [](int n) { return uint8_t(0xD1 + n % 8); })},
        {"RST0 each time", restarts(1, [](int) { return uint8_t(0xD0); })},
        {"markers with no interval defined", changed([](Jpeg& j) {
             j.restartInterval = 1;
             j.data = j.scanData();
             j.restartInterval = 0;
         })},
        {"an interval of 2 declared, markers after every MCU", changed([](Jpeg& j) {
             j.restartInterval = 1;
             j.data = j.scanData();
             j.restartInterval = 2;
         })},
        {"a restart marker after the last MCU", changed([](Jpeg& j) {
             j.restartInterval = 1;
             j.after = cat({{0xFF, 0xD3}, kEoi});
         })},
        {"a byte of data before a restart marker", changed([](Jpeg& j) {
             j.restartInterval = 2;
             j.restartFill = {0x00};
         })},
        {"no EOI after the data", changed([](Jpeg& j) { j.after = {}; })},
        {"another marker than EOI after the data",
         changed([](Jpeg& j) { j.after = segment(0xFE, bytesOf("late")); })},
    });
}

TEST(JpegReaderTest, DeclinesEveryTruncation) {
    // The file cut anywhere; and its data cut anywhere with EOI after it.
    Jpeg j = goodPicture();
    j.restartInterval = 2;
    j.blocks = [](int comp, int bx, int by) { return busyBlock(comp * 16 + by * 4 + bx); };
    const Bytes file = j.bytes();
    ASSERT_TRUE(read(file));
    for (size_t n = 0; n < file.size(); ++n)
        EXPECT_FALSE(read(Bytes(file.begin(), file.begin() + ptrdiff_t(n)))) << "cut to " << n;

    const Bytes data = j.scanData();
    for (size_t n = 0; n < data.size(); ++n) {
        Jpeg cut = j;
        cut.data = Bytes(data.begin(), data.begin() + ptrdiff_t(n));
        EXPECT_FALSE(read(cut.bytes())) << "data cut to " << n;
    }
}

TEST(JpegReaderTest, DeclinesAClaimedSizeTheDataCannotHold) {
    // Each is declined before anything is allocated for the picture.
    auto claiming = [](int w, int h, std::vector<Comp> comps, size_t dataBytes) {
        Jpeg j;
        j.comps = comps;
        j.frame = sof(w, h, comps);
        j.data = Bytes(dataBytes, 0x00);
        return j.bytes();
    };
    const std::vector<Comp> grey1{{1, 1, 1, 0}};
    expectDeclined({
        {"65535 x 65535", claiming(65535, 65535, grey1, 100)},
        {"32768 x 1", claiming(32768, 1, grey1, 100000)},
        {"4097 x 4096: more than 16 Mi pixels", claiming(4097, 4096, kYcc420, 200000)},
        {"2000 x 2000 grey: 62,500 blocks in 100 bytes", claiming(2000, 2000, grey1, 100)},
        {"4:2:0, 64 x 64: 96 blocks in 22 bytes", claiming(64, 64, kYcc420, 20)},
    });
    // Four blocks in a byte: 2 bits each, one code of 1 bit in each table.
    Jpeg j;
    j.width = 32;
    j.height = 8;
    j.tables = cat({dqt(0, flatQuant(8)), segment(0xC4, huffmanData(0x00, 1, 1)),
                    segment(0xC4, huffmanData(0x10, 1, 1))});
    j.data = Bytes{0x00};
    EXPECT_TRUE(read(j.bytes()));
}

TEST(JpegReaderTest, ReadsTheProgramsOwnPhoto) {
    // Expected values from the system's decoder: GDI+ under Wine, the
    // picture locked as 32-bit ARGB. A few pixels, corners and block edges
    // among them, and each channel's mean; within 2 each.
    const std::optional<qv::JpegImage> got =
        qv::readJpeg(test_support::assetBytes("background.jpg"));
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->width, 1024);
    ASSERT_EQ(got->height, 640);
    ASSERT_EQ(got->pixels.size(), 1024u * 640u);
    const struct {
        int x, y;
        uint32_t rgb;
    } pixels[] = {
        {0, 0, 0x122864},     {1023, 0, 0x112763},  {0, 639, 0x7F6741},    {1023, 639, 0x776034},
        {512, 320, 0xA4AAC2}, {1, 1, 0x122864},     {15, 16, 0x162E6C},    {16, 15, 0x172D69},
        {300, 100, 0x345393}, {777, 555, 0xD4BE8F}, {1022, 321, 0xB3B4C9}, {100, 638, 0x9A8357},
        {991, 47, 0x38508C},  {400, 48, 0x253E74},
    };
    for (const auto& p : pixels) {
        const uint32_t v = got->pixels[size_t(p.y) * 1024 + size_t(p.x)];
        EXPECT_EQ(v >> 24, 0xFFu);
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int(v >> shift & 0xFF), int(p.rgb >> shift & 0xFF), 2)
                << p.x << "," << p.y << " bit " << shift;
    }
    const double expectedMeans[3] = {124.9481, 126.3056, 133.6989}; // R, G, B
    for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (uint32_t v : got->pixels)
            sum += v >> (16 - 8 * c) & 0xFF;
        EXPECT_NEAR(sum / double(got->pixels.size()), expectedMeans[c], 0.05) << "channel " << c;
    }
}

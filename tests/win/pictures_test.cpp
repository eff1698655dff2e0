// Decoding (the same pixels as GDI+'s own decoding and conversion, whether
// the kit reads the file itself or leaves it to GDI+), the session's life,
// and texts rendered on one line within a size.
#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "tests/win/windowex_skin_fixture.h"
#include "uikit/format/jpeg_reader.h"
#include "uikit/format/png_reader.h"
#include "uikit/win/pictures.h"
#include "tests/support/crc32.h"

using namespace skin_test;
namespace gp = Gdiplus::DllExports;

namespace {

// Every pixel of a picture, premultiplied 0xAARRGGBB, read through GDI+.
std::vector<uint32_t> pixelsOf(Gdiplus::GpBitmap* bitmap, int w, int h) {
    std::vector<uint32_t> out(static_cast<size_t>(w) * h);
    Gdiplus::GpRect all(0, 0, w, h);
    Gdiplus::BitmapData data = {};
    if (gp::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB,
                               &data) != Gdiplus::Ok)
        return {};
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * w,
                    static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                    static_cast<size_t>(w) * 4);
    gp::GdipBitmapUnlockBits(bitmap, &data);
    return out;
}

std::vector<uint32_t> pixelsOf(const qv::ui::Picture& p) {
    return pixelsOf(p.bitmap(), p.width(), p.height());
}

// The file decoded by GDI+ and converted by GDI+ itself.
std::vector<uint32_t> convertedByGdiplus(const std::string& file, int& w, int& h) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, file.size());
    if (!memory) return {};
    std::memcpy(GlobalLock(memory), file.data(), file.size());
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    if (CreateStreamOnHGlobal(memory, TRUE, &stream) != S_OK) return {};
    Gdiplus::GpBitmap* decoded = nullptr;
    std::vector<uint32_t> out;
    UINT uw = 0, uh = 0;
    if (gp::GdipCreateBitmapFromStream(stream, &decoded) == Gdiplus::Ok &&
        gp::GdipGetImageWidth(decoded, &uw) == Gdiplus::Ok &&
        gp::GdipGetImageHeight(decoded, &uh) == Gdiplus::Ok) {
        w = static_cast<int>(uw);
        h = static_cast<int>(uh);
        out = pixelsOf(decoded, w, h);
    }
    if (decoded) gp::GdipDisposeImage(decoded);
    stream->Release();
    return out;
}

// The PNG file with a gAMA chunk put in after its header: a file the kit's
// own reader leaves to the system's decoder.
std::string withGammaChunk(const std::string& png) {
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    const std::string body = "gAMA" + be32(45455);
    const size_t afterHeader = 8 + 4 + 4 + 13 + 4;
    return png.substr(0, afterHeader) + be32(4) + body + be32(test_support::crc32(body)) +
           png.substr(afterHeader);
}

// The JPEG with an Adobe segment right after its SOI saying the colours are
// YCbCr, as they are: the same picture for GDI+, one the kit leaves to it.
std::string withAdobeSegment(const std::string& jpeg) {
    const std::string segment("\xFF\xEE\x00\x0E"
                              "Adobe\x00\x64\x00\x00\x00\x00\x01",
                              16);
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

// The JPEG with a stray byte after its last block, before EOI: GDI+ reads
// past it; the kit declines the file only once every row is made.
std::string withByteBeforeTheEnd(const std::string& jpeg) {
    return jpeg.substr(0, jpeg.size() - 2) + std::string(1, '\0') + jpeg.substr(jpeg.size() - 2);
}

// GDI+ runs for each test, as it does from the kit's start to its end.
class PicturesTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(qv::ui::startGdiplus()); }
    void TearDown() override { qv::ui::endGdiplus(); }
};

} // namespace

// The PNGs as the kit reads them, and a JPEG the kit leaves to GDI+ copied
// from the decoder's own pixels: each exactly what GDI+'s conversion gives.
TEST_F(PicturesTest, DecodedPixelsAreThoseOfGdiplusOwnConversion) {
    const std::string jpeg = withAdobeSegment(assets().background);
    for (const std::string* file : {&jpeg, &assets().logo, &assets().close[1]}) {
        ASSERT_FALSE(file->empty());
        const std::unique_ptr<qv::ui::Picture> picture = qv::ui::decodePicture(*file);
        ASSERT_TRUE(picture);
        int w = 0, h = 0;
        const std::vector<uint32_t> expected = convertedByGdiplus(*file, w, h);
        ASSERT_EQ(picture->width(), w);
        ASSERT_EQ(picture->height(), h);
        EXPECT_TRUE(pixelsOf(*picture) == expected);
    }
}

// A PNG or JPEG the kit does not read itself still decodes, through GDI+.
TEST_F(PicturesTest, APictureTheKitLeavesToTheSystemStillDecodes) {
    const struct {
        const char* what;
        std::string file;
        int w, h;
    } cases[] = {
        {"PNG with a gamma chunk", withGammaChunk(assets().logo), 37, 41},
        {"JPEG with an Adobe segment", withAdobeSegment(assets().background), 1024, 640},
    };
    ASSERT_FALSE(qv::readPng(cases[0].file));
    ASSERT_FALSE(qv::readJpeg(cases[1].file));
    for (const auto& c : cases) {
        const std::unique_ptr<qv::ui::Picture> picture = qv::ui::decodePicture(c.file);
        ASSERT_TRUE(picture) << c.what;
        EXPECT_EQ(picture->width(), c.w) << c.what;
        EXPECT_EQ(picture->height(), c.h) << c.what;
    }
}

// The kit's own JPEG reader gives the photo as GDI+ decodes it: a channel
// off by 2 at most, and that very rarely (the rounding of the halved
// chroma's inverse DCT).
TEST_F(PicturesTest, TheJpegReaderAgreesWithTheSystemDecoder) {
    const std::string& file = assets().background;
    int w = 0, h = 0;
    const std::vector<uint32_t> expected = convertedByGdiplus(file, w, h);
    ASSERT_FALSE(expected.empty());
    const std::optional<qv::JpegImage> ours = qv::readJpeg(file);
    ASSERT_TRUE(ours);
    ASSERT_EQ(ours->width, w);
    ASSERT_EQ(ours->height, h);
    ASSERT_EQ(ours->pixels.size(), expected.size());
    int worst = 0;
    uint64_t total = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(ours->pixels[i] >> 24, 0xFFu);
        for (int shift = 0; shift < 24; shift += 8) {
            const int d =
                std::abs(int(ours->pixels[i] >> shift & 0xFF) - int(expected[i] >> shift & 0xFF));
            worst = std::max(worst, d);
            total += uint64_t(d);
        }
    }
    const double mean = double(total) / double(expected.size() * 3);
    RecordProperty("max_difference", worst);
    RecordProperty("mean_difference_millionths", int(mean * 1e6));
    EXPECT_LE(worst, 2);
    EXPECT_LT(mean, 0.01);

    // The picture the kit makes of it has those pixels, opaque as they are.
    const std::unique_ptr<qv::ui::Picture> picture = qv::ui::decodePicture(file);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(pixelsOf(*picture) == ours->pixels);
}

// What the steps make one after the other: the photo decoded into a copy of
// its own, its average, and the copy drawn over that colour; for the kit's
// own JPEGs, and for the pictures GDI+ decodes.
TEST_F(PicturesTest, APhotoOverItsAverageIsWhatTheStepsMake) {
    const struct {
        const char* what;
        std::string file;
        int w, h;
    } cases[] = {
        {"JPEG, larger than the buffer", assets().background, kW, kH},
        {"JPEG, smaller than the buffer", assets().background, 1100, 700},
        {"JPEG left to GDI+, read in place", withAdobeSegment(assets().background), kW, kH},
        {"JPEG the kit declines after its last row", withByteBeforeTheEnd(assets().background), kW,
         kH},
        {"PNG with alpha, through a copy", assets().logo, 60, 30},
    };
    ASSERT_FALSE(qv::readJpeg(withByteBeforeTheEnd(assets().background)));
    for (const auto& c : cases) {
        const std::unique_ptr<qv::ui::Picture> photo = qv::ui::decodePicture(c.file);
        ASSERT_TRUE(photo) << c.what;
        const uint32_t average = qv::ui::averageColour(*photo);
        qv::PixelBuffer expected;
        expected.reset(c.w, c.h, 0xFF000000u | average);
        qv::ui::drawOver(expected, *photo, 0, 0);

        const qv::ui::PhotoOverAverage made = qv::ui::photoOverAverage(c.file, c.w, c.h);
        EXPECT_EQ(made.average, average) << c.what;
        EXPECT_EQ(made.photoWidth, photo->width()) << c.what;
        EXPECT_EQ(made.photoHeight, photo->height()) << c.what;
        EXPECT_TRUE(made.pixels.pixels == expected.pixels) << c.what;
    }
    EXPECT_FALSE(qv::ui::photoOverAverage("not a picture", kW, kH).pixels);
    EXPECT_FALSE(qv::ui::photoOverAverage(assets().background, 0, kH).pixels);
}

TEST_F(PicturesTest, TheGdiplusSessionEndsWhenItsLastPictureGoes) {
    std::unique_ptr<qv::ui::Picture> picture = qv::ui::Picture::blank(4, 4);
    ASSERT_TRUE(picture);
    ASSERT_TRUE(qv::ui::defaultTextStyle().font);
    qv::ui::endGdiplus();
    EXPECT_TRUE(qv::ui::gdiplusRunning()); // the picture still needs it
    qv::PixelBuffer buffer;
    buffer.reset(4, 4);
    {
        qv::ui::Canvas canvas(buffer);
        EXPECT_TRUE(canvas);
        picture.reset();
        EXPECT_TRUE(qv::ui::gdiplusRunning()); // and so does the canvas
    }
    EXPECT_FALSE(qv::ui::gdiplusRunning());

    // Ended, it makes nothing: no picture, no style, no text.
    EXPECT_FALSE(qv::ui::decodePicture(assets().logo));
    EXPECT_FALSE(qv::ui::Picture::blank(4, 4));
    EXPECT_FALSE(qv::ui::defaultTextStyle().font);
    EXPECT_FALSE(qv::ui::gdiplusRunning());

    // Started again, with a default style of its own.
    ASSERT_TRUE(qv::ui::startGdiplus());
    const qv::ui::RenderedText text =
        qv::ui::renderText("Quelvar", 0, qv::ui::defaultTextStyle(), kW, 30);
    ASSERT_TRUE(text.picture);
    EXPECT_GT(text.width, 10.0f);
    EXPECT_TRUE(qv::ui::decodePicture(assets().logo));
}

// A text shows on one line whatever line breaks it holds, and its bitmap is
// cut to the size it is given, however long or tall the text measures.
TEST_F(PicturesTest, TextIsRenderedOnOneLineWithinTheGivenSize) {
    const qv::ui::TextStyle& style = qv::ui::defaultTextStyle();
    ASSERT_TRUE(style.font);
    const qv::ui::RenderedText plain = qv::ui::renderText("Quel var", 0, style, kW, 30);
    ASSERT_TRUE(plain.picture);
    EXPECT_LT(plain.height, 30.0f);

    std::string manyBreaks;
    for (int i = 0; i < 20000; ++i)
        manyBreaks += "x\r\n";
    std::string longText(20000, 'W');
    const struct {
        const char* what;
        std::string text;
        bool cutWide;
    } cases[] = {
        {"CR LF", "Quel\r\nvar", false},
        {"LF", "Quel\nvar", false},
        {"CR", "Quel\rvar", false},
        {"20,000 line breaks", manyBreaks, true},
        {"20,000 characters", longText, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qv::ui::RenderedText t = qv::ui::renderText(c.text, 0, style, kW, 30);
        ASSERT_TRUE(t.picture);
        EXPECT_EQ(t.height, plain.height); // one line
        EXPECT_LE(t.picture->width(), kW);
        EXPECT_LE(t.picture->height(), 30);
        if (c.cutWide) {
            EXPECT_GT(t.width, static_cast<float>(kW)); // measured whole
            EXPECT_EQ(t.picture->width(), kW);          // made only as wide as allowed
        } else {
            EXPECT_EQ(t.width, plain.width); // the break is one space wide
        }
    }
    // A box too small for the text's height cuts it too.
    const qv::ui::RenderedText low = qv::ui::renderText("Quelvar", 0, style, kW, 5);
    ASSERT_TRUE(low.picture);
    EXPECT_EQ(low.picture->height(), 5);
}

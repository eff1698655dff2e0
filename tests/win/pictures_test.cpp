// Decoding (the picture library for JPEG and PNG, GDI+ for the rest; the
// pixels as GDI+'s own conversion gives them, the photo as GDI+ shows it to
// the eye; no picture and no box when the library runs out of memory), the
// session's life, and texts rendered on one line within a size.
#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "runtime/format/bytes.h"
#include "runtime/win/framework_seams.h"
#include "tests/win/windowex_skin_fixture.h"
#include "uikit/win/picture_seams.h"
#include "uikit/win/pictures.h"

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

// A 24-bit BMP of w x h pixels, each with a colour of its own: a format the
// picture library does not read.
std::string bmpFile(int w, int h) {
    const int stride = (w * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = static_cast<uint32_t>(stride * h);
    qv::ByteWriter b;
    b.u8('B');
    b.u8('M');
    b.u32(14 + 40 + pixelBytes);
    b.u32(0);
    b.u32(14 + 40);
    b.u32(40);
    b.i32(w);
    b.i32(h); // bottom row first
    b.u16(1);
    b.u16(24);
    b.u32(0); // no compression
    b.u32(pixelBytes);
    b.zeros(16);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            b.u8(static_cast<uint8_t>(40 * x));      // blue
            b.u8(static_cast<uint8_t>(30 * y));      // green
            b.u8(static_cast<uint8_t>(200 - 9 * x)); // red
        }
        b.zeros(static_cast<size_t>(stride - w * 3));
    }
    return std::string(qv::asView(b.out()));
}

// GDI+ runs for each test, as it does from the kit's start to its end.
class PicturesTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(qv::ui::startGdiplus()); }
    void TearDown() override { qv::ui::endGdiplus(); }
};

} // namespace

// The PNGs as the library reads them, and a BMP left to GDI+: each exactly
// what GDI+'s own decoding and conversion give.
TEST_F(PicturesTest, DecodedPixelsAreThoseOfGdiplusOwnConversion) {
    const std::string bmp = bmpFile(7, 5);
    for (const std::string* file : {&assets().logo, &assets().close[1], &bmp}) {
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

// Every picture the program ships is read by the picture library, none by
// GDI+; a picture the library does not read (a BMP) still decodes, by GDI+.
TEST_F(PicturesTest, TheLibraryReadsTheShippedPicturesAndGdiplusTheRest) {
    const Assets& a = assets();
    const struct {
        const char* what;
        const std::string* file;
        int w, h;
        bool byLibrary;
    } cases[] = {
        {"the photo", &a.background, 1024, 640, true},
        {"the logo", &a.logo, 37, 41, true},
        {"minimise, normal", &a.minimise[0], 28, 20, true},
        {"minimise, hover", &a.minimise[1], 28, 20, true},
        {"minimise, pressed", &a.minimise[2], 28, 20, true},
        {"close, normal", &a.close[0], 39, 20, true},
        {"close, hover", &a.close[1], 39, 20, true},
        {"close, pressed", &a.close[2], 39, 20, true},
        {"a BMP", nullptr, 7, 5, false},
    };
    const std::string bmp = bmpFile(7, 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& file = c.file ? *c.file : bmp;
        const int library = qv::ui::seams::libraryDecodes, system = qv::ui::seams::systemDecodes;
        const std::unique_ptr<qv::ui::Picture> picture = qv::ui::decodePicture(file);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), c.w);
        EXPECT_EQ(picture->height(), c.h);
        EXPECT_EQ(qv::ui::seams::libraryDecodes - library, c.byLibrary ? 1 : 0);
        EXPECT_EQ(qv::ui::seams::systemDecodes - system, c.byLibrary ? 0 : 1);
    }
}

// When the library runs out of memory on a picture there is no picture, and
// nothing else: no fatal error, no second try by GDI+. Once memory is there
// again, the same file decodes.
TEST_F(PicturesTest, ThePictureLibraryOutOfMemoryGivesNoPictureAndNoBox) {
    qv::seams::fatal = [](std::string_view m, int32_t) {
        throw std::runtime_error(std::string(m));
    };
    const int system = qv::ui::seams::systemDecodes;
    // Every request fails; then only those of a whole photo's samples.
    for (const size_t failFrom : {size_t{0}, size_t{1} << 20}) {
        SCOPED_TRACE(failFrom);
        qv::ui::seams::libraryFailFrom = failFrom;
        EXPECT_FALSE(qv::ui::decodePicture(assets().background));
        EXPECT_FALSE(qv::ui::photoOverAverage(assets().background, kW, kH).pixels);
        EXPECT_EQ(static_cast<bool>(qv::ui::decodePicture(assets().logo)), failFrom > 0);
    }
    qv::ui::seams::libraryFailFrom = SIZE_MAX;
    qv::seams::fatal = nullptr;
    EXPECT_EQ(qv::ui::seams::systemDecodes, system);
    EXPECT_TRUE(qv::ui::decodePicture(assets().background));
}

// The library's photo against GDI+'s: the same picture to the eye. The
// library brings halved chroma to full size its own way, so sharp colour
// edges differ by some levels; on average a channel is less than a level
// apart.
TEST_F(PicturesTest, ThePhotoIsWhatGdiplusMakesOfItToTheEye) {
    const std::string& file = assets().background;
    int w = 0, h = 0;
    const std::vector<uint32_t> expected = convertedByGdiplus(file, w, h);
    ASSERT_FALSE(expected.empty());
    const std::unique_ptr<qv::ui::Picture> picture = qv::ui::decodePicture(file);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), w);
    ASSERT_EQ(picture->height(), h);
    const std::vector<uint32_t> ours = pixelsOf(*picture);
    ASSERT_EQ(ours.size(), expected.size());
    int worst = 0;
    uint64_t total = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(ours[i] >> 24, 0xFFu);
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = std::abs(int(ours[i] >> shift & 0xFF) - int(expected[i] >> shift & 0xFF));
            worst = std::max(worst, d);
            total += uint64_t(d);
        }
    }
    const double mean = double(total) / double(expected.size() * 3);
    RecordProperty("max_difference", worst);
    RecordProperty("mean_difference_thousandths", int(mean * 1000));
    std::printf("the photo against GDI+: mean %.3f, max %d levels a channel\n", mean, worst);
    EXPECT_LT(mean, 1.0);
}

// What the steps make one after the other: the photo decoded into a copy of
// its own, its average, and the copy drawn over that colour; for pictures
// the library reads and for one GDI+ reads, opaque or not.
TEST_F(PicturesTest, APhotoOverItsAverageIsWhatTheStepsMake) {
    const struct {
        const char* what;
        std::string file;
        int w, h;
    } cases[] = {
        {"JPEG, larger than the buffer", assets().background, kW, kH},
        {"JPEG, smaller than the buffer", assets().background, 1100, 700},
        {"PNG with alpha", assets().logo, 60, 30},
        {"PNG with alpha, cut by the buffer", assets().logo, 20, 20},
        {"BMP, read by GDI+", bmpFile(7, 5), 10, 4},
    };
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

// What the window skin paints, read back from the scene's back buffer, and
// how it copes with stored data that is missing, short or does not decode.
#include <objidl.h>

#include <gdiplus.h>

#include "tests/win/windowex_skin_fixture.h"
#include "uikit/format/skin_background.h"
#include "uikit/win/pictures.h"

using namespace skin_test;

namespace {

class WindowExPaintTest : public SkinFixture {
  protected:
    void SetUp() override {
        SkinFixture::SetUp();
        createSkin(skinData());
        photo = qv::ui::decodePicture(assets().background);
        ASSERT_TRUE(photo);
        scene->compose();
    }
    // The photo's own pixel, 0xAARRGGBB.
    uint32_t photoAt(int x, int y) const {
        Gdiplus::ARGB px = 0;
        Gdiplus::DllExports::GdipBitmapGetPixel(photo->bitmap(), x, y, &px);
        return px;
    }
    // The photo's pixel under window pixel (x, y): the window shows it
    // squeezed into (1, 1, W - 2, H - 2).
    uint32_t photoUnder(int x, int y) const {
        return photoAt((x - 1) * kW / (kW - 2), (y - 1) * kH / (kH - 2));
    }
    std::unique_ptr<qv::ui::Picture> photo;
};

// The largest and smallest channel values over a rectangle of the back buffer.
struct Extremes {
    int darkest = 255; // the smallest "largest channel"
    int lightest = 0;  // the largest "smallest channel"
};

} // namespace

TEST_F(WindowExPaintTest, TheTitleBarShowsThePhotoAtItsNaturalScale) {
    for (const POINT& p : {POINT{300, 25}, POINT{420, 3}, POINT{250, 200}, POINT{497, 300}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(at(p.x, p.y) >> 24, 0xFFu);
        EXPECT_LE(distance(at(p.x, p.y), photoUnder(p.x, p.y)), 16);
    }
}

TEST_F(WindowExPaintTest, FrameLinesRunAlongTheEdges) {
    // Outer line: grey 128 at alpha 150 over nothing, premultiplied.
    for (const POINT& p : {POINT{0, 300}, POINT{250, 0}, POINT{501, 300}, POINT{250, 610}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(at(p.x, p.y) >> 24, 150u);
        EXPECT_LE(distance(at(p.x, p.y), 0x4B4B4B), 2);
    }
    // Inner line: white at alpha 140 over the photo, so no channel below 140.
    for (const POINT& p : {POINT{1, 300}, POINT{250, 1}, POINT{500, 300}, POINT{250, 609}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const uint32_t px = at(p.x, p.y);
        EXPECT_GE(std::min({red(px), green(px), blue(px)}), 140);
        EXPECT_EQ(px >> 24, 0xFFu);
    }
    // Outside the outer line's rounded corners nothing is drawn.
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(501, 610), 0u);
}

namespace {

// The photo's mean colour worked out here from GDI+'s own pixels, 0x00RRGGBB.
uint32_t meanColourOf(const qv::ui::Picture& photo) {
    Gdiplus::GpRect all(0, 0, photo.width(), photo.height());
    Gdiplus::BitmapData data = {};
    if (Gdiplus::DllExports::GdipBitmapLockBits(photo.bitmap(), &all, Gdiplus::ImageLockModeRead,
                                                PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return 0xFFFFFFFF;
    double sum[3] = {};
    for (int y = 0; y < photo.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) +
                                                            ptrdiff_t(y) * data.Stride);
        for (int x = 0; x < photo.width(); ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += (row[x] >> (8 * c)) & 0xFF;
    }
    Gdiplus::DllExports::GdipBitmapUnlockBits(photo.bitmap(), &data);
    const double n = double(photo.width()) * photo.height();
    uint32_t mean = 0;
    for (int c = 0; c < 3; ++c)
        mean |= uint32_t(sum[c] / n + 0.5) << (8 * c);
    return mean;
}

} // namespace

TEST_F(WindowExPaintTest, TheLowerRowsFadeTowardTheAverageColour) {
    // The photo is opaque: its average is the plain mean of its pixels.
    const uint32_t average = meanColourOf(*photo);
    EXPECT_LE(distance(skin->averageColour(), average), 1);
    // Rows above 437 are the photo itself; rows near the bottom are mostly A.
    for (int x : {60, 250, 440}) {
        SCOPED_TRACE(x);
        EXPECT_LE(distance(at(x, 420), photoUnder(x, 420)), 16);
        const uint32_t below = photoUnder(x, 605);
        EXPECT_LE(distance(at(x, 605), average), distance(below, average) / 4 + 6);
    }
}

TEST_F(WindowExPaintTest, LogoTitleAndStripSitInTheTitleBar) {
    // The logo's white band, the title's dark glyphs with their white halo,
    // the close button's light cross: none of them is in the photo there.
    auto extremes = [this](int left, int top, int right, int bottom) {
        Extremes e;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const uint32_t px = at(x, y);
                e.darkest = std::min(e.darkest, std::max({red(px), green(px), blue(px)}));
                e.lightest = std::max(e.lightest, std::min({red(px), green(px), blue(px)}));
            }
        return e;
    };
    const Extremes logo = extremes(5, 5, 21, 21);
    EXPECT_GE(logo.lightest, 200);
    const Extremes title = extremes(30, 5, 200, 21);
    EXPECT_LE(title.darkest, 40);
    EXPECT_GE(title.lightest, 200);
    const Extremes cross = extremes(478, 7, 487, 15);
    EXPECT_GE(cross.lightest, 180);
    const Extremes photoThere = extremes(230, 5, 420, 21); // right of the title
    EXPECT_GT(photoThere.darkest, 40);
    EXPECT_LT(photoThere.lightest, 180);
}

TEST_F(WindowExPaintTest, TheTitleStandsRightOfTheLogoCentredOnIt) {
    // What the title adds: the window with it against the same window without.
    std::vector<uint32_t> with(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            with[static_cast<size_t>(y) * kW + x] = at(x, y);
    DestroyWindow(host);
    host = makeHost();
    ASSERT_TRUE(host);
    createSkin(skinData([](qv::WindowExProperties& p) { p.showTitle = 0; }));
    scene->compose();
    RECT drawn = {kW, kH, -1, -1};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (at(x, y) != with[static_cast<size_t>(y) * kW + x]) {
                drawn.left = std::min<LONG>(drawn.left, x);
                drawn.top = std::min<LONG>(drawn.top, y);
                drawn.right = std::max<LONG>(drawn.right, x + 1);
                drawn.bottom = std::max<LONG>(drawn.bottom, y + 1);
            }
    // From x 26 (its halo at most a pixel later), well short of the buttons,
    // inside the title bar, its rows centred on the logo's (5 to 20).
    EXPECT_GE(drawn.left, 26);
    EXPECT_LE(drawn.left, 27);
    EXPECT_GT(drawn.right, 26 + 100);
    EXPECT_LT(drawn.right, 430);
    EXPECT_GE(drawn.top, 0);
    EXPECT_LE(drawn.bottom, 30);
    EXPECT_NEAR((drawn.top + drawn.bottom) / 2.0, (5 + 21) / 2.0, 2.0)
        << drawn.top << " to " << drawn.bottom;
}

// ---- stored data that is missing, short or broken ----

namespace {

class WindowExDataTest : public SkinFixture {};

struct DataCase {
    const char* name;
    std::function<std::vector<uint8_t>()> data;
    bool photo;  // the background shows
    int buttons; // caption buttons made
    bool title;  // a title is rendered
};

const std::string kJunk = "\xFF\xD8 not really a picture";

std::vector<uint8_t> headerOnly() {
    std::vector<uint8_t> d = skinData();
    d.resize(12);
    return d;
}

std::vector<uint8_t> cutInsideTheMaterial() {
    std::vector<uint8_t> d = skinData();
    d.resize(87543 + 4 + 5000); // the caption material's count and part of it
    return d;
}

} // namespace

TEST_F(WindowExDataTest, BadOrMissingDataLeavesAUsableWindow) {
    static const std::vector<uint8_t> oneHeadOnly(qv::kMaterialPackHead.begin(),
                                                  qv::kMaterialPackHead.end());
    const DataCase cases[] = {
        {"no data", [] { return std::vector<uint8_t>{}; }, false, 0, true},
        {"program's data", [] { return skinData(); }, true, 2, true},
        {"photo and logo do not decode",
         [] {
             return skinData([](qv::WindowExProperties& p) {
                 p.backPicture = kJunk;
                 p.logo = kJunk;
             });
         },
         false, 2, true},
        {"material without a head",
         [] {
             return skinData([](qv::WindowExProperties& p) { p.captionButtonMaterial = kJunk; });
         },
         true, 0, true},
        {"material of a bare head",
         [] {
             return skinData(
                 [](qv::WindowExProperties& p) { p.captionButtonMaterial = view(oneHeadOnly); });
         },
         true, 1, true},
        {"empty title",
         [] { return skinData([](qv::WindowExProperties& p) { p.titleText = {}; }); }, true, 2,
         false},
        {"header only", headerOnly, false, 0, false},
        // Reading stops inside the material: the visible flag and the
        // opacity after it stay 0.
        {"cut inside the material", cutInsideTheMaterial, false, 0, false},
    };
    for (const DataCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> data = c.data();
        createSkin(data);
        if (::testing::Test::HasFatalFailure()) return;
        scene->compose();
        EXPECT_EQ(at(250, 300) != 0, c.photo);
        const qv::ui::CaptionButtons* buttons = skin->captionButtons();
        EXPECT_EQ(buttons ? static_cast<int>(buttons->strip().buttons().size()) : 0, c.buttons);
        EXPECT_EQ(skin->title().picture != nullptr, c.title);
        // The pointer everywhere, the close button's place included.
        for (const POINT& p : {POINT{480, 10}, POINT{100, 10}, POINT{250, 300}}) {
            send(WM_MOUSEMOVE, p.x, p.y);
            send(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
            send(WM_LBUTTONUP, p.x, p.y);
        }
        settle();
        DestroyWindow(host);
        host = makeHost();
        ASSERT_TRUE(host);
    }
}

TEST_F(WindowExDataTest, AnOldVersionShowsTheKitsTitle) {
    std::vector<uint8_t> data = skinData();
    data[0] = 0x38; // FormatVersion 0xFF38: no logo, the kit's own title
    createSkin(data);
    EXPECT_EQ(skin->properties().titleText, qv::kWindowExDefaultTitle);
    EXPECT_EQ(skin->properties().minWidth, -1);
    ASSERT_TRUE(skin->title().picture);
    // No logo picture, but the logo is still on: the title keeps its place.
    EXPECT_EQ(skin->layout().titleLeft, 26);
}

TEST_F(WindowExPaintTest, ARestoredWindowShowsTheSamePixels) {
    std::vector<uint32_t> before;
    for (int y = 0; y < kH; y += 7)
        for (int x = 0; x < kW; x += 5)
            before.push_back(at(x, y));
    ShowWindow(host, SW_SHOWNOACTIVATE);
    ShowWindow(host, SW_MINIMIZE);
    ShowWindow(host, SW_RESTORE);
    scene->compose();
    std::vector<uint32_t> after;
    for (int y = 0; y < kH; y += 7)
        for (int x = 0; x < kW; x += 5)
            after.push_back(at(x, y));
    EXPECT_TRUE(after == before);
}

// The skin's fades blend as a GDI+ linear gradient brush over the same
// rectangle does: the photo over its average, faded by the kit and by GDI+,
// the same but for rounding.
TEST_F(WindowExPaintTest, TheFadesAreThoseOfAGdiplusLinearGradient) {
    qv::ui::PhotoOverAverage made = qv::ui::photoOverAverage(assets().background, kW, kH);
    ASSERT_TRUE(made.pixels);
    const uint32_t a = made.average;
    qv::PixelBuffer byGdiplus = made.pixels;
    qv::PixelBuffer byKit = made.pixels;
    const struct {
        qv::FadeAxis axis;
        Gdiplus::Rect defined, filled;
        Gdiplus::LinearGradientMode mode;
    } fades[] = {
        // Within the buffer, unlike the program's right fade, so that it shows.
        {qv::FadeAxis::Horizontal,
         {300, 0, 150, 640},
         {301, 0, 150, 640},
         Gdiplus::LinearGradientModeHorizontal},
        {qv::FadeAxis::Vertical,
         {0, 436, 1024, 204},
         {0, 437, 1024, 204},
         Gdiplus::LinearGradientModeVertical},
    };
    for (const auto& f : fades) {
        qv::Fade fade;
        fade.axis = f.axis;
        const bool across = f.axis == qv::FadeAxis::Horizontal;
        fade.definedStart = across ? f.defined.X : f.defined.Y;
        fade.definedLength = across ? f.defined.Width : f.defined.Height;
        fade.left = f.filled.X;
        fade.top = f.filled.Y;
        fade.width = f.filled.Width;
        fade.height = f.filled.Height;
        fade.rgb = a;
        fade.from = 20;
        fade.to = 250;
        qv::applyFade(byKit, fade);

        qv::ui::Canvas canvas(byGdiplus);
        ASSERT_TRUE(canvas);
        Gdiplus::GpLineGradient* brush = nullptr;
        ASSERT_EQ(Gdiplus::DllExports::GdipCreateLineBrushFromRectI(&f.defined, (20u << 24) | a,
                                                                    (250u << 24) | a, f.mode,
                                                                    Gdiplus::WrapModeTile, &brush),
                  Gdiplus::Ok);
        Gdiplus::DllExports::GdipFillRectangleI(canvas.graphics(), brush, f.filled.X, f.filled.Y,
                                                f.filled.Width, f.filled.Height);
        Gdiplus::DllExports::GdipDeleteBrush(brush);
    }
    int worst = 0;
    for (size_t i = 0; i < byKit.pixels.size(); ++i)
        worst = std::max(worst, distance(byKit.pixels[i], byGdiplus.pixels[i]));
    EXPECT_LE(worst, 3); // GDI+ rounds its blend its own way
    // And the fades did change the photo where they lie.
    EXPECT_GT(
        distance(byKit.pixels[size_t(600) * kW + 10], made.pixels.pixels[size_t(600) * kW + 10]),
        8);
    EXPECT_GT(
        distance(byKit.pixels[size_t(100) * kW + 440], made.pixels.pixels[size_t(100) * kW + 440]),
        8);
}

// The skin's caption buttons on a plain host: where they stand, their looks
// under the pointer, their events and their actions on the host window.
#include "tests/win/windowex_skin_fixture.h"

using namespace skin_test;
using qv::ui::CaptionButtons;

namespace {

class CaptionButtonsTest : public SkinFixture {
  protected:
    void SetUp() override {
        SkinFixture::SetUp();
        createSkin(skinData());
        buttons = skin->captionButtons();
        ASSERT_TRUE(buttons);
    }
    const CaptionButtons* buttons = nullptr;
};

constexpr int kMinimise = 0, kClose = 1;

Raised event(int32_t number, intptr_t argument) {
    return {kWindowId, kSkinId, number, 1, argument};
}

bool redOrange(uint32_t px) {
    return red(px) > green(px) + 80 && red(px) > blue(px) + 80;
}

} // namespace

TEST_F(CaptionButtonsTest, TheStripIsFlushWithTheTopRightCorner) {
    const qv::CaptionStrip& strip = buttons->strip();
    EXPECT_EQ(strip.left(), 435);
    EXPECT_EQ(strip.top(), 0);
    EXPECT_EQ(strip.width(), 67);
    EXPECT_EQ(strip.height(), 20);
    ASSERT_EQ(strip.buttons().size(), 2u);
    EXPECT_EQ(strip.buttons()[kMinimise].width, 28);
    EXPECT_EQ(strip.buttons()[kMinimise].code, kMinimiseCode);
    EXPECT_EQ(strip.buttons()[kClose].width, 39);
    EXPECT_EQ(strip.buttons()[kClose].offset, 28);
    EXPECT_EQ(strip.buttons()[kClose].code, kCloseCode);
}

TEST_F(CaptionButtonsTest, PicturesAreDecodedOnceAndShared) {
    // The disabled look (a kind -1 item) is the normal picture itself.
    for (int b : {kMinimise, kClose}) {
        ASSERT_TRUE(buttons->pictures(b)[0]);
        EXPECT_EQ(buttons->pictures(b)[3], buttons->pictures(b)[0]);
        EXPECT_FALSE(buttons->pictures(b)[4]);
    }
    EXPECT_EQ(buttons->pictures(kClose)[1]->width(), 39);
    // A second skin takes the pictures already loaded.
    const HWND other = makeHost();
    qv::CreateParams p;
    const std::vector<uint8_t> data = skinData();
    p.data = data.data();
    p.size = static_cast<uint32_t>(data.size());
    p.parent = other;
    p.width = p.height = 60;
    auto* second = dynamic_cast<qv::ui::WindowExSkin*>(windowExType()->create(p));
    ASSERT_TRUE(second && second->captionButtons());
    for (int b : {kMinimise, kClose})
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(second->captionButtons()->pictures(b)[slot], buttons->pictures(b)[slot]);
    DestroyWindow(other);
}

TEST_F(CaptionButtonsTest, HoverLightsTheCloseButtonRedOrangeAfterTheFadeTick) {
    const POINT plate = {480, 5}; // the plate's upper part, clear of the cross
    EXPECT_FALSE(redOrange(at(plate.x, plate.y)));
    send(WM_MOUSEMOVE, 480, 10);
    EXPECT_EQ(buttons->strip().buttons()[kClose].look, qv::look::Hover);
    EXPECT_EQ(buttons->shownLook(kClose), qv::look::Normal); // until the timer ticks
    settle();
    EXPECT_EQ(buttons->shownLook(kClose), qv::look::Hover);
    EXPECT_TRUE(redOrange(at(plate.x, plate.y)));
    EXPECT_FALSE(redOrange(at(450, 5))); // the minimise button stays as it was
    EXPECT_EQ(g_raised, std::vector<Raised>{event(qv::caption_event::HoverChanged, 2)});

    send(WM_MOUSEMOVE, 450, 10); // onto the minimise button
    settle();
    EXPECT_FALSE(redOrange(at(plate.x, plate.y)));
    EXPECT_EQ(buttons->shownLook(kMinimise), qv::look::Hover);
}

TEST_F(CaptionButtonsTest, ClickingCloseSendsWmCloseAfterTheEvents) {
    click(480, 10);
    EXPECT_EQ(hostSaw(WM_CLOSE), 1u);
    EXPECT_EQ(hostSaw(WM_NCLBUTTONDOWN), 0u);
    namespace ev = qv::caption_event;
    EXPECT_EQ(g_raised, (std::vector<Raised>{event(ev::HoverChanged, 2), event(ev::Pressed, 2),
                                             event(ev::Released, 2), event(ev::Clicked, 2)}));
    EXPECT_EQ(buttons->strip().buttons()[kClose].look, qv::look::Hover);
}

TEST_F(CaptionButtonsTest, ClickingMinimiseMinimisesTheHost) {
    ShowWindow(host, SW_SHOWNOACTIVATE);
    click(450, 10);
    EXPECT_TRUE(IsIconic(host));
    const bool asked = std::any_of(g_host.begin(), g_host.end(), [](const HostMessage& m) {
        return m.msg == WM_SYSCOMMAND && (m.wp & 0xFFF0) == SC_MINIMIZE;
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(hostSaw(WM_CLOSE), 0u);
}

TEST_F(CaptionButtonsTest, APressThatLeftItsButtonDoesNothingAtTheRelease) {
    send(WM_MOUSEMOVE, 480, 10);
    send(WM_LBUTTONDOWN, 480, 10, MK_LBUTTON);
    EXPECT_EQ(buttons->strip().buttons()[kClose].look, qv::look::Pressed);
    send(WM_MOUSEMOVE, 450, 10, MK_LBUTTON);
    EXPECT_EQ(buttons->strip().buttons()[kClose].look, qv::look::Normal);
    EXPECT_EQ(buttons->strip().buttons()[kMinimise].look, qv::look::Hover);
    send(WM_MOUSEMOVE, 480, 10, MK_LBUTTON);
    send(WM_LBUTTONUP, 480, 10);
    EXPECT_EQ(buttons->strip().buttons()[kClose].look, qv::look::Hover);
    EXPECT_EQ(hostSaw(WM_CLOSE), 0u);
    EXPECT_FALSE(IsIconic(host));
}

TEST_F(CaptionButtonsTest, TheRightButtonRaisesEventsOnly) {
    send(WM_MOUSEMOVE, 480, 10);
    g_raised.clear();
    send(WM_RBUTTONDOWN, 480, 10, MK_RBUTTON);
    send(WM_RBUTTONUP, 480, 10);
    namespace ev = qv::caption_event;
    EXPECT_EQ(g_raised,
              (std::vector<Raised>{event(ev::RightPressed, 2), event(ev::RightReleased, 2),
                                   event(ev::RightClicked, 2)}));
    EXPECT_EQ(buttons->strip().buttons()[kClose].look, qv::look::Hover);
    EXPECT_EQ(hostSaw(WM_CLOSE), 0u);
}

TEST_F(CaptionButtonsTest, LeavingTheWindowReturnsTheButtonToNormal) {
    send(WM_MOUSEMOVE, 480, 10);
    SendMessageA(host, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(buttons->strip().buttons()[kClose].look, qv::look::Normal);
    EXPECT_EQ(g_raised.back(), event(qv::caption_event::HoverChanged, -2));
}

// ---- the fade ----

namespace {

// Dispatches the first tick of a thread timer (the fade's) that comes within
// `ms` milliseconds, and the window timers before it; false when none came.
bool dispatchOneFadeTick(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    do {
        MSG m;
        while (PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
            DispatchMessageA(&m);
            if (!m.hwnd) return true;
        }
        Sleep(1);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
    return false;
}

class CaptionFadeTest : public SkinFixture {};

} // namespace

// The first tick of the fade draws the new look at full opacity when the
// interval is 0: no part-faded button is ever shown. With a stored 1 (taken
// as 15 ms) the fade runs over eight ticks, and the first tick shows a mix.
TEST_F(CaptionFadeTest, AnIntervalOfZeroShowsTheNewLookWholeAtTheFirstTick) {
    const struct {
        int32_t interval;
        bool wholeAtFirstTick;
    } cases[] = {{0, true}, {1, false}};
    const POINT plate = {480, 5}; // the close button's plate, clear of the cross
    for (const auto& c : cases) {
        SCOPED_TRACE("interval " + std::to_string(c.interval));
        createSkin(
            skinData([&](qv::WindowExProperties& p) { p.captionFadeInterval = c.interval; }));
        if (::testing::Test::HasFatalFailure()) return;
        scene->compose();
        const uint32_t normal = at(plate.x, plate.y);
        send(WM_MOUSEMOVE, 480, 10);
        ASSERT_TRUE(dispatchOneFadeTick(2000));
        scene->compose();
        const uint32_t firstTick = at(plate.x, plate.y);
        // Then until the fade is through.
        for (int i = 0; i < 100 && skin->captionButtons()->shownLook(kClose) != qv::look::Hover;
             ++i)
            pumpTimers(20);
        ASSERT_EQ(skin->captionButtons()->shownLook(kClose), qv::look::Hover);
        settle();
        const uint32_t hover = at(plate.x, plate.y);
        ASSERT_TRUE(redOrange(hover));
        ASSERT_FALSE(redOrange(normal));
        if (c.wholeAtFirstTick) {
            EXPECT_EQ(firstTick, hover);
            EXPECT_EQ(skin->captionButtons()->shownLook(kClose), qv::look::Hover);
        } else {
            EXPECT_NE(firstTick, hover);
            EXPECT_NE(firstTick, normal);
        }
        DestroyWindow(host);
        host = makeHost();
        ASSERT_TRUE(host);
    }
}

// ---- without buttons ----

namespace {
class CaptionHiddenTest : public SkinFixture {};
} // namespace

TEST_F(CaptionHiddenTest, WithoutButtonsTheTopRightCornerDrags) {
    const struct {
        const char* name;
        std::vector<uint8_t> data;
    } cases[] = {
        {"buttons switched off",
         skinData([](qv::WindowExProperties& p) { p.showCaptionButtons = 0; })},
        {"material without a head",
         skinData([](qv::WindowExProperties& p) { p.captionButtonMaterial = "QV_UI"; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        createSkin(c.data);
        if (::testing::Test::HasFatalFailure()) return;
        g_host.clear();
        send(WM_MOUSEMOVE, 480, 10);
        send(WM_LBUTTONDOWN, 480, 10, MK_LBUTTON);
        send(WM_LBUTTONUP, 480, 10);
        settle();
        EXPECT_EQ(hostSaw(WM_NCLBUTTONDOWN), 1u);
        EXPECT_EQ(hostSaw(WM_CLOSE), 0u);
        // Nothing of the cross is drawn over the photo.
        const uint32_t px = at(482, 10);
        EXPECT_LT(std::min({red(px), green(px), blue(px)}), 150);
        DestroyWindow(host);
        host = makeHost();
        ASSERT_TRUE(host);
    }
}

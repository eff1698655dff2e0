/*
 * Tests the qv scene math with gtest: how an element size and a window position become a page size
 * and a page position, how pointer events become engine mouse calls with capture changes and
 * held-button state, how wheel and key words are unpacked into deltas and flags, and how
 * premultiplied pixels blend under a constant alpha. The constants below fix one frame, page and
 * origin, so each expected number can be traced by hand from its window point.
 */
#include <gtest/gtest.h>

#include <vector>

#include "uikit/format/scene_math.h"

using qv::CaptureChange;
using qv::EngineMouseCall;
using qv::HeldButtons;
using qv::Point;
using qv::PointerInput;

namespace {
// As the tests below show, this frame subtracts 4 from each element coordinate and 11 in total
// from each element dimension.
constexpr qv::Margins kFrame{4, 4, 7, 7};
// Equals pageSizeFor(515, 638, kFrame), because 515 - 11 = 504 and 638 - 11 = 627.
constexpr qv::PageSize kPage{504, 627};
// windowToElement subtracts this origin, so window (100, 100) becomes element (106, 113).
constexpr Point kUnitOrigin{-6, -13};

// Applies both mappings in the order the pointer tests need, window to element and then element to
// page, so window (100, 100) gives page (102, 109).
Point pageAt(Point window) {
    return qv::elementToPage(qv::windowToElement(window, kUnitOrigin), kFrame);
}
} // namespace

TEST(SceneMath, PageSizeIsTheElementLessTheFrame) {
    EXPECT_EQ(qv::pageSizeFor(515, 638, kFrame), kPage);
    // The width would be 8 - 11 = -3, so it clamps to 0, while the height keeps 20 - 11 = 9.
    EXPECT_EQ(qv::pageSizeFor(8, 20, kFrame), (qv::PageSize{0, 9}));
}

// Each case checks both steps on their own, so a failure shows which mapping broke; in the last
// case 32772 - 4 = 32768 does not fit in 16 signed bits and wraps to -32768.
TEST(SceneMath, WindowPositionsMapToThePage) {
    struct Case {
        Point window, element, page;
    } cases[] = {
        {{100, 100}, {106, 113}, {102, 109}},
        {{3, 30}, {9, 43}, {5, 39}},          // the content area's first pixel
        {{498, 607}, {504, 620}, {500, 616}}, // and its last
        {{-8, -10}, {-2, 3}, {-6, -1}},
        {{32765, 0}, {32771, 13}, {32767, 9}},
        {{32766, 0}, {32772, 13}, {-32768, 9}}, // positions are signed 16-bit
    };
    for (const Case& c : cases) {
        // Window x differs in every case, so it alone is enough to identify a failing case.
        SCOPED_TRACE(c.window.x);
        EXPECT_EQ(qv::windowToElement(c.window, kUnitOrigin), c.element);
        EXPECT_EQ(qv::elementToPage(c.element, kFrame), c.page);
    }
}

// The expected call holds, in order: whether the point counts as on the page, a message code, page
// x and y, a flag word, and the capture change.
TEST(SceneMath, PointerInputBecomesEngineCalls) {
    struct Step {
        PointerInput in;
        Point window;
        bool shift, ctrl;
        // The flag word is left 1, right 2, shift 4 and ctrl 8, taken from the buttons held after
        // the event, so a ctrl left release gives 8 and a right press with left held, shift and
        // ctrl gives 15.
        EngineMouseCall call;
        // In these scenarios a point outside 0..width-1 by 0..height-1 is off the page unless left
        // is already held, so a drag stays on the page but a right release outside it does not.
        HeldButtons after;
    };
    constexpr auto Take = CaptureChange::Take, Release = CaptureChange::Release,
                   None = CaptureChange::None;
    struct Scenario {
        const char* name;
        std::vector<Step> steps;
    } scenarios[] = {
        {"click",
         {{PointerInput::LeftDown,
           {100, 100},
           false,
           false,
           {true, 0x201, 102, 109, 1, Take},
           {true, false}},
          {PointerInput::LeftUp,
           {100, 100},
           false,
           false,
           {true, 0x202, 102, 109, 0, Release},
           {}}}},
        {"click with ctrl",
         {{PointerInput::LeftDown,
           {100, 100},
           false,
           true,
           {true, 0x201, 102, 109, 9, Take},
           {true, false}},
          {PointerInput::LeftUp,
           {100, 100},
           false,
           true,
           {true, 0x202, 102, 109, 8, Release},
           {}}}},
        {"right release outside the page",
         {{PointerInput::RightDown,
           {10, 40},
           false,
           false,
           {true, 0x204, 12, 49, 2, Take},
           {false, true}},
          {PointerInput::RightUp, {-5, 40}, false, false, {false, 0x205, -3, 49, 0, Release}, {}}}},
        {"drag out of the page",
         {{PointerInput::LeftDown,
           {50, 50},
           false,
           false,
           {true, 0x201, 52, 59, 1, Take},
           {true, false}},
          {PointerInput::Move,
           {-20, -30},
           false,
           false,
           {true, 0x200, -18, -21, 1, None},
           {true, false}},
          {PointerInput::Move,
           {600, 700},
           true,
           false,
           {true, 0x200, 602, 709, 5, None},
           {true, false}},
          {PointerInput::LeftUp,
           {600, 700},
           false,
           false,
           {true, 0x202, 602, 709, 0, Release},
           {}}}},
        {"moves without a button",
         {{PointerInput::Move, {-3, 40}, false, false, {false, 0x200, -1, 49, 0, None}, {}},
          {PointerInput::Move, {-2, 40}, true, false, {true, 0x200, 0, 49, 4, None}, {}},
          {PointerInput::Move, {502, 618}, false, false, {false, 0x200, 504, 627, 0, None}, {}}}},
        {"press outside the page",
         {{PointerInput::LeftDown,
           {-5, -11},
           false,
           false,
           {false, 0x201, -3, -2, 1, Take},
           {true, false}},
          {PointerInput::Move,
           {-4, -11},
           false,
           false,
           {true, 0x200, -2, -2, 1, None},
           {true, false}}}},
        {"both buttons",
         {{PointerInput::LeftDown,
           {1, 1},
           false,
           false,
           {true, 0x201, 3, 10, 1, Take},
           {true, false}},
          {PointerInput::RightDown,
           {1, 1},
           true,
           true,
           {true, 0x204, 3, 10, 15, Take},
           {true, true}},
          {PointerInput::RightUp,
           {1, 1},
           false,
           false,
           {true, 0x205, 3, 10, 1, Release},
           {true, false}}}},
    };
    // The held state starts empty for each scenario and carries from step to step, so each step
    // depends on the presses before it.
    for (const Scenario& s : scenarios) {
        HeldButtons held;
        for (size_t i = 0; i < s.steps.size(); ++i) {
            const Step& st = s.steps[i];
            SCOPED_TRACE(std::string(s.name) + " step " + std::to_string(i));
            // routePointer updates held in place, and the next check compares it with the state
            // expected after the event.
            EXPECT_EQ(qv::routePointer(st.in, pageAt(st.window), kPage, st.shift, st.ctrl, held),
                      st.call);
            EXPECT_EQ(held, st.after);
        }
    }
}

// wheelDelta reads bits 16 to 31 as a signed 16-bit value, so 0xFF88 gives -120 and 0x0078 gives
// 120, and the low word is ignored.
TEST(SceneMath, WheelDeltaIsTheSignedHighWord) {
    EXPECT_EQ(qv::wheelDelta(0xFF880000u), -120); // one notch towards the user
    EXPECT_EQ(qv::wheelDelta(0x00780008u), 120);  // away, with Ctrl in the low word
    // Bits above 31 are dropped, so only 0xFF10 counts, which is -240.
    EXPECT_EQ(qv::wheelDelta(0xFFFFFFFFFF100000ull), -240);
}

// keyFlags uses the same shift 4 and ctrl 8 bits as the pointer flags; charFlags maps bit 30 to
// 0x4000 and bit 24 to 0x100 and drops every other bit, so the top bit of 0xC11C0001 is lost.
TEST(SceneMath, KeyAndCharacterFlags) {
    EXPECT_EQ(qv::keyFlags(true, false), 4u);
    EXPECT_EQ(qv::keyFlags(true, true), 12u);
    EXPECT_EQ(qv::charFlags(0x001E0001u), 0u);
    EXPECT_EQ(qv::charFlags(0x401E0001u), 0x4000u); // repeat
    EXPECT_EQ(qv::charFlags(0x011C0001u), 0x100u);  // extended
    EXPECT_EQ(qv::charFlags(0xC11C0001u), 0x4100u);
}

// Each channel, alpha included, is src * alpha / 255 + dst * (255 - srcAlpha * alpha / 255) / 255,
// rounded to nearest; for example 0x80808080 over white at 255 gives 128 + 255 * 127 / 255 = 255.
TEST(SceneMath, PremultipliedBlendWithConstantAlpha) {
    struct Case {
        uint32_t src, dst;
        uint8_t alpha;
        uint32_t result;
    } cases[] = {
        {0xFFFFFFFF, 0xFF000000, 200, 0xFFC8C8C8}, // opaque white over black at 200
        {0x00000000, 0xFF336699, 200, 0xFF336699}, // alpha 0 leaves the background
        {0x00000000, 0xFF336699, 255, 0xFF336699},
        {0xFF102030, 0xFFFFFFFF, 255, 0xFF102030}, // opaque at 255 replaces
        {0x80808080, 0xFFFFFFFF, 255, 0xFFFFFFFF}, // half-covered white over white
        {0x80400000, 0xFF000000, 255, 0xFF400000},
        {0xFFFFFFFF, 0xFF336699, 0, 0xFF336699}, // constant alpha 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        EXPECT_EQ(qv::blendPixel(c.src, c.dst, c.alpha), c.result);
    }
    // One channel: 255 * 200/255 + 0 = 200; over grey 100: 200 + 100 * 55/255 = 221.57.
    EXPECT_EQ(qv::blendChannel(255, 0, 255, 200), 200);
    EXPECT_EQ(qv::blendChannel(255, 100, 255, 200), 222);
}

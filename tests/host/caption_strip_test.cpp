/*
 * Drives CaptionStrip through the program's two-button strip and a few made-up ones: layout
 * against a 502-wide window, strict hit testing, hover, press and release sequences, and strips
 * built from button packs. move, leave, press, release and doublePress each return a CaptionOutput
 * whose look changes, events and action the tests compare whole, with PrintTo giving readable
 * failures.
 */
#include <gtest/gtest.h>

#include <string>

#include "uikit/format/caption_strip.h"

using namespace qv;

namespace qv {
// Readable failures.
void PrintTo(const CaptionOutput::Event& e, std::ostream* o) {
    *o << "event " << e.number << "(" << e.argument << ")";
}
void PrintTo(const CaptionOutput::LookChange& l, std::ostream* o) {
    *o << "button " << l.button << " look " << l.look;
}
} // namespace qv

namespace {

using Event = CaptionOutput::Event;
namespace ev = qv::caption_event;
using LookChange = CaptionOutput::LookChange;

// Indexes into buttons(), in the order given to setButtons.
constexpr int kMin = 0, kClose = 1;
// The buttons' codes: the kit's built-in actions.
constexpr auto kMinimiseCode = static_cast<int32_t>(CaptionAction::Minimize);
constexpr auto kCloseCode = static_cast<int32_t>(CaptionAction::Close);

// The program's strip: minimise 28 wide, close 39 wide, both 20 high, in a 502-wide window.
CaptionStrip programStrip() {
    // Flush right in a 502-wide window: 502 - (28 + 39) = 435 is the strip's left edge, and with
    // the two zeros it sits at the top edge.
    CaptionStrip s;
    s.setButtons({CaptionButton{28, 20, kMinimiseCode}, CaptionButton{39, 20, kCloseCode}}, 0, 0);
    s.layout(502);
    return s;
}

// A pack with the given numbers and a picture in slot 0.
ButtonMaterial packWith(std::vector<int32_t> numbers) {
    // Sets valid and a slot-0 picture; ButtonsFromPacks shows the last pack's first two numbers
    // placing the strip from the right and top and each pack's third number becoming its button's
    // code.
    ButtonMaterial b;
    b.valid = true;
    b.slots[0] = MaterialItem{};
    b.numbers = std::move(numbers);
    return b;
}

} // namespace

TEST(CaptionStrip, ProgramLayout) {
    const CaptionStrip s = programStrip();
    EXPECT_EQ(s.left(), 435);
    EXPECT_EQ(s.top(), 0);
    EXPECT_EQ(s.width(), 67);
    EXPECT_EQ(s.height(), 20);
    EXPECT_EQ(s.buttons()[kMin].offset, 0);
    // Offsets are relative to the strip's left edge: close starts right after the 28-wide minimise
    // button.
    EXPECT_EQ(s.buttons()[kClose].offset, 28);
}

TEST(CaptionStrip, HitTestIsStrictlyInside) {
    const CaptionStrip s = programStrip();
    const struct {
        int32_t x, y;
        int button;
    } cases[] = {
        {435, 10, -1},     {436, 10, kMin},   {462, 10, kMin}, {463, 10, -1},
        {464, 10, kClose}, {501, 10, kClose}, {502, 10, -1},   {450, 0, -1},
        {450, 1, kMin},    {450, 19, kMin},   {450, 20, -1},   {480, -1, -1},
    };
    // Edges miss: minimise spans 435 to 463 but is hit only at 436 to 462, close only at 464 to
    // 501, and rows 0 and 20 miss.
    for (const auto& c : cases)
        EXPECT_EQ(s.hitTest(c.x, c.y), c.button) << "(" << c.x << ", " << c.y << ")";
}

TEST(CaptionStrip, HoverFollowsThePointer) {
    CaptionStrip s = programStrip();
    // HoverChanged carries the 1-based button number on entering and its negation on leaving, so
    // moving from minimise to close gives -1 then 2.
    CaptionOutput o = s.move(450, 10);
    EXPECT_EQ(o.looks, (std::vector<LookChange>{{kMin, look::Hover}}));
    EXPECT_EQ(o.events, (std::vector<Event>{{ev::HoverChanged, 1}}));

    o = s.move(480, 10);
    EXPECT_EQ(o.looks, (std::vector<LookChange>{{kMin, look::Normal}, {kClose, look::Hover}}));
    EXPECT_EQ(o.events, (std::vector<Event>{{ev::HoverChanged, -1}, {ev::HoverChanged, 2}}));

    EXPECT_TRUE(s.move(490, 12).events.empty()); // still on the close button

    o = s.leave();
    EXPECT_EQ(o.looks, (std::vector<LookChange>{{kClose, look::Normal}}));
    EXPECT_EQ(o.events, (std::vector<Event>{{ev::HoverChanged, -2}}));
    EXPECT_EQ(s.hovered(), -1);
}

TEST(CaptionStrip, PressAndReleaseOnCloseClosesTheWindow) {
    CaptionStrip s = programStrip();
    s.move(480, 10);
    // Pressing changes only the look; the action comes from the release, which also raises
    // Released then Clicked and returns the button to Hover.
    CaptionOutput o = s.press(PointerButton::Left, 480, 10);
    EXPECT_EQ(o.looks, (std::vector<LookChange>{{kClose, look::Pressed}}));
    EXPECT_EQ(o.events, (std::vector<Event>{{ev::Pressed, 2}}));
    EXPECT_EQ(o.action, CaptionAction::None);

    o = s.release(PointerButton::Left, 480, 10);
    EXPECT_EQ(o.looks, (std::vector<LookChange>{{kClose, look::Hover}}));
    EXPECT_EQ(o.events, (std::vector<Event>{{ev::Released, 2}, {ev::Clicked, 2}}));
    EXPECT_EQ(o.action, CaptionAction::Close);

    s.move(450, 10);
    s.press(PointerButton::Left, 450, 10);
    EXPECT_EQ(s.release(PointerButton::Left, 450, 10).action, CaptionAction::Minimize);
}

TEST(CaptionStrip, PressLeaveReturnReleaseDoesNothing) {
    CaptionStrip s = programStrip();
    s.move(450, 10);
    s.press(PointerButton::Left, 450, 10);
    // Moving off the held button while the left button is down drops the press, so coming back
    // only hovers and the release raises Released with no Clicked or action.
    CaptionOutput o = s.move(463, 10); // inside the strip, over no button
    EXPECT_EQ(o.looks, (std::vector<LookChange>{{kMin, look::Normal}}));
    EXPECT_EQ(s.pressed(), -1);
    s.move(450, 10); // back: hover, not pressed
    EXPECT_EQ(s.buttons()[kMin].look, look::Hover);
    o = s.release(PointerButton::Left, 450, 10);
    EXPECT_EQ(o.events, (std::vector<Event>{{ev::Released, 1}}));
    EXPECT_EQ(o.action, CaptionAction::None);
    EXPECT_EQ(s.buttons()[kMin].look, look::Hover);
}

TEST(CaptionStrip, PressOnCloseReleaseOnMinimiseDoesNothing) {
    CaptionStrip s = programStrip();
    s.move(480, 10);
    s.press(PointerButton::Left, 480, 10);
    // The press stays with close: moving to minimise resets close to Normal and hovers minimise,
    // and releasing there clicks nothing.
    CaptionOutput o = s.move(450, 10);
    EXPECT_EQ(o.looks, (std::vector<LookChange>{{kClose, look::Normal}, {kMin, look::Hover}}));
    o = s.release(PointerButton::Left, 450, 10);
    EXPECT_EQ(o.events, (std::vector<Event>{{ev::Released, 1}}));
    EXPECT_EQ(o.action, CaptionAction::None);
    EXPECT_EQ(s.buttons()[kClose].look, look::Normal);
}

TEST(CaptionStrip, RightButtonRaisesEventsWithoutLookOrAction) {
    CaptionStrip s = programStrip();
    s.move(480, 10);
    // The right button raises its own events but never changes a look or gives an action; double
    // presses likewise raise only events.
    CaptionOutput o = s.press(PointerButton::Right, 480, 10);
    EXPECT_TRUE(o.looks.empty());
    EXPECT_EQ(o.events, (std::vector<Event>{{ev::RightPressed, 2}}));
    o = s.release(PointerButton::Right, 480, 10);
    EXPECT_TRUE(o.looks.empty());
    EXPECT_EQ(o.events, (std::vector<Event>{{ev::RightReleased, 2}, {ev::RightClicked, 2}}));
    EXPECT_EQ(o.action, CaptionAction::None);
    EXPECT_EQ(s.doublePress(PointerButton::Right, 480, 10).events,
              (std::vector<Event>{{ev::RightDoublePressed, 2}}));
    EXPECT_EQ(s.doublePress(PointerButton::Left, 480, 10).events,
              (std::vector<Event>{{ev::DoublePressed, 2}}));
    EXPECT_EQ(s.buttons()[kClose].look, look::Hover);
}

TEST(CaptionStrip, EventsOverNoButtonDoNothing) {
    CaptionStrip s = programStrip();
    for (auto which : {PointerButton::Left, PointerButton::Right}) {
        // 463 is inside the strip on the boundary between the buttons and 300 is outside it;
        // neither raises an event for either pointer button.
        EXPECT_TRUE(s.press(which, 463, 10).events.empty());
        EXPECT_TRUE(s.release(which, 463, 10).events.empty());
        EXPECT_TRUE(s.press(which, 300, 10).events.empty());
    }
}

TEST(CaptionStrip, DisabledAndCheckedButtons) {
    CaptionStrip s;
    CaptionButton off{28, 20, kMinimiseCode};
    off.disabled = true;
    CaptionButton on{39, 20, kCloseCode};
    on.checked = true;
    s.setButtons({off, on}, 0, 0);
    s.layout(502);
    // The disabled minimise button is never hit while close is still hit at 480; the disabled
    // button draws from slot 3 and a checked button under the pointer from slot 5.
    EXPECT_EQ(s.hitTest(450, 10), -1); // a disabled button is never hit
    EXPECT_EQ(s.buttons()[0].drawSlot(), 3);
    EXPECT_EQ(s.hitTest(480, 10), 1);
    s.move(480, 10);
    EXPECT_EQ(s.buttons()[1].drawSlot(), 5); // hover of a checked button
}

TEST(CaptionStrip, ButtonsFromPacks) {
    // One pack: one button at the right edge.
    CaptionStrip one;
    one.setFromPacks({packWith({0, 0, kCloseCode})}, {{39, 20}});
    one.layout(502);
    // One pack 39 wide with offsets 0 and 0: 502 - 39 = 463.
    EXPECT_EQ(one.left(), 463);
    EXPECT_EQ(one.hitTest(501, 10), 0);

    // Three packs: pack order kept, margins from the last pack.
    CaptionStrip three;
    three.setFromPacks(
        {packWith({9, 9, kMinimiseCode}), packWith({}), packWith({4, 2, kCloseCode})},
        {{28, 20}, {30, 20}, {39, 20}});
    three.layout(502);
    ASSERT_EQ(three.buttons().size(), 3u);
    EXPECT_EQ(three.buttons()[0].code, kMinimiseCode);
    EXPECT_EQ(three.buttons()[1].code, 0); // no numbers
    EXPECT_EQ(three.buttons()[2].code, kCloseCode);
    EXPECT_EQ(three.width(), 97);
    // 28 + 30 + 39 = 97 wide, placed by the last pack's 4 and 2; the first pack's two 9s are not
    // used.
    EXPECT_EQ(three.left(), 502 - 97 - 4);
    EXPECT_EQ(three.top(), 2);

    // A pack without its three members takes no room and is never hit.
    CaptionStrip broken;
    broken.setFromPacks({packWith({0, 0, kMinimiseCode}), ButtonMaterial{}}, {{28, 20}, {39, 20}});
    broken.layout(502);
    // The empty ButtonMaterial adds no width, so the strip is just the 28-wide button at 502 - 28
    // = 474.
    EXPECT_EQ(broken.width(), 28);
    EXPECT_EQ(broken.left(), 474);
    EXPECT_EQ(broken.buttons()[1].code, 0);

    // No packs: no strip.
    CaptionStrip none;
    none.setFromPacks({}, {});
    none.layout(502);
    EXPECT_EQ(none.width(), 0);
    EXPECT_EQ(none.height(), 0);
    EXPECT_EQ(none.hitTest(501, 10), -1);
}

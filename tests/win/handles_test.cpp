// The owners of system handles, the event helpers, the window hook and the
// window shapes.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "runtime/core/window_events.h"
#include "runtime/format/window_properties.h"
#include "runtime/notify_link.h"
#include "runtime/win/handles.h"
#include "runtime/win/subclass.h"
#include "runtime/win/window_object.h"
#include "runtime/win/window_shape.h"
#include "tests/win/test_window_class.h"

namespace {

// A bare, hidden popup of the system STATIC class, 100 by 80 and without owner or menu; each test
// that makes one destroys it itself.
HWND plainWindow() {
    return CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

} // namespace

TEST(OwnedHandles, ARegionTheWindowRefusesIsStillOursAndDeleted) {
    HRGN raw = CreateRectRgn(0, 0, 10, 10);
    {
        qv::RegionHandle rgn(raw);
        // With no window to take the region, applyTo fails and the holder keeps the handle, so its
        // destructor deletes it; GetObjectType then answers 0 for the deleted object.
        EXPECT_FALSE(rgn.applyTo(nullptr, false));
        EXPECT_EQ(rgn.get(), raw);
    }
    EXPECT_EQ(GetObjectType(raw), 0u) << "deleted with its owner";
}

TEST(OwnedHandles, ARegionTheWindowTakesIsTheWindowsFromThen) {
    HWND w = plainWindow();
    HRGN raw = CreateEllipticRgn(0, 0, 100, 80);
    {
        qv::RegionHandle rgn(raw);
        // Once the window accepts the region the system owns it, so the holder lets go (get() is
        // null) and must not delete it at the end of the block.
        EXPECT_TRUE(rgn.applyTo(w, false));
        EXPECT_EQ(rgn.get(), nullptr);
    }
    // GetWindowRgn copies into a region that already exists, hence this empty one; the ellipse
    // leaves the corner point (1,1) outside and the centre (50,40) inside.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetWindowRgn(w, copy), ERROR);
    EXPECT_FALSE(PtInRegion(copy, 1, 1));
    EXPECT_TRUE(PtInRegion(copy, 50, 40));
    DeleteObject(copy);
    DestroyWindow(w);
}

TEST(OwnedHandles, AMenuIsDestroyedOnceByWhoeverHoldsItLast) {
    HMENU raw = CreatePopupMenu();
    {
        qv::MenuHandle first(raw);
        // Moving empties the source, so only the second holder destroys the menu when the block
        // ends, and the menu lives until then.
        qv::MenuHandle second = std::move(first);
        EXPECT_EQ(first.get(), nullptr);
        EXPECT_TRUE(IsMenu(raw));
    }
    EXPECT_FALSE(IsMenu(raw));
    HMENU given = CreateMenu();
    {
        qv::MenuHandle m(given);
        // release hands the handle back and empties the holder, whose destructor then leaves the
        // menu alone.
        EXPECT_EQ(m.release(), given);
    }
    EXPECT_TRUE(IsMenu(given)) << "a released menu is the caller's";
    DestroyMenu(given);
}

// ---- Talking to the framework ----

namespace {
std::vector<std::string> g_calls;
qv::EventRecord g_record;
intptr_t g_answer = 1;
// Plays the framework's notify function: logs every call as its code and second argument, and
// answers an event record with g_answer; a negative g_answer acts as no handler, leaving the
// record unanswered and returning 0.
intptr_t fakeNotify(int code, intptr_t first, intptr_t second) {
    g_calls.push_back(std::to_string(code) + " " + std::to_string(second));
    if (code == qv::notify::RaiseEvent) {
        // Copied before the answer is written, so g_record holds what raiseEvent sent, not what
        // came back.
        g_record = *reinterpret_cast<qv::EventRecord*>(first);
        auto* r = reinterpret_cast<qv::EventRecord*>(first);
        if (g_answer < 0) return 0; // no handler
        r->hasResult = 1;
        r->result = g_answer;
    }
    return 1;
}
} // namespace

TEST(EventHelpers, RaiseFillsTheRecordAndReadsTheAnswer) {
    g_answer = 0;
    // The two trailing arguments give argCount 2; an answer of 0 from a handler that ran is what
    // refused() reports as true.
    const qv::EventOutcome o =
        qv::raiseEvent(fakeNotify, 0x52010001, 0x16010002, qv::unit_event::MouseMoved, 12, -3);
    EXPECT_EQ(g_record.windowId, 0x52010001u);
    EXPECT_EQ(g_record.unitId, 0x16010002u);
    EXPECT_EQ(g_record.event, qv::unit_event::MouseMoved);
    EXPECT_EQ(g_record.argCount, 2u);
    EXPECT_EQ(g_record.args[0], 12);
    EXPECT_EQ(g_record.args[1], -3);
    EXPECT_TRUE(o.ran);
    EXPECT_TRUE(o.refused());
    g_answer = 1;
    // An answer of 1 from a handler is expected not to count as a refusal.
    EXPECT_FALSE(qv::raiseEvent(fakeNotify, 1, 0, 0).refused());
    g_answer = -1;
    const qv::EventOutcome none = qv::raiseEvent(fakeNotify, 1, 0, 0);
    EXPECT_FALSE(none.ran);
    EXPECT_FALSE(none.refused()) << "no handler refuses nothing";
    // A null notify function raises nothing and reports that no handler ran.
    EXPECT_FALSE(qv::raiseEvent(nullptr, 1, 0, 0).ran);
}

TEST(EventHelpers, TheLinkLivesFromStartToEnd) {
    qv::NotifyLink link;
    g_calls.clear();
    // The link keeps the notify function given as the Start code's value and drops it at End, so
    // only the middle call reaches fakeNotify, logged with its second argument 2.
    link.unitDestroyed(1, 2); // before the start: nothing
    link.onComponentCode(qv::component_code::Start, reinterpret_cast<intptr_t>(&fakeNotify));
    link.unitDestroyed(1, 2);
    link.onComponentCode(qv::component_code::End, 0);
    link.unitDestroyed(1, 2);
    EXPECT_FALSE(link);
    EXPECT_EQ(g_calls, std::vector<std::string>{std::to_string(qv::notify::UnitDestroyed) + " 2"});
}

TEST(EventHelpers, TheHoldResumesOnceAtTheEndOfItsScope) {
    g_calls.clear();
    {
        qv::EventHold hold(fakeNotify);
        // The second resume is expected to send nothing, and a hold never resumed does so in its
        // destructor: exactly one hold and one resume per scope.
        hold.resume();
        hold.resume();
    }
    { qv::EventHold hold(fakeNotify); }
    const std::string h = std::to_string(qv::notify::HoldEvents) + " 0",
                      r = std::to_string(qv::notify::ResumeEvents) + " 0";
    EXPECT_EQ(g_calls, (std::vector<std::string>{h, r, h, r}));
}

// ---- Hooks ----

namespace {
std::vector<std::string> g_seen;
constexpr UINT kProbe = WM_APP + 7;
// Each hook logs the probe, then passes every message on through the property named when it was
// attached, which is how the chain reaches the next procedure.
LRESULT CALLBACK hookA(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == kProbe) g_seen.push_back("A");
    return qv::Subclass::passOn("QvTest.A", h, m, w, l);
}
LRESULT CALLBACK hookB(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == kProbe) g_seen.push_back("B");
    return qv::Subclass::passOn("QvTest.B", h, m, w, l);
}
} // namespace

TEST(Subclass, UnhookingUnderAnotherHookLeavesTheChainWhole) {
    HWND w = plainWindow();
    const LONG_PTR own = GetWindowLongPtrA(w, GWLP_WNDPROC);
    qv::Subclass a("QvTest.A", hookA), b("QvTest.B", hookB);
    ASSERT_TRUE(a.attach(w));
    ASSERT_TRUE(b.attach(w));
    a.detach(); // B sits on top: A stays in the chain, passing on
    g_seen.clear();
    SendMessageA(w, kProbe, 0, 0);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"B", "A"}));
    b.detach(); // on top: taken off
    g_seen.clear();
    SendMessageA(w, kProbe, 0, 0);
    EXPECT_EQ(g_seen, std::vector<std::string>{"A"});
    // A stays hooked, so the window's procedure is still not its own.
    EXPECT_NE(GetWindowLongPtrA(w, GWLP_WNDPROC), own);
    DestroyWindow(w);
}

TEST(Subclass, UnhookingOnTopRestoresTheWindowsOwnProcedure) {
    HWND w = plainWindow();
    const LONG_PTR own = GetWindowLongPtrA(w, GWLP_WNDPROC);
    {
        qv::Subclass a("QvTest.A", hookA);
        ASSERT_TRUE(a.attach(w));
        // Attaching the same hook twice to one window fails.
        EXPECT_FALSE(a.attach(w));
    } // detached by its end
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_WNDPROC), own);
    // Detaching also removes the property that kept the way back.
    EXPECT_EQ(GetPropA(w, "QvTest.A"), nullptr);
    DestroyWindow(w);
}

namespace {
// A property name longer than any the system stores (255 characters): the
// hook's way back cannot be kept under it.
const std::string kUnstorableKey(300, 'k');
int g_ownProbes = 0;
LRESULT CALLBACK countingOwnProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == kProbe) ++g_ownProbes;
    return DefWindowProcA(h, m, w, l);
}
LRESULT CALLBACK hookUnstorable(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == kProbe) g_seen.push_back("hook");
    return qv::Subclass::passOn(kUnstorableKey.c_str(), h, m, w, l);
}
} // namespace

TEST(Subclass, AHookWhoseWayBackCannotBeKeptIsNotPutOn) {
    HWND w = CreateWindowExA(0, testWindowClass("QvTestOwnProc", countingOwnProc), "", WS_POPUP, 0,
                             0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(w);
    // A precondition of the test: if the system stores this name after all, the case below proves
    // nothing, so it stops here.
    ASSERT_FALSE(SetPropA(w, kUnstorableKey.c_str(), reinterpret_cast<HANDLE>(1)))
        << "the system keeps a property of this name after all";
    const LONG_PTR own = GetWindowLongPtrA(w, GWLP_WNDPROC);
    qv::Subclass hook(kUnstorableKey.c_str(), hookUnstorable);
    // The attach fails and leaves the window's procedure in place, so the probe reaches only the
    // window's own procedure and the hook logs nothing.
    EXPECT_FALSE(hook.attach(w));
    EXPECT_EQ(hook.window(), nullptr);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_WNDPROC), own);
    g_seen.clear();
    g_ownProbes = 0;
    SendMessageA(w, kProbe, 0, 0);
    EXPECT_EQ(g_ownProbes, 1) << "the window's own procedure still gets its messages";
    EXPECT_TRUE(g_seen.empty());
    DestroyWindow(w);
}

// ---- Window objects ----

TEST(WindowObject, ARememberedAnswerFollowsEveryBindingChange) {
    HWND w = plainWindow();
    int object = 0;
    EXPECT_EQ(qv::windowObject<int>(w, "QvTest.Obj"), nullptr); // "none" remembered
    qv::bindWindowObject(w, "QvTest.Obj", &object);
    EXPECT_EQ(qv::windowObject<int>(w, "QvTest.Obj"), &object);
    qv::unbindWindowObject(w, "QvTest.Obj");
    EXPECT_EQ(qv::windowObject<int>(w, "QvTest.Obj"), nullptr);
    qv::bindWindowObject(w, "QvTest.Obj", &object);
    DestroyWindow(w); // the property goes with the window, unremoved
    // The handle is dead after DestroyWindow, and the lookup is expected to answer null rather
    // than the pointer bound before.
    EXPECT_EQ(qv::windowObject<int>(w, "QvTest.Obj"), nullptr);
}

// ---- Window shapes ----

TEST(WindowShape, EachBuiltShapeCoversWhatItsNameSays) {
    // For a 200 by 100 box: the corner (0,0), the centre (100,50) and the point (20,50) between
    // the centre and the left edge.
    struct Case {
        int32_t shape;
        bool corner, centre, betweenCentreAndEdge;
    } const cases[] = {
        {qv::window_shape::Ellipse, false, true, true},
        {qv::window_shape::RoundedRectangle, false, true, true},
        {qv::window_shape::Ring, false, false, true},
    };
    for (const Case& c : cases) {
        qv::RegionHandle r = qv::windowShapeRegion(c.shape, 200, 100);
        // The holder tests as true only when a region was built.
        ASSERT_TRUE(r) << c.shape;
        EXPECT_EQ(PtInRegion(r.get(), 0, 0) != 0, c.corner) << c.shape;
        EXPECT_EQ(PtInRegion(r.get(), 100, 50) != 0, c.centre) << c.shape;
        EXPECT_EQ(PtInRegion(r.get(), 20, 50) != 0, c.betweenCentreAndEdge) << c.shape;
    }
    // Rectangle, the value 4 and LastOutline each give an empty holder.
    for (int32_t none : {qv::window_shape::Rectangle, 4, qv::window_shape::LastOutline})
        EXPECT_FALSE(qv::windowShapeRegion(none, 200, 100)) << none;
}

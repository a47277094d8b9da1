/*
 * Sends synthetic input through dispatchInput and checks which page callbacks see it and what
 * comes back. The callbacks record page and kind in a shared list, which SetUp clears along with
 * the overlay's answer. Each test first shows a page, then sends events whose interval decides
 * whether they count as bounces. The later tests look at the side effects of input: waking an idle
 * program, starting the frame timer or asking for a single frame.
 */
#include <vector>

#include "core/main_loop.h"
#include "core_fixture.h"

namespace {

struct Seen {
    PageId page;
    int32_t kind;
};
std::vector<Seen> gSeen;
// What the overlay answers: 1 lets the event go on to the page below, 0 consumes it.
int32_t gOverlayResult = 1;

// Records itself under the overlay's page, since currentPage would name the page below.
int32_t overlayInput(InputEvent*, int32_t kind, void*) {
    gSeen.push_back({kPageExit, kind});
    return gOverlayResult;
}
// The context is the state passed at registration. It tells which page was current when the event
// arrived, so one function can serve several pages.
int32_t pageInput(InputEvent*, int32_t kind, void* context) {
    gSeen.push_back({currentPage(static_cast<AppState*>(context)), kind});
    return 1;
}

class Dispatch : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        gSeen.clear();
        gOverlayResult = 1;
        for (PageId id : {kPageAccess, kPagePrimaryControl, kPagePlaylist, kPageBrowser})
            addPage(id, pageInput);
        addPage(kPageExit, overlayInput);
        state->timing.lastActivity.store(0);
        // Starts as an active program. The wake-up tests set this to 0 themselves.
        state->timing.activityArmed.store(1);
    }
    // Registers the callback with the state as its context, then marks the page's record as
    // callable for input.
    void addPage(PageId id, PageInputFn fn) {
        ASSERT_EQ(registerPage(state, "p", id, nullptr, nullptr, nullptr, nullptr, 0, fn, state),
                  1);
        for (PageRecord& rec : state->pages)
            if (rec.id == id) rec.inputFlags |= kCbCallable;
    }
    static InputEvent event(int interval) {
        InputEvent ev{};
        ev.x = 10;
        ev.y = 10;
        ev.interval = interval;
        return ev;
    }
    // The default interval is far too long for a bounce. The event is dropped afterwards, so a
    // test that needs its gesture number builds its own.
    int32_t send(int32_t kind, int interval = 1000) {
        InputEvent ev = event(interval);
        return dispatchInput(&ev, kind, state);
    }
};

TEST_F(Dispatch, OverlayIsOfferedFirstAndCanConsume) {
    showPage(state, kPageAccess);
    setOverlay(state, kPageExit);
    gOverlayResult = 1;
    EXPECT_EQ(send(kEventPress), 1);
    // Both were asked, overlay first. In the second half the overlay's 0 is also the result of the
    // dispatch.
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].page, kPageExit);
    EXPECT_EQ(gSeen[1].page, kPageAccess);

    gSeen.clear();
    gOverlayResult = 0;
    EXPECT_EQ(send(kEventPress), 0);
    ASSERT_EQ(gSeen.size(), 1u) << "a consumed event never reaches the page below";
}

TEST_F(Dispatch, EachGestureActsOnceAndLateEventsOfOldGesturesAreRefused) {
    showPage(state, kPageAccess);
    InputEvent press = event(1000);
    EXPECT_EQ(dispatchInput(&press, kEventPress, state), 1);
    // Dispatch writes the gesture number into the event, which is why the event is kept in a
    // variable. The drag that follows must get the same number.
    const uint32_t gesture = press.gestureId;
    InputEvent drag = event(10);
    EXPECT_EQ(dispatchInput(&drag, kEventDrag | kEventFromPointer, state), 1);
    EXPECT_EQ(drag.gestureId, gesture);
    EXPECT_EQ(gSeen.back().kind, kEventDrag) << "the pointer mark is taken off the kind";
    // A press that dispatch did not see (stamped elsewhere) makes the
    // current gesture stale: its drags are refused.
    state->timing.pressCounter.fetch_add(1);
    InputEvent stale = event(10);
    EXPECT_EQ(dispatchInput(&stale, kEventDrag, state), 0);
}

// One event on one page with the result expected from dispatch: 1 when it is handled, -2 when it
// is filtered out.
struct FilterCase {
    PageId page;
    int32_t kind;
    int interval;
    int32_t expected;
};
// Readable names for the cases in test listings.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << "page " << c.page << " kind " << c.kind << " interval " << c.interval;
}

class PressFilter : public Dispatch, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(PressFilter, BouncesAndStrayDragsAreDropped) {
    const FilterCase c = GetParam();
    showPage(state, c.page);
    // A drag or release belongs to a gesture, so without this press it could be refused for
    // another reason than its interval.
    if (c.kind != kEventPress) send(kEventPress);  // open a gesture first
    gSeen.clear();
    EXPECT_EQ(send(c.kind, c.interval), c.expected)
        << "page " << c.page << " kind " << c.kind << " interval " << c.interval;
}

// The limits show in pairs: on an ordinary page a press after 79 is dropped and one after 81
// passes, and on the media control a release after 10 is dropped and one after 100 passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PressFilter,
    ::testing::Values(
        // The playlist takes everything, bounces included (it filters itself).
        FilterCase{kPagePlaylist, kEventPress, 5, 1},
        // Elsewhere a press that follows too closely is a bounce.
        FilterCase{kPageAccess, kEventPress, 79, -2}, FilterCase{kPageAccess, kEventPress, 81, 1},
        // Drags and releases pass on ordinary pages ...
        FilterCase{kPageAccess, kEventDrag, 10, 1}, FilterCase{kPageAccess, kEventRelease, 5, 1},
        // ... but on the media control and the browser only over a drag control.
        FilterCase{kPagePrimaryControl, kEventDrag, 10, -2},
        FilterCase{kPageBrowser, kEventDrag, 10, -2},
        FilterCase{kPagePrimaryControl, kEventRelease, 10, -2},
        FilterCase{kPagePrimaryControl, kEventRelease, 100, 1},
        FilterCase{kPagePrimaryControl, kEventPress, 1000, 1}));

TEST_F(Dispatch, InputWakesAnIdleProgram) {
    showPage(state, kPageAccess);
    state->timing.activityArmed.store(0);
    // A positive rate is needed for the wake-up to start a frame timer, as the next test shows.
    state->fps = 25;
    send(kEventPress);
    EXPECT_NE(state->loop.frameTimer.load(), 0u);
    EXPECT_EQ(state->timing.activityArmed.load(), 1);
}

TEST_F(Dispatch, WithoutAFrameTimerEachInputDrawsAFrame) {
    showPage(state, kPageAccess);
    // Zero and a negative rate both mean that no timer runs, so the tick event has to be set by
    // the input itself.
    for (const int fps : {0, -5}) {
        state->fps = fps;
        state->timing.activityArmed.store(0);
        // A wait of zero takes a signal left by an earlier round. Otherwise the check below could
        // succeed without the new press.
        eventWait(state->loop.tickEvent, 0);  // nothing pending
        send(kEventPress);
        EXPECT_EQ(state->loop.frameTimer.load(), 0u) << fps;
        EXPECT_TRUE(eventWait(state->loop.tickEvent, 0)) << "the tap asks for a frame, fps " << fps;
    }
    // With a timer running, frames come from it as before.
    state->fps = 25;
    state->timing.activityArmed.store(0);
    eventWait(state->loop.tickEvent, 0);
    send(kEventPress);
    EXPECT_NE(state->loop.frameTimer.load(), 0u);
}

}  // namespace

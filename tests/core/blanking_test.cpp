// Screen blanking in the main loop, with synthetic touches.
#include "core/blanking.h"

#include <vector>

#include "core/main_loop.h"
#include "core_fixture.h"

namespace {

// The event kinds that reached a page, in order. It outlives a single test, so SetUp empties it.
std::vector<int32_t> gTaps;
// Returns 1, which dispatch hands back to its caller. A touch swallowed by the wake-up gives 0
// instead, so the tests can tell the two apart.
int32_t pageInput(InputEvent*, int32_t kind, void*) {
    gTaps.push_back(kind);
    return 1;
}

class Blanking : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        gTaps.clear();
        // Real pixels are needed, because one test looks at what a turn has drawn into the main
        // frame.
        lib = lOpen("qrbskin/data/", "qrbskin/data/");
        ASSERT_NE(lib, nullptr);
        state->display.handle = lib;
        state->display.mainFrame = lNewFrame(lib, 320, 240, kPixFormatArgb);
        ASSERT_NE(state->display.mainFrame, nullptr);
        for (PageId id : {kPageAccess, kPageClock}) {
            ASSERT_EQ(registerPage(state, "p", id, nullptr, nullptr, nullptr, nullptr, 0, pageInput,
                                   state),
                      1);
            for (PageRecord& rec : state->pages)
                if (rec.id == id) rec.inputFlags |= kCbCallable;
        }
        state->fps = 25;
        state->timing.idleTimeoutMs = 50;
        state->timing.blankAfterMs = 60000;
        showPage(state, kPageAccess);
        markActivity(state);
        // Comes after markActivity so that the older time stands. A second of quiet is well past
        // the idle timeout of 50 ms, so the first turn enters the idle state.
        state->timing.lastActivity.store(platTickMs() - 1000);  // quiet for a second
    }
    void TearDown() override {
        // The frame came from the library, so it is deleted before the library is closed, and both
        // go before the base class frees the state.
        lDeleteFrame(state->display.mainFrame);
        lClose(lib);
        CoreFixture::TearDown();
    }
    void turn() {
        // With the tick already set, the turn has a frame to draw and needs no running timer.
        eventSet(state->loop.tickEvent);
        mainLoopTurn(state, 0);
    }
    int32_t touch(int32_t kind) {
        InputEvent ev{};
        ev.x = 10;
        ev.y = 10;
        // A long interval keeps the touch from being dropped as a bounce.
        ev.interval = 1000;
        return dispatchInput(&ev, kind, state);
    }
    bool frameIsBlack() {
        const Frame* frame = state->display.mainFrame;
        for (int y = 0; y < frame->height; ++y)
            for (int x = 0; x < frame->width; ++x)
                if ((frameRow(frame, y)[x] & 0xFFFFFFu) != 0) return false;
        return true;
    }
    PixLib* lib = nullptr;
};

TEST_F(Blanking, AfterItsTimeInTheIdleStateThePanelGoesBlackAndTheFirstTouchOnlyWakesIt) {
    turn();  // quiet: the idle state begins
    ASSERT_EQ(state->timing.activityArmed.load(), 0);
    const uint64_t idleSince = state->timing.idleSinceMs.load();
    // blankCheck is given the time, so a minute passes without waiting: 59000 ms is too early, and
    // exactly 60000 ms is enough.
    blankCheck(state, idleSince + 59000);
    EXPECT_EQ(state->timing.dark.load(), kBlankLit);

    blankCheck(state, idleSince + 60000);
    // No device that can power down: black frames.
    EXPECT_EQ(state->timing.dark.load(), kBlankByFrame);
    Frame* frame = state->display.mainFrame;
    // Painted white first, so that the black found below must come from the turn.
    lDrawRectangleFilled(frame, 0, 0, frame->width - 1, frame->height - 1, 0xFFFFFFFFu);
    turn();
    EXPECT_TRUE(frameIsBlack());

    // The waking gesture reaches no page, its release neither.
    EXPECT_EQ(touch(kEventPress), 0);
    EXPECT_EQ(state->timing.dark.load(), kBlankLit);
    // The panel is lit again by now, yet the release still belongs to the gesture that woke it.
    EXPECT_EQ(touch(kEventRelease), 0);
    EXPECT_TRUE(gTaps.empty());
    EXPECT_EQ(state->timing.activityArmed.load(), 1);
    EXPECT_NE(state->loop.frameTimer.load(), 0u);

    // The next touch is a tap again.
    EXPECT_EQ(touch(kEventPress), 1);
    EXPECT_EQ(touch(kEventRelease), 1);
    EXPECT_EQ(gTaps, (std::vector<int32_t>{kEventPress, kEventRelease}));
}

TEST_F(Blanking, StaysLitWithoutTheSettingOrOutsideTheIdleState) {
    // Each row lacks one condition: the first is idle with the blanking time at 0, the second has
    // a time but is not idle.
    const struct {
        int32_t blankAfterMs;
        bool idle;
    } cases[] = {{0, true}, {60000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blankAfterMs);
        state->timing.blankAfterMs = c.blankAfterMs;
        markActivity(state);
        // Set after markActivity, so that the row decides whether the program counts as idle.
        state->timing.activityArmed.store(c.idle ? 0 : 1);
        state->timing.idleSinceMs.store(platTickMs());
        blankCheck(state, platTickMs() + 3600000);
        EXPECT_EQ(state->timing.dark.load(), kBlankLit);
        // The panel was never dark, so there is nothing to wake and the touch would not be
        // swallowed.
        EXPECT_FALSE(blankWake(state));
    }
}

}  // namespace

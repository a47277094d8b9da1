#include <functional>

#include "core/actions.h"
#include "core/blanking.h"
#include "core/main_loop.h"
#include "core_fixture.h"
#include "media/player_session.h"

namespace {

int gNextTrackRuns = 0;
void countNextTrack(AppState*) {
    ++gNextTrackRuns;
}

// The main loop's turns on a frame of their own, without a device.
class Idle : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        lib = lOpen("qrbskin/data/", "qrbskin/data/");
        ASSERT_NE(lib, nullptr);
        state->display.handle = lib;
        state->display.mainFrame = lNewFrame(lib, 320, 240, kPixFormatArgb);
        ASSERT_NE(state->display.mainFrame, nullptr);
        state->fps = 25;
        state->timing.idleTimeoutMs = 50;
        showPage(state, kPageAccess);
        markActivity(state);
        // Stored last because markActivity counts as fresh use; 1000 ms of quiet against the 50 ms
        // limit makes idling due on the first turn.
        state->timing.lastActivity.store(platTickMs() - 1000);  // quiet for a second
    }
    void TearDown() override {
        lDeleteFrame(state->display.mainFrame);
        lClose(lib);
        CoreFixture::TearDown();
    }
    int turn() {
        eventSet(state->loop.tickEvent);
        return mainLoopTurn(state, 0);
    }
    PixLib* lib = nullptr;
};

TEST_F(Idle, AQuietProgramShowsTheClockAtOnceOnASlowTimer) {
    ASSERT_EQ(turn(), 1);
    EXPECT_EQ(currentPage(state), kPageClock);
    EXPECT_EQ(currentOverlay(state), kPageNone);
    EXPECT_EQ(state->timing.activityArmed.load(), 0);
    EXPECT_NE(state->loop.frameTimer.load(), 0u);
    // The clock is drawn on the very next turn, not on the first slow tick.
    EXPECT_EQ(mainLoopTurn(state, 0), 1);
    // Nothing else wakes the loop until the slow tick.
    EXPECT_EQ(mainLoopTurn(state, 20), 0);
}

TEST_F(Idle, NoIdleWhileDisabledOrRecentlyUsed) {
    state->timing.idleDisabled = 1;
    turn();
    EXPECT_EQ(currentPage(state), kPageAccess);
    state->timing.idleDisabled = 0;
    // Needed before the next turn: the stamp from SetUp is still a second old and would bring up
    // the clock once idling is enabled.
    markActivity(state);
    turn();
    EXPECT_EQ(currentPage(state), kPageAccess);
}

TEST_F(Idle, PlayingMediaKeepsTheProgramAwakeExceptAudioUnderTheControls) {
    state->player->playState.store(kPlayPlaying);
    state->visual = 0;
    state->audioOnly = 1;
    turn();
    EXPECT_EQ(currentPage(state), kPageAccess) << "playing, not on the media controls";
    showPage(state, kPagePrimaryControl);
    // Aged again after the page change, so recent use cannot decide the result.
    state->timing.lastActivity.store(platTickMs() - 1000);
    turn();
    EXPECT_EQ(currentPage(state), kPageClock) << "plain audio under the media controls idles";
}

TEST_F(Idle, WithNothingToWakeItATurnTimesOutAndRendersNothing) {
    state->timing.idleDisabled = 1;
    const uint32_t frames = state->loop.frameCounter;
    EXPECT_EQ(mainLoopTurn(state, 20), 0);
    EXPECT_EQ(state->loop.frameCounter, frames);
}

// On the idle clock the loop sleeps on a ten-second tick; what is asked of
// it meanwhile does not wait for that tick.
TEST_F(Idle, OnTheIdleClockRequestsAndTheDarkTimeDoNotWaitForTheSlowTick) {
    const struct {
        const char* what;
        std::function<void(AppState*)> ask;
        std::function<bool(AppState*)> done;
    } cases[] = {
        {"a media hotkey's action, armed now",
         [](AppState* s) { scheduleAction(s, kActionNextTrack, 0); },
         [](AppState*) { return gNextTrackRuns == 1; }},
        {"an action armed for 100 ms on",
         [](AppState* s) { scheduleAction(s, kActionNextTrack, 100); },
         [](AppState*) { return gNextTrackRuns == 1; }},
        {"the idle state again, after a media key's activity", [](AppState* s) { markActivity(s); },
         [](AppState* s) { return s->timing.activityArmed.load() == 0; }},
        {"the panel's dark time, 300 ms into the idle state",
         [](AppState* s) {
             s->timing.blankAfterMs = 300;
             Frame* f = s->display.mainFrame;
             lDrawRectangleFilled(f, 0, 0, f->width - 1, f->height - 1, 0xFFFFFFFFu);
         },
         [](AppState* s) {
             const Frame* f = s->display.mainFrame;
             return s->timing.dark.load() != kBlankLit &&
                    (frameRow(f, f->height / 2)[f->width / 2] & 0xFFFFFFu) == 0;
         }},
    };
    state->actions[kActionNextTrack].handler = countNextTrack;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gNextTrackRuns = 0;
        state->actions[kActionNextTrack].pendingCount.store(0);  // none left from the last case
        state->timing.blankAfterMs = 0;
        blankWake(state);
        markActivity(state);
        state->timing.lastActivity.store(platTickMs() - 1000);
        ASSERT_EQ(turn(), 1);
        ASSERT_EQ(currentPage(state), kPageClock);
        mainLoopTurn(state, 0);  // the clock's first picture
        c.ask(state);
        // Each wait would last 1.5 s without a wake-up (the slow tick is
        // further off still).
        for (int turns = 0; turns < 3 && !c.done(state); ++turns) mainLoopTurn(state, 1500);
        EXPECT_TRUE(c.done(state));
    }
}

}  // namespace

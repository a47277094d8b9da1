// The measured frame rate drawn in the panel's top right corner while the
// frame-rate display is on.
#include <vector>

#include "core/main_loop.h"
#include "page_fixture.h"
#include "platform/platform.h"

namespace {

using Pixels = std::vector<uint32_t>;

class FrameRate : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        showPage(state, kPageAccess);
    }
    void measured(float intervalMs) {
        for (float& interval : state->loop.frameIntervals) interval = intervalMs;
    }
    Pixels picture() {
        renderTurn();
        const Frame* f = state->display.mainFrame;
        return Pixels(frameRow(f, 0), frameRow(f, f->height));
    }
};

TEST_F(FrameRate, TheFigureShowsOnlyWhileSwitchedOnAndFollowsTheIntervals) {
    measured(40.0f);  // 25 frames a second
    state->showFps = 0;
    const Pixels off = picture();
    state->showFps = 1;
    const Pixels at25 = picture();
    EXPECT_NE(at25, off);
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "frame_rate"));
    measured(100.0f);  // 10 a second
    EXPECT_NE(picture(), at25);
    // Before any turn was measured there is no figure to show.
    measured(0.0f);
    EXPECT_EQ(picture(), off);
}

TEST_F(FrameRate, EachTurnNotesItsIntervalInTheRing) {
    for (float& interval : state->loop.frameIntervals) interval = -1.0f;
    state->loop.frameCounter = 3;
    state->loop.lastFrameTime = 0.0f;
    eventSet(state->loop.tickEvent);
    ASSERT_EQ(mainLoopTurn(state, 1000), 1);
    EXPECT_GE(state->loop.frameIntervals[3], 0.0f);
    EXPECT_EQ(state->loop.frameIntervals[3], state->loop.lastFrameTime);
    for (int slot : {0, 1, 2, 4, 5, 6, 7}) EXPECT_EQ(state->loop.frameIntervals[slot], -1.0f);
}

}  // namespace

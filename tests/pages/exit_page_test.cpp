/*
 * Tests the exit question, an overlay that SetUp opens over the launcher. Taps go to the centres
 * of its two buttons: no closes it and leaves the launcher, while yes queues the quit action, and
 * the loop stops only when runDueActions reaches the due time. Times are passed in by the test, so
 * it does not wait.
 */
#include <vector>

#include "page_fixture.h"
#include "pages/exit_page.h"
#include "platform/platform.h"
#include "ui/controls.h"

namespace {

class ExitPage : public PageFixture {
protected:
    void beforeOpen() override {
        // With few pages left, the launcher below shows the same small set of icons in the
        // reference picture every time.
        keepOnlyPages(state, {kPageVideo, kPageAccess, kPageClock, kPageExit});
    }
    void SetUp() override {
        PageFixture::SetUp();
        showPage(state, kPageAccess);
        setOverlay(state, kPageExit);
        renderTurn();
    }
    // The centre of the yes (0) or no (1) button.
    void button(int id, int* x, int* y) {
        const Control* c = controlAt(&state->ui, kPageExit, id);
        *x = controlX(c) + controlWidth(c) / 2;
        *y = controlY(c) + controlHeight(c) / 2;
    }
};

TEST_F(ExitPage, DrawsTheQuestionOverTheLauncher) {
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "exit"));
    // Later turns show the kept box over the unchanged launcher: the same.
    renderTurn();
    // The first turn draws the box and later ones reuse it, so several turns are needed to see
    // that the reused box gives the same picture.
    renderTurn();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "exit"));
}

TEST_F(ExitPage, ButtonsSitEitherSideOfTheBoxCentre) {
    // The 232 x 144 box is centred: (44, 48); its centre (160, 120).
    const Control* yes = controlAt(&state->ui, kPageExit, kExitYes);
    const Control* no = controlAt(&state->ui, kPageExit, kExitNo);
    const int w = controlWidth(yes);
    // With a width of 40, yes covers 100 to 140 and no starts at 160 + 40 - 20 = 180, which leaves
    // 20 pixels on either side of the centre.
    EXPECT_EQ(controlX(yes), 160 - w / 2 - w);
    EXPECT_EQ(controlX(no), 160 + controlWidth(no) - controlWidth(no) / 2);
    EXPECT_EQ(controlY(yes), 120);
    EXPECT_EQ(controlY(no), 120);
}

TEST_F(ExitPage, NoReturnsToThePageBelowUnchanged) {
    int x = 0, y = 0;
    button(kExitNo, &x, &y);
    EXPECT_EQ(tap(x, y), 0);
    EXPECT_EQ(currentPage(state), kPageAccess);
    EXPECT_EQ(currentOverlay(state), kPageNone);
    EXPECT_EQ(state->actions[kActionQuit].pendingCount.load(), 0);
    EXPECT_EQ(state->loop.running.load(), 1);
}

TEST_F(ExitPage, YesEndsTheProgramThroughTheQuitActionAFewTenthsLater) {
    int x = 0, y = 0;
    button(kExitYes, &x, &y);
    // Both taps return 0, just as the accepted one does, so only the overlay still being open
    // tells that they were refused. The limit lies at 100.
    for (int interval : {80, 99}) {  // slower taps than elsewhere are needed
        EXPECT_EQ(tap(x, y, interval), 0);
        EXPECT_EQ(currentOverlay(state), kPageExit) << interval;
    }
    const uint32_t before = nowMs(state);
    EXPECT_EQ(tap(x, y, 100), 0);
    EXPECT_EQ(currentOverlay(state), kPageNone);
    const ActionSlot& quit = state->actions[kActionQuit];
    ASSERT_EQ(quit.pendingCount.load(), 1);
    // The due time is the moment of the tap plus 100, and that moment lies between the two clock
    // readings.
    EXPECT_GE(quit.dueTime.load(), before + 100u);
    EXPECT_LE(quit.dueTime.load(), nowMs(state) + 100u);

    runDueActions(state, static_cast<uint32_t>(quit.dueTime.load()) - 1);
    EXPECT_EQ(state->loop.running.load(), 1);
    runDueActions(state, static_cast<uint32_t>(quit.dueTime.load()));
    EXPECT_EQ(state->loop.running.load(), 0);
}

TEST_F(ExitPage, TheQuestionHoldsEveryTouch) {
    // A tap on the launcher's clock icon under the box does not reach it.
    EXPECT_EQ(tap(22 + 24, 8 + 24), 0);
    // The tap at (46, 32) is above the box's top edge at 48, so the question also holds touches
    // outside its own box.
    EXPECT_EQ(currentPage(state), kPageAccess);
    EXPECT_EQ(currentOverlay(state), kPageExit);
}

}  // namespace

// Turns drawn the way the main loop draws them (background, pages, figures),
// where an unchanged launcher or exit question is copied from the last
// turn's picture: whatever changes must show at once, exactly as a turn
// drawn afresh shows it.
#include <cstring>
#include <functional>
#include <vector>

#include "core/frame_background.h"
#include "media/player_session.h"
#include "page_fixture.h"
#include "pages/exit_page.h"
#include "ui/controls.h"
#include "ui/notices.h"
#include "ui/picture_cache.h"

namespace {

using Pixels = std::vector<uint32_t>;

class TurnPicture : public PageFixture {
protected:
    void beforeOpen() override {
        for (PageId id = 0; id < kPageCount; ++id) stubPage(state, id);
        stubPage(state, kPageTetris, true);
    }
    void SetUp() override {
        PageFixture::SetUp();
        showPage(state, kPageAccess);
        state->cursor.mode = 1;
        pointAt(80 + 20, 8 + 20);  // on the browser icon
        // Past the first turns of the program, which always paint the
        // background.
        state->loop.frameCounter = 2;
    }
    void pointAt(int x, int y) {
        state->cursor.x = x;
        state->cursor.y = y;
    }
    Pixels pixels() const {
        const Frame* f = state->display.mainFrame;
        return Pixels(frameRow(f, 0), frameRow(f, f->height));
    }
    Pixels turn() {
        frameRender(state, state->display.mainFrame);
        return pixels();
    }
    // The same turn with nothing kept from the turns before.
    Pixels fresh() {
        pictureCacheClear(state->display.turnPicture);
        frameForgetShown(state);
        return turn();
    }
};

TEST_F(TurnPicture, AnUnchangedTurnIsTheSameAsOneDrawnAfresh) {
    const Pixels drawn = turn();
    EXPECT_EQ(turn(), drawn);
    EXPECT_EQ(turn(), drawn);
    EXPECT_EQ(fresh(), drawn);
}

TEST_F(TurnPicture, AnUnchangedTurnLeavesTheFrameAlone) {
    Frame* frame = state->display.mainFrame;
    ASSERT_TRUE(frameRender(state, frame));
    const Pixels drawn = pixels();
    // A mark no turn draws shows whether the frame was touched.
    const uint32_t mark = frameRow(frame, 0)[0] ^ 0x00FFFFFFu;
    frameRow(frame, 0)[0] = mark;
    EXPECT_FALSE(frameRender(state, frame));
    EXPECT_EQ(frameRow(frame, 0)[0], mark);
    // The cursor moving is a change: drawn again, the mark gone.
    pointAt(80 + 30, 8 + 25);
    EXPECT_TRUE(frameRender(state, frame));
    EXPECT_NE(frameRow(frame, 0)[0], mark);
    pointAt(80 + 20, 8 + 20);
    EXPECT_TRUE(frameRender(state, frame));
    EXPECT_EQ(pixels(), drawn);
    // Whoever draws into the frame outside a turn has it drawn again.
    frameRow(frame, 0)[0] = mark;
    frameForgetShown(state);
    EXPECT_TRUE(frameRender(state, frame));
    EXPECT_EQ(pixels(), drawn);
}

TEST_F(TurnPicture, WhatChangesShowsAtOnce) {
    Control* exitIcon = controlAt(&state->ui, kPageAccess, kPageExit);
    const Control* yes = controlAt(&state->ui, kPageExit, kExitYes);
    const struct Case {
        const char* name;
        std::function<void()> change;
        bool visible;  // the picture differs from the turn before
    } cases[] = {
        {"the cursor moves within its icon", [&] { pointAt(80 + 30, 8 + 25); }, true},
        {"the cursor moves to another icon", [&] { pointAt(138 + 20, 66 + 20); }, true},
        {"the cursor moves off the icons", [&] { pointAt(300, 230); }, true},
        {"the cursor is switched off", [&] { state->cursor.mode = 0; }, true},
        {"the cursor is switched on", [&] { state->cursor.mode = 1; }, true},
        {"an icon appears", [&] { state->player->spuCount = 1; }, true},
        {"the icon goes again", [&] { state->player->spuCount = 0; }, true},
        {"a notice is posted over it", [&] { noticePost(state->ui.statusNotices, "Notice", 1000); },
         true},
        {"the notice expires", [&] { state->loop.lastFrameTime = 2000.0f; }, true},
        {"the frame rate is shown",
         [&] {
             state->showFps = 1;
             for (float& ms : state->loop.frameIntervals) ms = 40.0f;
         },
         true},
        {"the frame rate changes", [&] { state->loop.frameIntervals[0] = 10.0f; }, true},
        {"the frame rate is hidden", [&] { state->showFps = 0; }, true},
        {"the exit question comes up", [&] { setOverlay(state, kPageExit); }, true},
        {"the cursor moves onto a button", [&] { pointAt(controlX(yes) + 10, controlY(yes) + 10); },
         true},
        {"the question goes", [&] { setOverlay(state, kPageNone); }, true},
        {"an overlay that tells no key comes up", [&] { setOverlay(state, kPageTetris); }, false},
        {"the overlay goes", [&] { setOverlay(state, kPageNone); }, false},
        {"another page is shown", [&] { showPage(state, kPageClock); }, true},
        {"the launcher is shown again", [&] { showPage(state, kPageAccess); }, true},
        {"an icon shows another image",
         [&] { exitIcon->image.store(controlAt(&state->ui, kPageAccess, kPageClock)->normal); },
         true},
        {"it shows its own again", [&] { exitIcon->image.store(exitIcon->normal); }, true},
        {"the panel idles", [&] { state->timing.activityArmed.store(0); }, true},
        {"the user comes back", [&] { markActivity(state); }, true},
        // A skin whose files do not load keeps the pixels the images have
        // now; these were painted over since they were drawn.
        {"the skin's images are reloaded with other pixels",
         [&] {
             lDrawRectangleFilled(exitIcon->normal, 4, 4, 30, 30, 0xFFFF0000u);
             state->ui.skinName = strdup("data");
             reloadAllImages(&state->ui);
         },
         true},
    };
    Pixels before = turn();
    turn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const Pixels shown = turn();
        const Pixels drawn = fresh();
        EXPECT_EQ(shown, drawn);
        if (c.visible) {
            EXPECT_NE(shown, before);
        }
        // The next, unchanged turn copies what was kept: the same again.
        EXPECT_EQ(turn(), drawn);
        before = drawn;
    }
}

// The Video page paints its background only when what is over it may have
// changed: coming from a launcher that was copied, not drawn, counts.
TEST_F(TurnPicture, TheVideoPageCoversALauncherThatWasCopied) {
    state->cursor.mode = 0;
    const Pixels launcher = turn();
    showPage(state, kPageVideo);
    const Pixels video = turn();
    ASSERT_NE(video, launcher);
    showPage(state, kPageAccess);
    EXPECT_EQ(turn(), launcher);
    showPage(state, kPageVideo);
    EXPECT_EQ(turn(), video);
}

TEST_F(TurnPicture, APressEffectIsDrawnEveryTurnAndTheStillPictureFollowsIt) {
    // The exit icon pulses when pressed, under the question it opens.
    const Pixels still = turn();
    ASSERT_EQ(tap(254 + 10, 8 + 10), -1);
    setOverlay(state, kPageNone);
    const Control* icon = controlAt(&state->ui, kPageAccess, kPageExit);
    std::vector<Pixels> pulse;
    for (int i = 0; i < 10 && icon->effectState.load() != kEffectIdle; ++i) pulse.push_back(turn());
    ASSERT_EQ(icon->effectState.load(), kEffectIdle);
    ASSERT_GE(pulse.size(), 2u);
    EXPECT_NE(pulse.front(), still);
    EXPECT_EQ(turn(), still);
    EXPECT_EQ(fresh(), still);
}

}  // namespace

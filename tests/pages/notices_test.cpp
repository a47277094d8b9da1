/*
 * Checks the short messages and the start-up load figures drawn over the pages, in the fixture's
 * 320 x 240 frame. Messages posted with postStatus land in the list at state->ui.statusNotices and
 * reach the frame through renderTurn, which ends in frameDrawFigures, or straight through
 * noticeDraw. No main loop runs here, so tests that depend on time set state->loop.lastFrameTime
 * themselves before drawing.
 */
#include <string>
#include <vector>

#include "core/frame_background.h"
#include "page_fixture.h"
#include "ui/notices.h"

namespace {

using Notices = PageFixture;

TEST_F(Notices, TheVideoPageKeepsSixteenStatusLines) {
    ASSERT_NE(state->ui.statusNotices, nullptr);
    EXPECT_EQ(state->ui.statusNotices->lineCount, 16);
}

TEST_F(Notices, StatusMessagesShowOverEveryPageForTenSeconds) {
    state->loop.lastFrameTime = static_cast<float>(nowMs(state));
    const uint32_t before = nowMs(state);
    postStatus(&state->ui, "volume %d%%", 55);
    postStatus(&state->ui, "%s", "");  // empty: nothing posted
    NoticeList* list = state->ui.statusNotices;
    // The newest message sits in the last slot, 15. Slot 14 staying empty shows that the empty
    // post did not push it up.
    EXPECT_STREQ(list->lines[15].text, "volume 55%");
    EXPECT_STREQ(list->lines[14].text, "");
    // The clock may tick between the calls, so the expiry is held to a window: with before at 500,
    // a post at 503 and a check at 505, 10503 lies within 10500 to 10506.
    EXPECT_GE(list->lines[15].expiry, before + 10000u);
    EXPECT_LE(list->lines[15].expiry, nowMs(state) + 10001u);

    for (PageId page : {kPageAccess, kPageClock}) {
        showPage(state, page);
        renderTurn();
        Frame* f = state->display.mainFrame;
        bool drawn = false;
        for (int x = 2; x < 60 && !drawn; ++x) drawn = f->ops->getPixel(f, x, 8) != 0;
        EXPECT_TRUE(drawn) << "page " << page;
    }
    // Ten seconds on, it is gone.
    state->loop.lastFrameTime = static_cast<float>(list->lines[15].expiry);
    showPage(state, kPageAccess);
    renderTurn();
    // Copies rows 0 to 19, the strip at the top where the message stood; the end pointer, row 20,
    // is not included.
    std::vector<uint32_t> withOld(frameRow(state->display.mainFrame, 0),
                                  frameRow(state->display.mainFrame, 20));
    NoticeList* saved = state->ui.statusNotices;
    // Same page, same clock, but no list at all: an expired line must leave exactly the same
    // pixels as this.
    state->ui.statusNotices = nullptr;
    renderTurn();
    std::vector<uint32_t> without(frameRow(state->display.mainFrame, 0),
                                  frameRow(state->display.mainFrame, 20));
    state->ui.statusNotices = saved;
    EXPECT_EQ(withOld, without);
    postStatus(&state->ui, "no list, no crash");
}

TEST_F(Notices, ALineWiderThanThePanelGoesOnInTheRowsBelow) {
    state->loop.lastFrameTime = static_cast<float>(nowMs(state));
    postStatus(&state->ui,
               "load cut short: quit after 120 tracks, 20000 folders (the limit), 3 repeated "
               "files or folders left out");
    postStatus(&state->ui,
               "a-name-without-any-space-that-is-far-too-long-for-one-row-of-the-panel");
    postStatus(&state->ui, "volume 55%%");
    clearFrame();
    Frame* f = state->display.mainFrame;
    // The loop below samples one pixel in each row: rows 0 to 4 (2 + 2 + 1) must be lit and row 5
    // black, with the mask dropping alpha.
    ASSERT_TRUE(noticeDraw(&state->ui, f, state->ui.statusNotices, 2, 2));
    // Three lines in five rows: the two long ones take two rows each.
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ((f->ops->getPixel(f, 3, 2 + kNoticeLineStep * row + 8) & 0xFFFFFFu) == 0,
                  row == 5)
            << "row " << row;
    EXPECT_TRUE(matchesPageReference(f, "notices-wrapped"));
}

TEST_F(Notices, TheStartUpLoadShowsHowFarItGotAtThePanelsFoot) {
    struct Case {
        int32_t phase;
        const char* reference;  // null: nothing drawn
    };
    const Case cases[] = {{kStartupLoadLibrary, "loading-library"},
                          {kStartupLoadItem, "loading-item"},
                          {kStartupLoadNone, nullptr}};
    for (const Case& c : cases) {
        state->startup.phase.store(c.phase);
        state->startup.tracks.store(123456);
        // Each case starts from black, so the last one cannot pass or fail on the picture left by
        // the case before.
        clearFrame();
        frameDrawFigures(state, state->display.mainFrame);
        if (c.reference != nullptr) {
            EXPECT_TRUE(matchesPageReference(state->display.mainFrame, c.reference));
        } else {
            const Frame* f = state->display.mainFrame;
            // ASSERT ends the test at the first nonzero value instead of reporting each one.
            for (size_t i = 0; i < f->bufferLength; ++i) ASSERT_EQ(f->pixels[i], 0) << i;
        }
    }
    state->startup.phase.store(kStartupLoadNone);
}

}  // namespace

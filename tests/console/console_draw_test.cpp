// What the console draws over the panel: the edit line with its caret, the
// four count badges and the library caption.
#include <gtest/gtest.h>

#include "console_fixture.h"
#include "core/frame_background.h"
#include "core/pages.h"

namespace {

using ConsoleDraw = ConsoleFixture;

TEST_F(ConsoleDraw, LineBadgesAndCaption) {
    for (int i = 0; i < 12; ++i) addTrack(root(), "track " + std::to_string(i));
    root()->view->selected = 4;
    root()->view->playing = 2;
    state->library.playingPlaylist = 0;
    playlistManagerCreate(state->library.playlists, "second");
    editTypeText(&console->edit,
                 u"#search artist Miles Davis, and a line long enough to wrap "
                 u"inside the box on the panel");
    clearFrame();
    consoleDraw(state, state->display.mainFrame);
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "console"));

    // The caret blinks: the next draw leaves out the bar, nothing else.
    Frame* first = lCloneFrame(state->display.mainFrame);
    ASSERT_NE(first, nullptr);
    clearFrame();
    consoleDraw(state, state->display.mainFrame);
    int changed = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            changed += first->ops->getPixel(first, x, y) !=
                       state->display.mainFrame->ops->getPixel(state->display.mainFrame, x, y);
    lDeleteFrame(first);
    EXPECT_GT(changed, 5);
    EXPECT_LT(changed, 20) << "only the caret bar";
}

// A big library's counts stay in their badges, the status lines (the
// console's answers) go below its line box, and on the Playlist page its
// caption sits above the page's own.
TEST_F(ConsoleDraw, BigCountsStatusLinesAndThePlaylistPagesCaption) {
    for (int i = 0; i < 123456; ++i) playlistAdd(root(), ("/m/" + std::to_string(i)).c_str());
    root()->view->selected = 99999;
    root()->view->playing = 654320;
    state->library.playingPlaylist = 0;
    editTypeText(&console->edit, u"#pl count");
    state->loop.lastFrameTime = static_cast<float>(nowMs(state));
    for (int i = 1; i <= 6; ++i) postStatus(&state->ui, "status line %d", i);
    struct Case {
        PageId page;
        const char* reference;
    };
    for (const Case& c :
         {Case{kPageAccess, "console-counts"}, Case{kPagePlaylist, "console-playlist"}}) {
        showPage(state, c.page);
        clearFrame();
        // The Playlist page with its caption; the launcher's icons are left
        // out, so that the console's figures show alone.
        for (PageRecord& rec : state->pages)
            if (c.page == kPagePlaylist && rec.inUse && rec.id == c.page &&
                (rec.renderFlags.load() & kCbCallable))
                rec.render(state, state->display.mainFrame, rec.renderData);
        frameDrawConsoleAndNotices(state, state->display.mainFrame, true);
        EXPECT_TRUE(matchesPageReference(state->display.mainFrame, c.reference));
    }
}

TEST_F(ConsoleDraw, AnEmptyLibraryHasNoCaption) {
    playlistManagerDelete(state->library.playlists, root());
    clearFrame();
    consoleDraw(state, state->display.mainFrame);
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "console-empty"));
}

}  // namespace

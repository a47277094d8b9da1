// What the console draws over the panel: the edit line with its caret, the
// four count badges and the library caption.
#include <gtest/gtest.h>

#include "console_fixture.h"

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

TEST_F(ConsoleDraw, AnEmptyLibraryHasNoCaption) {
    playlistManagerDelete(state->library.playlists, root());
    clearFrame();
    consoleDraw(state, state->display.mainFrame);
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "console-empty"));
}

}  // namespace

// Page 13, the Playlists page: its picture over a fixed library, covers
// found as artwork arrives, a tap that opens the playlist on page 11, the
// scroll over slots, and the page with no playlists at all.
#include "pages/playlists_page.h"

#include "library_fixture.h"
#include "pages/playlist_page.h"
#include "pages/shelf_page.h"
#include "ui/controls.h"

namespace {

class PlaylistsPageTest : public LibraryPages {
protected:
    void SetUp() override {
        LibraryPages::SetUp();
        page = static_cast<PlaylistPageData*>(pageData(state, kPagePlaylists));
        ASSERT_NE(page, nullptr);
        showPage(state, kPageAccess);
        showPage(state, kPagePlaylists);
    }
    int32_t send(int32_t kind, int x, int y, int time, int interval = 1000) {
        InputEvent ev{};
        ev.x = x;
        ev.y = y;
        ev.time = time;
        ev.interval = interval;
        ev.penUp = kind == kEventPress ? 0 : 1;
        if (kind == kEventPress) ++gesture;
        ev.gestureId = gesture;
        return playlistsPageInput(&ev, kind, state);
    }
    PlaylistPageData* page = nullptr;
};

TEST_F(PlaylistsPageTest, RowsShowCoverNumberNameAndCount) {
    addPlaylist("Night Market", 5, {-1, -1, 2});     // its third track's artwork
    addPlaylist("Satellites", 12, {4});              // playing
    addPlaylist("Empty Shelf", 0);                   // no tracks: the no-cover picture
    addPlaylist("Salt and Stone", 3, {-1, -1, -1});  // tracks without artwork
    state->library.playingPlaylist = 2;
    state->library.displayedPlaylist = 1;
    renderTurn();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "playlists"));
    EXPECT_EQ(playlistManagerGet(state->library.playlists, 1)->coverHash,
              pathHash(trackPath("Night Market", 2).c_str()));
    EXPECT_EQ(playlistManagerGet(state->library.playlists, 4)->coverHash, 0u);
}

TEST_F(PlaylistsPageTest, ACoverIsFoundOnceArtworkArrivesAndAgainAfterAFlush) {
    Playlist* list = addPlaylist("Later", 12, {});
    renderTurn();
    EXPECT_EQ(list->coverHash, 0u) << "nothing to show yet";
    attachArt(trackPath("Later", 11), 100, 100, 1);  // past the tenth track: never a cover
    attachArt(trackPath("Later", 6), 100, 100, 2);
    renderTurn();
    EXPECT_EQ(list->coverHash, pathHash(trackPath("Later", 6).c_str()));
    attachArt(trackPath("Later", 1), 100, 100, 3);
    renderTurn();
    EXPECT_EQ(list->coverHash, pathHash(trackPath("Later", 6).c_str())) << "a cover is kept";
    list->coverHash = 0;  // what flushing the artwork does to every playlist
    renderTurn();
    EXPECT_EQ(list->coverHash, pathHash(trackPath("Later", 1).c_str()));
}

TEST_F(PlaylistsPageTest, TappingAPlaylistOpensItOnThePlaylistPage) {
    addPlaylist("One", 3);
    Playlist* two = addPlaylist("Two", 4);
    renderTurn();
    // Rows are 68 pixels apart from y 1: the third row is slot 2.
    send(kEventPress, 150, 1 + 68 * 2 + 30, 0, 50);
    send(kEventRelease, 150, 1 + 68 * 2 + 30, 80);
    EXPECT_EQ(currentPage(state), kPagePlaylists) << "a bounce opens nothing";
    send(kEventPress, 150, 1 + 68 * 2 + 30, 0);
    send(kEventDrag, 150, 1 + 68 * 2 + 22, 40);
    send(kEventRelease, 150, 1 + 68 * 2 + 16, 80);
    EXPECT_EQ(currentPage(state), kPagePlaylists) << "the finger moved the list";
    playlistsPageMoveTo(state, 0);
    renderTurn();
    send(kEventPress, 150, 1 + 68 * 2 + 30, 0);
    EXPECT_EQ(currentPage(state), kPagePlaylists) << "it opens when the finger lifts";
    send(kEventDrag, 150, 1 + 68 * 2 + 26, 40);
    send(kEventRelease, 150, 1 + 68 * 2 + 26, 80);
    EXPECT_EQ(currentPage(state), kPagePlaylist);
    EXPECT_EQ(state->library.displayedPlaylist, slotOf(two));
    EXPECT_EQ(state->library.playlists->view->selected, slotOf(two));
    EXPECT_EQ(playlistPageDisplayed(state), two);
}

TEST_F(PlaylistsPageTest, CloseGoesBack) {
    renderTurn();
    const Control* close = &controlListOf(&state->ui, kPagePlaylists)->controls[kPlsClose];
    EXPECT_EQ(controlX(close), 250);
    EXPECT_EQ(controlY(close), 6);
    send(kEventPress, controlX(close) + 3, controlY(close) + 3, 0);
    EXPECT_EQ(currentPage(state), kPageAccess);
}

TEST_F(PlaylistsPageTest, DragAndFlingScrollOverTheSlotsAndStopAtTheEnds) {
    for (int i = 0; i < 11; ++i) addPlaylist("List " + std::to_string(i), 2);
    renderTurn();
    // Up by three rows and a bit: slot 3 is on top.
    send(kEventPress, 150, 200, 0);
    send(kEventDrag, 150, 200 - 68 * 3 - 10, 500);
    renderTurn();
    EXPECT_EQ(playlistsPageTop(state), 3);
    send(kEventRelease, 150, 200 - 68 * 3 - 10, 500);
    // Far past the end: the last slot stays on top.
    send(kEventPress, 150, 230, 0);
    send(kEventDrag, 150, -3000, 10);
    send(kEventRelease, 150, -3000, 10);
    frames(200);
    EXPECT_EQ(playlistsPageTop(state), 11);
    // A fling down keeps going after the finger lifts, then stops at slot 0.
    send(kEventPress, 150, 10, 0);
    send(kEventDrag, 150, 200, 100);
    send(kEventRelease, 150, 200, 100);
    const int afterDrag = playlistsPageTop(state);
    renderTurn();
    frames(40);
    EXPECT_LT(playlistsPageTop(state), afterDrag);
    frames(400);
    EXPECT_EQ(playlistsPageTop(state), 0);

    // Moving to a slot puts it on top and the shelf there.
    playlistsPageMoveTo(state, 6);
    renderTurn();
    EXPECT_EQ(playlistsPageTop(state), 6);
    EXPECT_EQ(shelfPageData(state, kPagePlaylistsShelf)->pendingIndex.load(), 6);
}

TEST_F(PlaylistsPageTest, WithNoPlaylistsOnlyTheCloseButtonIsDrawn) {
    ASSERT_TRUE(playlistManagerDelete(state->library.playlists,
                                      playlistManagerGet(state->library.playlists, 0)));
    state->library.displayedPlaylist = -1;
    renderTurn();
    const Control* close = &controlListOf(&state->ui, kPagePlaylists)->controls[kPlsClose];
    const Frame* f = state->display.mainFrame;
    int lit = 0;
    for (int y = 0; y < f->height; ++y) {
        for (int x = 0; x < f->width; ++x) {
            const bool onClose = x >= controlX(close) - 8 && x < controlX(close) + 52 &&
                                 y >= controlY(close) - 8 && y < controlY(close) + 44;
            if (!onClose && (f->ops->getPixel(f, x, y) & 0xFFFFFF) != 0) ++lit;
        }
    }
    EXPECT_EQ(lit, 0);
    send(kEventPress, 100, 30, 0);
    send(kEventRelease, 100, 30, 50);
    EXPECT_EQ(currentPage(state), kPagePlaylists);
}

TEST(MetaAskPacer, AsksAgainForSomethingElseAtOnceAndForTheSameOnceASecond) {
    MetaAskPacer pacer{};
    const struct {
        int where;
        float now;
        bool due;
    } steps[] = {
        {0, 100.0f, true},    // the first time
        {0, 140.0f, false},   // the same rows a frame later
        {0, 1099.0f, false},  //
        {0, 1100.0f, true},   // a second on
        {3, 1140.0f, true},   // other rows
        {3, 500.0f, true},    // a clock that went back
    };
    for (const auto& s : steps) EXPECT_EQ(metaAskDue(&pacer, s.where, s.now), s.due) << s.now;
}

}  // namespace

// The commands that move the library pages: shelf and album, a number on
// the Playlists page and the playlists shelf, playing and selected.
#include "console_fixture.h"
#include "pages/playlists_page.h"
#include "pages/shelf_page.h"

namespace {

// Works on four playlists: the root in slot 0, then "first", "second" and "third" in slots 1 to 3
// with six tracks each. The tests compare against these slot numbers.
class ShelfCommands : public ConsoleFixture {
protected:
    void SetUp() override {
        // The base setup comes first because it provides the state and the playlist manager used
        // below.
        ConsoleFixture::SetUp();
        for (const char* name : {"first", "second", "third"}) {
            Playlist* list = playlistManagerCreate(state->library.playlists, name);
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < 6; ++i) addTrack(list, std::string(name) + std::to_string(i));
        }
    }
    ShelfPageData* shelf(PageId page) { return shelfPageData(state, page); }
    /** The item a shelf stands on once its requests are applied. */
    int shelfAfterFrames(PageId page, int frames) {
        showPage(state, page);
        for (int i = 0; i < frames; ++i) {
            // The frame clock is moved on by hand, so a glide advances by a fixed step per frame
            // and the test need not wait in real time.
            state->loop.lastFrameTime += 40.0f;
            renderTurn();
        }
        return shelf(page)->carousel.current;
    }
};

TEST_F(ShelfCommands, ShelfAndAlbumShowTheShelves) {
    run("#shelf");
    EXPECT_EQ(currentPage(state), kPagePlaylistsShelf);
    run("#alb");
    EXPECT_EQ(currentPage(state), kPageAlbumShelf);
    run("#spl");
    EXPECT_EQ(currentPage(state), kPagePlaylistsShelf);
}

TEST_F(ShelfCommands, ANumberOnTheLibraryPagesPicksThatPlaylist) {
    for (PageId page : {kPagePlaylists, kPagePlaylistsShelf}) {
        showPage(state, page);
        run("#3");  // the third occupied slot: "second"
        EXPECT_EQ(state->library.displayedPlaylist, 2) << page;
        // The choice must show up in three places: the displayed playlist, the selection and top
        // row of the Playlists page, and the shelf.
        EXPECT_EQ(state->library.playlists->view->selected, 2);
        EXPECT_EQ(playlistsPageTop(state), 2);
        EXPECT_EQ(shelfAfterFrames(kPagePlaylistsShelf, 1), 2);
        // Back to the root, so that the second page has to make the change itself.
        run("#1");
    }
}

TEST_F(ShelfCommands, PlayingOnThePlaylistsShelfShowsTheAlbumShelfAtThePlayingTrack) {
    Playlist* third = named("third");
    state->library.playingPlaylist = playlistManagerIndexOf(state->library.playlists, third);
    // The playing playlist is not the displayed one, so the command has to switch playlists as
    // well as pages.
    third->view->playing = 4;
    showPage(state, kPagePlaylistsShelf);
    run("#playing");
    EXPECT_EQ(currentPage(state), kPageAlbumShelf);
    EXPECT_EQ(state->library.displayedPlaylist, 3);
    EXPECT_EQ(selected(third), 4);
    // One frame is enough here, since the shelf is placed on the track directly. Compare the glide
    // in the next test.
    EXPECT_EQ(shelfAfterFrames(kPageAlbumShelf, 1), 4);
    EXPECT_TRUE(carouselResting(&shelf(kPageAlbumShelf)->carousel)) << "it stands there";
}

TEST_F(ShelfCommands, SelectedOnTheAlbumShelfGlidesToTheSelection) {
    // Slot 1 is "first", whose shelf starts at item 0.
    state->library.displayedPlaylist = 1;
    Playlist* shown = playlistAt(1);
    EXPECT_EQ(shelfAfterFrames(kPageAlbumShelf, 1), 0);
    run("#selected");  // nothing selected: nothing to follow
    EXPECT_EQ(shelfAfterFrames(kPageAlbumShelf, 2), 0);
    shown->view->selected = 3;
    run("#selected");
    EXPECT_EQ(shelfAfterFrames(kPageAlbumShelf, 1), 0) << "it glides, it does not jump";
    EXPECT_FALSE(carouselResting(&shelf(kPageAlbumShelf)->carousel));
    // Sixty frames are enough for the glide from item 0 to item 3 to end.
    EXPECT_EQ(shelfAfterFrames(kPageAlbumShelf, 60), 3);
}

}  // namespace

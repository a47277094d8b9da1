// Pages 14 and 15, the shelves: their pictures at rest and mid-glide over a
// fixed library, taps on side and middle pictures, glide speeds in
// synthetic time, the slider band, the placeholder replaced once artwork
// arrives, and the album shelf's drop-down menu.
#include "pages/shelf_page.h"

#include "library_fixture.h"
#include "pages/meta_page.h"
#include "pages/playlist_page.h"
#include "pages/playlists_page.h"
#include "ui/controls.h"

namespace {

class ShelfTest : public LibraryPages {
protected:
    void SetUp() override {
        LibraryPages::SetUp();
        state->loop.lastFrameTime = 1000.0f;
        showPage(state, kPageAccess);
    }
    ShelfPageData* shelf(PageId page) { return shelfPageData(state, page); }
    /** A tap on the picture of place k (0..6) as it was drawn last, on
     *  its outer edge where the nearer pictures leave it uncovered. */
    void tapPlace(PageId page, int k, int interval = 1000) {
        const CarouselItem& item = shelf(page)->carousel.places[k];
        ASSERT_GT(item.w, 0) << "place " << k << " was not drawn";
        const int x = k < kCarouselCentre   ? item.x + 2
                      : k > kCarouselCentre ? item.x + item.w - 3
                                            : item.x + item.w / 2;
        tap(x, item.y + item.h / 2, interval);
    }
    void tapControl(PageId page, int index) {
        const Control* c = &controlListOf(&state->ui, page)->controls[index];
        ASSERT_TRUE(isControlEnabled(controlListOf(&state->ui, page), index)) << index;
        tap(controlX(c) + controlWidth(c) / 2, controlY(c) + controlHeight(c) / 2);
    }
    /** Frames until the strip rests (at most five seconds); the first
     *  takes what was asked for. */
    void settle() {
        frameAfter(40.0);
        for (int i = 0; i < 125 && !carouselResting(&shelf(currentPage(state))->carousel); ++i)
            frameAfter(40.0);
    }

    /** Six playlists after the empty root one, covers from different
     *  tracks, one without any artwork. */
    void shelfOfPlaylists() {
        addPlaylist("Harbour Lights", 4, {0});
        addPlaylist("Night Market", 6, {-1, 1});
        addPlaylist("Satellites", 12, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2});  // last
        addPlaylist("Paper Lanterns", 3);                                                // none
        addPlaylist("Copper Wire", 5, {4});
        addPlaylist("Glass River", 2, {5});
        state->library.playingPlaylist = 2;
        state->library.displayedPlaylist = 3;
    }
    /** The displayed playlist of eight tracks; track 5 has no artwork. */
    Playlist* albumOfTracks() {
        Playlist* album = addPlaylist("Salt and Stone", 8, {0, 1, 2, 3, 4, -1, 0, 1});
        state->library.displayedPlaylist = slotOf(album);
        state->library.playingPlaylist = slotOf(album);
        album->view->selected = 2;
        album->view->playing = 4;
        return album;
    }
};

TEST_F(ShelfTest, PlaylistsShelfAtRestAndGlidingToATappedCover) {
    shelfOfPlaylists();
    shelfMoveTo(state, kPagePlaylistsShelf, 3);
    showPage(state, kPagePlaylistsShelf);
    frameAfter(40.0);
    EXPECT_EQ(shelf(kPagePlaylistsShelf)->carousel.current, 3);
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "shelf_playlists"));
    EXPECT_EQ(playlistManagerGet(state->library.playlists, 3)->coverHash,
              pathHash(trackPath("Satellites", 11).c_str()))
        << "the last tracks count on the shelf";
    EXPECT_EQ(playlistManagerGet(state->library.playlists, 4)->coverHash, 0u);

    tapPlace(kPagePlaylistsShelf, 4);
    frames(2);
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "shelf_playlists_glide"));
    settle();
    EXPECT_EQ(shelf(kPagePlaylistsShelf)->carousel.current, 4);
    EXPECT_EQ(state->library.displayedPlaylist, 4)
        << "the shelf at rest shows the playlist it rests on";
}

TEST_F(ShelfTest, AlbumShelfAtRestAndGlidingWithTheMenuOpen) {
    albumOfTracks();
    shelfMoveTo(state, kPageAlbumShelf, 3);
    showPage(state, kPageAlbumShelf);
    frameAfter(40.0);
    EXPECT_EQ(shelf(kPageAlbumShelf)->carousel.current, 3);
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "shelf_album"));

    tapControl(kPageAlbumShelf, kAsMenuOpen);
    tapPlace(kPageAlbumShelf, 1);  // two places left
    frames(3);
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "shelf_album_glide"));
}

TEST_F(ShelfTest, ASideTapGlidesBySpeedOfItsDistanceAndTheMiddleOpensThePlaylist) {
    shelfOfPlaylists();
    shelfMoveTo(state, kPagePlaylistsShelf, 3);
    showPage(state, kPagePlaylistsShelf);
    frameAfter(40.0);
    const Carousel& c = shelf(kPagePlaylistsShelf)->carousel;
    tapPlace(kPagePlaylistsShelf, 6);  // three places right: 0.085 a frame
    frameAfter(40.0);                  // the tap is taken, then the first step
    EXPECT_NEAR(c.offset, -0.085, 1e-9);
    EXPECT_NEAR(c.step, 0.085, 1e-9);
    frames(11);
    EXPECT_EQ(c.current, 6);
    EXPECT_TRUE(carouselResting(&c));

    // A bounce on the middle does nothing; a tap opens it on the album shelf.
    tapPlace(kPagePlaylistsShelf, kCarouselCentre, 50);
    EXPECT_EQ(currentPage(state), kPagePlaylistsShelf);
    tapPlace(kPagePlaylistsShelf, kCarouselCentre);
    EXPECT_EQ(currentPage(state), kPageAlbumShelf);
    EXPECT_EQ(state->library.displayedPlaylist, 6);
    EXPECT_EQ(state->library.playlists->view->selected, 6);
    frameAfter(40.0);
    EXPECT_EQ(shelf(kPageAlbumShelf)->carousel.current, 0);
    EXPECT_EQ(shelf(kPageAlbumShelf)->carousel.count, 2) << "Glass River's two tracks";
}

TEST_F(ShelfTest, TappingTheMiddleTrackTwiceSelectsAndClearsIt) {
    Playlist* album = albumOfTracks();
    album->view->selected = -1;
    shelfMoveTo(state, kPageAlbumShelf, 5);
    showPage(state, kPageAlbumShelf);
    frameAfter(40.0);
    tapPlace(kPageAlbumShelf, kCarouselCentre);
    EXPECT_EQ(album->view->selected, 5);
    frameAfter(40.0);
    tapPlace(kPageAlbumShelf, kCarouselCentre);
    EXPECT_EQ(album->view->selected, -1);
}

TEST_F(ShelfTest, APlaceholderMakesWayForArtworkThatArrivesLater) {
    Playlist* later = addPlaylist("Later", 3);
    shelfMoveTo(state, kPagePlaylistsShelf, slotOf(later));
    showPage(state, kPagePlaylistsShelf);
    frameAfter(40.0);
    const CarouselItem& middle = shelf(kPagePlaylistsShelf)->carousel.places[kCarouselCentre];
    ASSERT_NE(middle.image, nullptr);
    EXPECT_EQ(middle.image->width, 128);
    EXPECT_EQ(later->coverHash, 0u);
    frameAfter(40.0);
    EXPECT_EQ(later->coverHash, 0u) << "still nothing: searched again every frame";
    attachArt(trackPath("Later", 2), 248, 248, 3);
    frameAfter(40.0);
    EXPECT_EQ(middle.image->width, 130);
    EXPECT_EQ(later->coverHash, pathHash(trackPath("Later", 2).c_str()));
}

TEST_F(ShelfTest, TheSliderShowsFromFourItemsAndJumpsWhereItIsGrabbed) {
    addPlaylist("Two", 1);
    addPlaylist("Three", 1);
    showPage(state, kPagePlaylistsShelf);
    frameAfter(40.0);
    ControlList* list = controlListOf(&state->ui, kPagePlaylistsShelf);
    EXPECT_FALSE(isControlEnabled(list, kSpSliderBand)) << "three playlists";
    EXPECT_FALSE(isControlEnabled(list, kSpSliderTip));
    for (int i = 0; i < 8; ++i) addPlaylist("More " + std::to_string(i), 1);
    shelfRefresh(state, kPagePlaylistsShelf);
    frameAfter(40.0);
    EXPECT_TRUE(isControlEnabled(list, kSpSliderBand));
    // Eleven playlists: the right end of the band is the last one.
    tap(318, 228);
    frameAfter(40.0);
    frameAfter(40.0);
    EXPECT_EQ(shelf(kPagePlaylistsShelf)->carousel.current, 10);
    EXPECT_TRUE(carouselResting(&shelf(kPagePlaylistsShelf)->carousel)) << "a jump, no glide";
    EXPECT_EQ(controlX(&list->controls[kSpSliderTip]), 304);
}

TEST_F(ShelfTest, TheDropDownMenuShowsThePlaybackButtons) {
    Playlist* album = albumOfTracks();
    showPage(state, kPageAlbumShelf);
    frameAfter(40.0);
    ControlList* list = controlListOf(&state->ui, kPageAlbumShelf);
    const int menu[] = {kAsMenuClose, kAsPlaying, kAsPlay, kAsStop, kAsPrevious, kAsNext, kAsMeta};
    for (int index : menu) EXPECT_FALSE(isControlEnabled(list, index)) << index;
    EXPECT_TRUE(isControlEnabled(list, kAsMenuOpen));

    tapControl(kPageAlbumShelf, kAsMenuOpen);
    frameAfter(40.0);
    for (int index : menu) EXPECT_TRUE(isControlEnabled(list, index)) << index;
    EXPECT_FALSE(isControlEnabled(list, kAsPause)) << "stopped: play, not pause";
    EXPECT_FALSE(isControlEnabled(list, kAsMenuOpen));
    EXPECT_FALSE(isControlEnabled(list, kAsClose));
    // Each button stands right of the one before, 3 pixels apart, at y 1.
    const int order[] = {kAsPlaying, kAsPrevious, kAsPlay, kAsStop, kAsNext, kAsMeta};
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(controlX(&list->controls[order[i]]), controlRight(list, order[i - 1]) + 4);
        EXPECT_EQ(controlY(&list->controls[order[i]]), 1);
    }
    EXPECT_EQ(controlX(&list->controls[kAsPause]), controlX(&list->controls[kAsPlay]));

    // The playing button glides to the playing track of the playing playlist.
    tapControl(kPageAlbumShelf, kAsPlaying);
    settle();
    EXPECT_EQ(shelf(kPageAlbumShelf)->carousel.current, 4);

    // The meta button shows the selected track on the metadata page.
    tapControl(kPageAlbumShelf, kAsMeta);
    EXPECT_EQ(currentPage(state), kPageMeta);
    EXPECT_EQ(metaPageEntry(state), 2);
    showPage(state, kPageAlbumShelf);
    frameAfter(40.0);
    tapControl(kPageAlbumShelf, kAsMenuClose);
    frameAfter(40.0);
    for (int index : menu) EXPECT_FALSE(isControlEnabled(list, index)) << index;
    EXPECT_TRUE(isControlEnabled(list, kAsMenuOpen));
    (void)album;
}

TEST_F(ShelfTest, ThePlaylistPageMovesTheShelvesAndTheAlbumShelfFollowsItsTrack) {
    shelfOfPlaylists();
    state->library.playlists->view->selected = 3;
    showPage(state, kPagePlaylist);
    renderTurn();
    ControlList* list = controlListOf(&state->ui, kPagePlaylist);
    const Control* next = &list->controls[kPlNext];
    tap(controlX(next) + 3, controlY(next) + 3);
    EXPECT_EQ(state->library.displayedPlaylist, 4);
    EXPECT_EQ(shelfPageData(state, kPagePlaylistsShelf)->pendingIndex.load(), 4);
    EXPECT_EQ(playlistsPageTop(state), 4);

    Playlist* album = albumOfTracks();
    (void)album;
    showPage(state, kPageAlbumShelf);
    frameAfter(40.0);
    playlistPageReset(state, playlistPageDisplayed(state), 6);
    settle();
    EXPECT_EQ(shelf(kPageAlbumShelf)->carousel.current, 6);
}

}  // namespace

// Page 11, the Playlist page: its picture over a fixed library, its buttons,
// the touch rules (tap, drag, fling, the press interval, the ignore rule),
// the operations other pages call, and the library filled by the metadata
// worker from real tagged files.
#include "pages/playlist_page.h"
#include "media/player_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "library_fixture.h"
#include "media/meta_worker.h"
#include "platform/platform.h"
#include "playlist/library.h"
#include "playlist/path_hash.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "support/temp_dir.h"
#include "ui/controls.h"

namespace {

// Paths in a folder that does not exist: the worker finds nothing there to
// change what the reference pictures show.
std::string fakeTrack(int i) {
    return "/nonexistent-quorbel/library/" + std::to_string(i) + " track.mp3";
}

// Drives the page without an input thread: send hands samples straight to playlistPageInput and
// render draws a frame when the test asks, so gesture times, press intervals and frame counts are
// exact numbers.
class PlaylistPageTest : public LibraryPages {
protected:
    void SetUp() override {
        // Has to come first, because the lines below look up the page data through the state that
        // the base set-up creates.
        LibraryPages::SetUp();
        page = playlistPageData(state);
        ASSERT_NE(page, nullptr);
        // renderTurn draws the current page and overlay, so this page must be the current one
        // before a test calls render.
        showPage(state, kPagePlaylist);
    }
    Playlist* root() { return playlistManagerGet(state->library.playlists, 0); }
    // The gesture words are reached through the playlist's view, not through the page, so the
    // fling word and row rectangles read here belong to the root playlist.
    PlaylistGestureWords* words() { return playlistGestureWords(root()->view); }

    /** Fills the root playlist with n tracks whose metadata counts as
     *  retrieved, so the worker leaves them alone. */
    void fill(int n) {
        for (int i = 0; i < n; ++i) {
            const std::string path = fakeTrack(i);
            ASSERT_GE(playlistAdd(root(), path.c_str()), 0);
            tagAdd(state->library.tagStore, path.c_str(), kTagFileName, "x.mp3", true);
        }
    }

    /** Synthetic pointer samples straight to the page (a new gesture for
     *  each press), with the time and interval the test decides. */
    int32_t send(int32_t kind, int x, int y, int time, int interval = 1000, int spare = 0) {
        InputEvent ev{};
        ev.x = x;
        ev.y = y;
        ev.time = time;
        ev.interval = interval;
        ev.spare = spare;
        // Drag and release samples both count as pen-up here; a press is the one kind sent with 0.
        // The ignore rule depends on this, since a pen-up sample ends it.
        ev.penUp = kind == kEventPress ? 0 : 1;
        // Raised before it is copied into the event, so a press starts a new id and the drags and
        // release after it carry the same one. With the counter at 4, a press is sent as gesture 5
        // and so is its drag.
        if (kind == kEventPress) ++gesture;
        ev.gestureId = gesture;
        return playlistPageInput(&ev, kind, state);
    }
    // A running fling moves on one step for each frame drawn, so the frame count is also the
    // length of the fling.
    void render(int frames = 1) {
        for (int i = 0; i < frames; ++i) renderTurn();
    }
    int selected() { return root()->view->selected; }
    int top() { return page->topRow; }
    int offset() { return page->pixelOffset; }

    // Borrowed from the application state and null until SetUp has run; the tests do not free it.
    PlaylistPageData* page = nullptr;
};

// A fixed library: artwork drawn here (no decoder differences), tags set
// directly, one playing track with its progress bar and one selected.
class PlaylistPagePicture : public PlaylistPageTest {
protected:
    void SetUp() override {
        PlaylistPageTest::SetUp();
        ASSERT_TRUE(folder.ok());
        struct Track {
            const char* title;
            const char* artist;
            const char* album;
            const char* length;
            int artW, artH;  // 0: no artwork
        } tracks[] = {
            {"Morning Tide", "The Harbour Lights", "Salt and Stone", "3:41", 500, 500},
            {"Paper Lanterns", "Ada Quill", "Night Market", "4:05", 496, 200},
            {"Copper Wire", "Ada Quill", "Night Market", "2:58", 0, 0},
            {"Glass River", "Low Orbit", "Satellites", "5:12", 300, 300},
            {nullptr, nullptr, nullptr, nullptr, 0, 0},  // shows its path
            {"Last Light", "Low Orbit", "Satellites", "1:00:05", 200, 400},
        };
        int i = 0;
        for (const Track& t : tracks) {
            const std::string path = fakeTrack(i);
            ASSERT_GE(playlistAdd(root(), path.c_str()), 0);
            // The fifth track skips the title, artist, album and length, yet still gets the file
            // name tag below, so the worker leaves it alone too.
            if (t.title != nullptr) {
                playlistSetTitle(root(), i, t.title, true);
                tagAdd(state->library.tagStore, path.c_str(), kTagArtist, t.artist, true);
                tagAdd(state->library.tagStore, path.c_str(), kTagAlbum, t.album, true);
                tagAdd(state->library.tagStore, path.c_str(), kTagLength, t.length, true);
            }
            tagAdd(state->library.tagStore, path.c_str(), kTagFileName, "x.mp3", true);
            if (t.artW > 0) {
                const std::string image = folder.file("art" + std::to_string(i) + ".png");
                writeArt(image, t.artW, t.artH, i);
                // The artwork is stored under the hash of the track's path, not of the image file,
                // so both arguments must come from the same path string that was added to the
                // playlist.
                ASSERT_TRUE(loadArtForTrack(state, pathHash(path.c_str()), path.c_str(),
                                            ("file://" + image).c_str()));
            }
            ++i;
        }
        // No track is really playing, so the state is set by hand: row 1 of playlist 0 plays at 40
        // percent and row 3 is selected. The two rows differ so that the picture shows both
        // markings.
        state->library.playingPlaylist = 0;
        root()->view->playing = 1;
        root()->view->selected = 3;
        state->player->position.store(0.4f);
    }
    // A picture of bands and a diagonal, different for every seed.
    void writeArt(const std::string& path, int w, int h, int seed) {
        Frame* f = lNewFrame(state->display.handle, w, h, kPixFormatArgb);
        ASSERT_NE(f, nullptr);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Four columns and three rows of bands, shifted by the seed. At x = 300, y = 0 in
                // a 496 x 200 picture with seed 1 this is (2 + 0 + 1) % 4 = 3, which gives the
                // colour 0xFFD03058.
                const uint32_t band = static_cast<uint32_t>((x * 4 / w + y * 3 / h + seed) % 4);
                // The seed goes into blue without a mask. The last track's seed of 5 gives 0xF8,
                // which still fits; a seed of 6 would give 0x120 and spill into green.
                uint32_t c = 0xFF000000u | (0x40u + band * 0x30u) << 16 |
                             (0x90u - band * 0x20u) << 8 | (0x30u + seed * 0x28u);
                // Dividing both sides by w shows the rule: a pixel belongs to the light diagonal
                // when it is less than 6 rows from the line between the top left and bottom right
                // corners, whatever the shape of the picture.
                if (std::abs(x * h - y * w) < w * 6) c = 0xFFF0F0E0u;
                f->ops->setPixel(f, x, y, c);
            }
        }
        ASSERT_EQ(lSaveImage(f, path.c_str(), kPixImagePng, kPixSaveOpaque, 0), 1);
        lDeleteFrame(f);
    }
    TempDir folder;
};

TEST_F(PlaylistPagePicture, ArtworkRowsAtZoom03) {
    // The reference was drawn at the zoom the page opens with, so a changed default is reported
    // here and not as a puzzling picture mismatch.
    ASSERT_FLOAT_EQ(playlistPageZoom(state), 0.3f);
    render();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "playlist_zoom03"));
}

TEST_F(PlaylistPagePicture, TextRowsAtZoom0) {
    playlistPageSetZoom(state, 0.0f);
    render();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "playlist_zoom0"));
}

TEST_F(PlaylistPageTest, ButtonsSitDownTheRightEdgeAndFollowTheLibrary) {
    ControlList* list = controlListOf(&state->ui, kPagePlaylist);
    ASSERT_NE(list, nullptr);
    struct Place {
        int id, x, y;
    } places[] = {
        {kPlClose, 274, 0}, {kPlOverlay, 274, 41}, {kPlPrevious, 274, 82}, {kPlNext, 295, 82}};
    // Previous and Next share the row at y = 82, with Next 21 px to the right; the other two
    // buttons stand above them at x = 274.
    for (const Place& p : places) {
        EXPECT_EQ(controlX(&list->controls[p.id]), p.x) << p.id;
        EXPECT_EQ(controlY(&list->controls[p.id]), p.y) << p.id;
    }
    render();
    EXPECT_TRUE(isControlEnabled(list, kPlClose));
    EXPECT_TRUE(isControlEnabled(list, kPlOverlay));
    EXPECT_FALSE(isControlEnabled(list, kPlPrevious)) << "one playlist: nothing to step to";
    playlistManagerCreate(state->library.playlists, "second");
    // A frame is drawn between each change and its check, because the buttons are expected to
    // follow the library and the overlay once the page has been drawn.
    render();
    EXPECT_TRUE(isControlEnabled(list, kPlNext));
    setOverlay(state, kPageSecondaryControl);
    render();
    for (int id = 0; id < kPlControlCount; ++id)
        EXPECT_FALSE(isControlEnabled(list, id)) << "the overlay takes the touches";
}

TEST_F(PlaylistPageTest, PreviousAndNextWrapAroundThePlaylists) {
    playlistManagerCreate(state->library.playlists, "two");
    playlistManagerCreate(state->library.playlists, "three");
    render();
    // The steps start from slot 2, the last of three, so the first Next wraps to 0 at once. Next
    // then gives 1, Previous gives 0, Previous wraps to 2, and Next wraps to 0 again.
    state->library.playlists->view->selected = 2;
    struct Step {
        int button, slot;
    } steps[] = {{kPlNext, 0}, {kPlNext, 1}, {kPlPrevious, 0}, {kPlPrevious, 2}, {kPlNext, 0}};
    ControlList* list = controlListOf(&state->ui, kPagePlaylist);
    for (const Step& s : steps) {
        const Control* c = &list->controls[s.button];
        send(kEventPress, controlX(c) + 3, controlY(c) + 3, 0);
        EXPECT_EQ(state->library.displayedPlaylist, s.slot);
        // The manager's own selection has to move together with the displayed playlist, because
        // the next step is counted from it.
        EXPECT_EQ(state->library.playlists->view->selected, s.slot);
    }
}

TEST_F(PlaylistPageTest, NextStepsFromThePlaylistThePageWasPointedAt) {
    playlistManagerCreate(state->library.playlists, "two");
    Playlist* three = playlistManagerCreate(state->library.playlists, "three");
    playlistManagerCreate(state->library.playlists, "four");
    // As start-up or the command line show a playlist other than the first.
    state->library.displayedPlaylist = 2;
    // The playlist in slot 2 is handed over together with displayedPlaylist = 2. The reset must
    // carry that slot into the manager's selection, or the Next press below would count from a
    // stale slot and not reach 3.
    playlistPageReset(state, three, 0);
    EXPECT_EQ(state->library.playlists->view->selected, 2);
    render();
    const Control* next = &controlListOf(&state->ui, kPagePlaylist)->controls[kPlNext];
    send(kEventPress, controlX(next) + 3, controlY(next) + 3, 0);
    EXPECT_EQ(state->library.displayedPlaylist, 3) << "not the first playlist again";
}

TEST_F(PlaylistPageTest, CloseGoesBackAndTheOverlayButtonOpensTheControls) {
    // Gives the Close button a page to go back to; the last check expects this page again.
    showPage(state, kPageAccess);
    showPage(state, kPagePlaylist);
    ControlList* list = controlListOf(&state->ui, kPagePlaylist);
    const Control* overlay = &list->controls[kPlOverlay];
    // An interval of 90 ms is long enough for a row of the list, which refuses 80 or less, but too
    // short for a button.
    send(kEventPress, controlX(overlay) + 2, controlY(overlay) + 2, 0, 90);
    EXPECT_EQ(currentOverlay(state), kPageNone) << "the buttons want 100 ms between presses";
    send(kEventPress, controlX(overlay) + 2, controlY(overlay) + 2, 0);
    EXPECT_EQ(currentOverlay(state), kPageSecondaryControl);
    // The overlay is put away first, because the page's buttons are off while it is open.
    setOverlay(state, kPageNone);
    const Control* close = &list->controls[kPlClose];
    send(kEventPress, controlX(close) + 2, controlY(close) + 2, 0);
    EXPECT_EQ(currentPage(state), kPageAccess);
    EXPECT_EQ(currentOverlay(state), kPageNone);
}

TEST_F(PlaylistPageTest, TapSelectsAndASecondTapClearsTheSelection) {
    fill(20);
    playlistPageSetZoom(state, 0.0f);  // rows 16 px apart from y = 1
    render();
    // y is 54 here, and (54 - 1) / 16 gives row 3. The release that follows at the same point must
    // leave the selection as it is.
    send(kEventPress, 40, 1 + 16 * 3 + 5, 0);
    send(kEventRelease, 40, 1 + 16 * 3 + 5, 30);
    EXPECT_EQ(selected(), 3);
    // y = 81 is the very first pixel of row 5, since row 4 ends at 80. The selection is checked
    // before any release, so it is the press that selects.
    send(kEventPress, 40, 1 + 16 * 5, 0);
    EXPECT_EQ(selected(), 5) << "another row takes the selection";
    send(kEventPress, 40, 1 + 16 * 5 + 2, 0);
    EXPECT_EQ(selected(), -1);
    // A bounce (interval 80 or less) neither selects nor starts a gesture.
    send(kEventPress, 40, 1 + 16 * 2, 0, 80);
    EXPECT_EQ(selected(), -1);
    // The button column belongs to the buttons.
    send(kEventPress, 280, 10, 0, 90);
    EXPECT_EQ(selected(), -1);
}

TEST_F(PlaylistPageTest, DragMovesTheListWithTheFingerAndStopsAtBothEnds) {
    fill(40);
    playlistPageSetZoom(state, 0.0f);
    render();
    // A slow drag: 160 px up over two seconds leaves the list ten rows on.
    send(kEventPress, 100, 200, 0);
    send(kEventDrag, 100, 120, 1000);
    send(kEventDrag, 100, 40, 2000);
    render();
    EXPECT_EQ(top(), 10);
    EXPECT_EQ(words()->flingWord, 160);
    send(kEventRelease, 100, 40, 2000);
    // Far past the end, then far past the start.
    send(kEventPress, 100, 230, 0);
    // 3230 px is about 201 rows, far more than the 40 tracks. The list stops with the last track,
    // index 39, as the top row and no pixel offset, so the end is not a full screen of rows. The
    // long time keeps the speed near 0.03 px per ms.
    send(kEventDrag, 100, -3000, 100000);
    render();
    EXPECT_EQ(top(), 39);
    EXPECT_EQ(offset(), 0);
    send(kEventPress, 100, 0, 0);
    send(kEventDrag, 100, 3000, 100000);
    render();
    EXPECT_EQ(top(), 0);
    EXPECT_EQ(offset(), 0);
}

TEST_F(PlaylistPageTest, AFastDragFlingsOnAndSlowsDown) {
    // Enough tracks that the fling cannot run into the end of the list during the frames counted
    // below.
    fill(3000);
    playlistPageSetZoom(state, 0.0f);
    render();
    send(kEventPress, 100, 200, 0);
    send(kEventDrag, 100, 150, 10);
    // The speed is taken over the whole gesture: 200 to 50 in 50 ms is 3 px per ms. The first 50
    // px came at 5 px per ms and do not decide it.
    send(kEventRelease, 100, 50, 50);  // 150 px in 50 ms
    EXPECT_FLOAT_EQ(page->velocity, 3.0f);
    const int atRelease = top();
    float speed = page->velocity;
    int previous = top();
    for (int i = 0; i < 20; ++i) {
        render();
        EXPECT_NEAR(page->velocity, speed - 0.01f, 1e-4) << "slows by 0.01 a frame";
        speed = page->velocity;
        EXPECT_GE(top(), previous) << "an upward flick keeps moving to later tracks";
        previous = top();
    }
    // More than 20 rows of 16 px in 20 frames is over 16 px a frame, so a velocity of about 3 is
    // not a count of pixels per frame.
    EXPECT_GT(top(), atRelease + 20);
    // A flick of 10 px or less does not fling.
    send(kEventPress, 100, 100, 0);
    // Exactly 10 px, the longest move that does not fling, although 10 px in 20 ms is a fair
    // speed. The velocity left from the fling above must be gone as well.
    send(kEventRelease, 100, 90, 20);
    EXPECT_FLOAT_EQ(page->velocity, 0.0f);
}

TEST_F(PlaylistPageTest, TheFlingDirectionWordSteersTheFling) {
    fill(3000);
    playlistPageSetZoom(state, 0.0f);
    playlistPageScrollTo(state, 1000);
    render();
    // Below 1 the list moves down (earlier tracks come into view).
    struct Case {
        int direction;
        int flingWord;
        bool later;
    } cases[] = {{-1, -10, false}, {1, 10, true}};
    for (const Case& c : cases) {
        // Both cases start from the middle of the list, so that there is room to move either way
        // and neither end can stop the fling.
        playlistPageScrollTo(state, 1000);
        playlistPageScrollButton(state, c.direction);
        EXPECT_EQ(words()->flingWord, c.flingWord);
        EXPECT_FLOAT_EQ(page->velocity, 5.0f);
        render(30);
        EXPECT_EQ(top() > 1000, c.later) << "direction " << c.direction;
        EXPECT_NE(top(), 1000);
    }
    // The fling is still running here, as thirty frames take only about 0.3 off a velocity of 5. A
    // jump to a row must stop it and clear the offset and the fling word, or the next frame would
    // carry the list away from row 7.
    playlistPageScrollTo(state, 7);
    EXPECT_EQ(top(), 7);
    EXPECT_EQ(offset(), 0);
    EXPECT_FLOAT_EQ(page->velocity, 0.0f);
    EXPECT_EQ(words()->flingWord, 0);
}

TEST_F(PlaylistPageTest, TheIgnoreRuleDropsTheRestOfAGesture) {
    fill(40);
    playlistPageSetZoom(state, 0.0f);
    render();
    send(kEventPress, 100, 200, 0, 1000, 10);
    // A press whose spare field jumps by more than 15 within 60 ms.
    send(kEventPress, 100, 200, 10, 50, 40);
    EXPECT_EQ(page->dragState, kDragIgnore);
    send(kEventPress, 100, 200, 20, 1000, 40);  // still ignored: no pen-up yet
    EXPECT_EQ(page->dragState, kDragIgnore);
    // The sample that ends the ignoring is itself dropped: its 100 px would otherwise have moved
    // the list by six rows.
    send(kEventDrag, 100, 100, 30);
    EXPECT_EQ(page->dragState, kDragIdle) << "a pen-up sample ends it";
    render();
    EXPECT_EQ(top(), 0) << "the ignored samples did not move the list";

    struct Case {
        int previousSpare, spare, interval;
        bool ignored;
    } cases[] = {
        {10, 40, 50, true},
        {10, 20, 50, false},  // a jump of 15 or less
        {10, 40, 60, false},  // not soon enough
        {0, 40, 10, false},   // the producer fills no spare field
    };
    for (const Case& c : cases) {
        // Set back by hand, because an ignored gesture outlasts a new press and the first case
        // would otherwise decide the ones after it.
        page->dragState = kDragIdle;
        // The interval of 1000 ms keeps this press from being ignored itself, although its spare
        // field may differ a lot from the last one of the case before.
        send(kEventPress, 100, 100, 0, 1000, c.previousSpare);
        send(kEventPress, 100, 100, 5, c.interval, c.spare);
        EXPECT_EQ(page->dragState == kDragIgnore, c.ignored)
            << c.previousSpare << " -> " << c.spare << " after " << c.interval << " ms";
    }
}

TEST_F(PlaylistPageTest, SamplesOfAnOlderGestureAreNotTaken) {
    fill(40);
    playlistPageSetZoom(state, 0.0f);
    render();
    send(kEventPress, 100, 200, 0);
    const uint32_t first = gesture;
    // The second press has a higher id, which makes the first gesture the older one. If its drag
    // to y = 20 were still taken, 180 px would move the list by eleven rows.
    send(kEventPress, 100, 200, 0);
    InputEvent stale{};
    stale.x = 100;
    stale.y = 20;
    stale.time = 500;
    stale.penUp = 1;
    stale.gestureId = first;
    playlistPageInput(&stale, kEventDrag, state);
    stale.penUp = 0;
    playlistPageInput(&stale, kEventPress, state);  // an old press is no news either
    render();
    EXPECT_EQ(top(), 0);
    EXPECT_EQ(offset(), 0);
}

TEST_F(PlaylistPageTest, TheArtButtonCyclesTheZoom) {
    // Eleven steps of 0.1 starting from the opening zoom of 0.3. After 1.0 comes 0.0, the text
    // rows, and the last step is back at 0.3.
    const float cycle[] = {0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 0.0f, 0.1f, 0.2f, 0.3f};
    for (float zoom : cycle) {
        playlistPageZoomStep(state);
        // Compared with a margin, because tenths have no exact float value and repeated steps may
        // add up small errors.
        EXPECT_NEAR(playlistPageZoom(state), zoom, 1e-5);
    }
    fill(5);
    playlistPageSetZoom(state, 0.0f);
    render();
    EXPECT_FLOAT_EQ(page->rowHeight, 13.0f);
    // Rows 13 px high whose tops lie 16 px apart leave a gap of 3 px; the tap tests divide by 16,
    // not by 13.
    EXPECT_EQ(words()->rowRects[1].y1 - words()->rowRects[0].y1, 16);
}

TEST_F(PlaylistPageTest, AnEmptyPlaylistDrawsNoRowsAndAResetDropsAStaleSelection) {
    render();
    // An index of -1 marks the first unused row rectangle: entry 0 for an empty playlist, and
    // entry 4 below when four tracks are shown.
    EXPECT_EQ(words()->rowRects[0].index, -1);
    fill(4);
    root()->view->selected = 3;
    render();
    EXPECT_EQ(words()->rowRects[4].index, -1);
    // Taking out the last of four tracks leaves the selected index 3 pointing past the end, as the
    // valid rows are now 0 to 2. The reset must clear it, together with the fling word set by
    // hand.
    playlistRemove(root(), 3);
    words()->flingWord = 40;
    playlistPageReset(state, root(), 0);
    EXPECT_EQ(selected(), -1);
    EXPECT_EQ(words()->flingWord, 0);
}

TEST_F(PlaylistPageTest, TheTrackThatPlaysBecomesThePlayingRow) {
    fill(4);
    playlistPageSetPlaying(state, root(), 2);
    EXPECT_EQ(root()->view->playing, 2);
    // Valid rows are 0 to 3, so 4 is the first index to be refused, and row 2 must stay the
    // playing one.
    playlistPageSetPlaying(state, root(), 4);  // past the end: stale news
    EXPECT_EQ(root()->view->playing, 2);
}

// What the user sees: real files with their own tags and covers, restored
// from a library file, filled in by the worker as the page shows them.
TEST_F(PlaylistPageTest, ShowsTitlesArtistsAndArtworkTheWorkerFinds) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // Set before any track is restored, so that cache files placed by this variable go to the
    // temporary folder and not to the user's own cache.
    setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
    const std::string script =
        "set -e; cd '" + dir.path() +
        "'; convert -size 300x300 gradient:navy-gold cover.png;"
        " for n in 1 2 3; do ffmpeg -loglevel error -y -f lavfi -i sine=frequency=${n}00:duration=1"
        "  -i cover.png -map 0 -map 1 -c:a libmp3lame -b:a 32k -c:v png -id3v2_version 3"
        "  -disposition:v attached_pic -metadata title=\"Song $n\" -metadata artist=\"Singer $n\""
        "  -metadata album=\"Album $n\" \"track $n.mp3\"; done;"
        " printf '#EXTM3U\\n%s\\n%s\\n%s\\n' \"$PWD/track 1.mp3\" \"$PWD/track 2.mp3\""
        " \"$PWD/track 3.mp3\" > library.m3u8";
    ASSERT_EQ(std::system(script.c_str()), 0) << "ffmpeg and ImageMagick make the test media";
    const LibraryRestore restored = libraryRestore(
        state->library.playlists, state->library.tagStore, 0, dir.file("library.m3u8").c_str());
    ASSERT_EQ(restored.tracks, 3);
    state->library.displayedPlaylist = restored.displayed;
    playlistPageReset(state, root(), 0);
    state->library.playingPlaylist = 0;
    root()->view->playing = 0;

    // Needs both the title and the artwork of all three tracks, since the two may arrive at
    // different times; row 0 must read "Song 1".
    const auto filled = [&] {
        char title[kTextMax];
        for (int i = 0; i < 3; ++i) {
            playlistGetTitle(root(), i, title, sizeof title);
            const uint32_t hash = playlistGetHash(root(), i);
            if (std::string(title) != "Song " + std::to_string(i + 1) ||
                !tagHasArt(state->library.tagStore, hash))
                return false;
        }
        return true;
    };
    const uint64_t end = platMonotonicNs() + 15000000000ull;
    // Frames are drawn while waiting, because the worker fills in the rows as the page shows them.
    // The wait ends after 15 seconds at the latest, so the result is checked once more below.
    while (!filled() && platMonotonicNs() < end) {
        render();
        platSleepMs(10);
    }
    ASSERT_TRUE(filled()) << "the worker did not fill the rows";
    char artist[kTextMax];
    EXPECT_STREQ(tagGet(state->library.tagStore, playlistGetHash(root(), 1), kTagArtist, artist,
                        sizeof artist),
                 "Singer 2");
    // One more frame, since the last artwork may have arrived after the previous one was drawn.
    render();
    // The artwork row shows the cover (navy at its top), not the placeholder.
    const Frame* f = state->display.mainFrame;
    // Three pixels below the top of the first row, which starts at y = 1, with the alpha byte
    // masked off. Navy is 0x000080, so red must be low and blue near 0x80; gold, at the bottom of
    // the gradient, would have full red and no blue.
    const uint32_t topLeft = f->ops->getPixel(f, 10, 1 + 3) & 0xFFFFFF;
    EXPECT_LT((topLeft >> 16) & 0xFF, 0x30u) << std::hex << topLeft;
    EXPECT_LT(topLeft & 0xFF, 0xA0u);
    EXPECT_GT(topLeft & 0xFF, 0x50u);
    EXPECT_EQ(playlistPageWorker(state)->foreignWork.load(), 0u);
}

}  // namespace

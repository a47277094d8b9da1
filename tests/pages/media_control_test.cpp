// The media control pages against a really playing track: the transport,
// the position bar, the volume bar, the auto-hide and the secondary panel.
#include <cmath>
#include <fstream>

#include "media/vlc_ops.h"
#include "pages/media_control_page.h"
#include "pages/meta_page.h"
#include "pages/playlist_page.h"
#include "pages/secondary_control_page.h"
#include "playing_fixture.h"
#include "support/temp_dir.h"
#include "ui/controls.h"

namespace {

using MediaControls = PlayingFixture;

// Looks the control up by id each time, so a test reads the place and state the control has at
// that moment.
Control* mc(AppState* state, int id) {
    return controlAt(&state->ui, kPagePrimaryControl, id);
}

// The centre of a control of page 1 or 12.
void centre(Control* c, int* x, int* y) {
    *x = controlX(c) + controlWidth(c) / 2;
    *y = controlY(c) + controlHeight(c) / 2;
}

// Play and pause share 64, 175, and the codec, meta, guide and home buttons share 283, 0. Controls
// that share a place depend on the enabled flags to decide which one a touch reaches.
TEST_F(MediaControls, ButtonsSitWhereTheFrameSizeAndTheirImagesPutThem) {
    const struct {
        int id, x, y;
    } places[] = {
        {kMcMouseHook, 0, 0},      {kMcHandOff, 41, 0},
        {kMcCodec, 283, 0},        {kMcTime, 92, 4},
        {kMcPrevious, 0, 175},     {kMcPlay, 64, 175},
        {kMcPause, 64, 175},       {kMcStop, 128, 175},
        {kMcNext, 192, 175},       {kMcOpen, 256, 175},
        {kMcShelf, 6, 104},        {kMcMeta, 283, 0},
        {kMcGuide, 283, 0},        {kMcPosition, 10, 44},
        {kMcExit, 138, 65},        {kMcClock, 241, 0},
        {kMcHome, 283, 0},         {kMcFastForward, 190, 64},
        {kMcRewind, 86, 64},       {kMcChapterPrevious, 38, 64},
        {kMcChapterNext, 238, 64}, {kMcKnob, 10, 40},
        {kMcVolumeFill, 290, 72},  {kMcChapters, 248, 110},
        {kMcVolumeBase, 290, 72},
    };
    for (const auto& p : places) {
        EXPECT_EQ(controlX(mc(state, p.id)), p.x) << "control " << p.id;
        EXPECT_EQ(controlY(mc(state, p.id)), p.y) << "control " << p.id;
    }
    // What needs a stream or a later page starts hidden.
    const ControlList* list = controlListOf(&state->ui, kPagePrimaryControl);
    // Pause starts disabled because it lies exactly on play; with both enabled, a touch there
    // would be ambiguous.
    for (int id : {kMcPause, kMcHandOff, kMcCodec, kMcMeta, kMcGuide, kMcClock, kMcChapters,
                   kMcMouseHook, kMcChapterNext, kMcChapterPrevious})
        EXPECT_FALSE(isControlEnabled(list, id)) << "control " << id;
}

TEST_F(MediaControls, ATouchOnTheVideoOpensThemAndEveryTouchPutsOffTheAutoHide) {
    // Six seconds is long beside the 20 ms this test really sleeps, so the auto-hide falls due
    // only through the times handed to runDueActions below.
    state->timing.overlayTimeMs = 6000;
    EXPECT_EQ(currentPage(state), kPageVideo);
    press(160, 120);
    EXPECT_EQ(currentPage(state), kPagePrimaryControl);
    const uint64_t firstDue = state->actions[kActionOverlayTimeout].dueTime.load();

    // Lets the clock move on between the two touches. Without it both could fall on the same tick,
    // and the strict comparison of due times would fail.
    platSleepMs(20);
    press(150, 150);  // on no button
    EXPECT_EQ(currentPage(state), kPagePrimaryControl);
    const uint64_t due = state->actions[kActionOverlayTimeout].dueTime.load();
    EXPECT_GT(due, firstDue);

    // The time is passed in, so nothing has to wait six seconds. One tick before the due time the
    // controls must stay, and at exactly the due time they must go, which makes the limit
    // inclusive.
    runDueActions(state, static_cast<uint32_t>(due - 1));
    EXPECT_EQ(currentPage(state), kPagePrimaryControl);
    runDueActions(state, static_cast<uint32_t>(due));
    EXPECT_EQ(currentPage(state), kPageVideo);
}

TEST_F(MediaControls, PlayPauseResumeAndStopFollowThePlayer) {
    queue({"album/03 third.flac", "album/01 first.wav"});
    showPage(state, kPagePrimaryControl);
    int x, y;
    // Taken once and used for three presses: play and pause have the same place, so the same point
    // reaches whichever of the two is enabled.
    centre(mc(state, kMcPlay), &x, &y);

    press(x, y);  // nothing loaded: plays the displayed playlist's selection
    // libvlc changes state on its own threads, so the test waits for the state before it looks at
    // the buttons or presses again.
    ASSERT_TRUE(waitForVlc(libvlc_Playing));
    EXPECT_EQ(state->library.playingPlaylist, state->library.displayedPlaylist);
    EXPECT_TRUE(isControlEnabled(controlListOf(&state->ui, kPagePrimaryControl), kMcPause));
    EXPECT_FALSE(isControlEnabled(controlListOf(&state->ui, kPagePrimaryControl), kMcPlay));

    press(x, y);  // the pause button now lies there
    ASSERT_TRUE(waitForVlc(libvlc_Paused));
    EXPECT_EQ(state->player->playState.load(), kPlayPaused);
    EXPECT_TRUE(isControlEnabled(controlListOf(&state->ui, kPagePrimaryControl), kMcPlay));

    press(x, y);  // play resumes
    ASSERT_TRUE(waitForVlc(libvlc_Playing));
    EXPECT_EQ(state->player->playState.load(), kPlayPlaying);

    centre(mc(state, kMcStop), &x, &y);
    press(x, y);
    // Read straight after the press, with no wait: the player's own state has to change within the
    // press, while libvlc may reach its stopped state later.
    EXPECT_EQ(state->player->playState.load(), kPlayStopped);
    EXPECT_TRUE(waitForVlc(libvlc_Stopped));
}

TEST_F(MediaControls, NextAndPreviousStepThroughThePlayingPlaylist) {
    queue({"album/01 first.wav", "album/02 second.ogg", "album/03 third.flac"});
    // Entry 0 of playlist 0 is marked as playing, which fixes where the steps start: next gives 1,
    // then two presses of previous give 0 and, by wrapping, 2.
    state->library.playingPlaylist = 0;
    mediaSetPlayingIndex(root(), 0);
    ASSERT_EQ(playEntry(state, root(), 0), 1);
    showPage(state, kPagePrimaryControl);
    int x, y;
    centre(mc(state, kMcNext), &x, &y);
    press(x, y);
    EXPECT_EQ(mediaPlayingIndex(root()), 1);
    centre(mc(state, kMcPrevious), &x, &y);
    press(x, y);
    press(x, y);
    EXPECT_EQ(mediaPlayingIndex(root()), 2);  // wraps to the last
    EXPECT_TRUE(waitForVlc(libvlc_Playing));
}

TEST_F(MediaControls, ThePositionBarSeeksWhileATrackIsLoadedAndTheKnobFollows) {
    Control* bar = mc(state, kMcPosition);
    const int w = controlWidth(bar);
    // The pixel sums further down, such as 146 for half the travel, hold only for a bar 300 wide.
    ASSERT_EQ(w, 300);
    // Where a press on the bar seeks to.
    const struct {
        int x;
        float position;
    } presses[] = {{8, 0.0f}, {0, 0.0f}, {8 + (w - 8) / 2, 0.5f}, {w, 1.0f}};
    // The expected values fit (x - 8) / (w - 8) with a floor of 0. For w = 300 the travel is 292,
    // so x = 154 gives 146 / 292 = 0.5, x = 300 gives 1, and x = 0 gives 0 instead of a negative
    // place.
    for (const auto& p : presses)
        EXPECT_FLOAT_EQ(mediaControlPositionAt(p.x, w), p.position) << "x " << p.x;

    showPage(state, kPagePrimaryControl);
    press(controlX(bar) + 8 + (w - 8) / 2, controlY(bar) + 9);  // stopped: nothing
    EXPECT_FLOAT_EQ(state->player->position.load(), 0.0f);

    queue({"album/03 third.flac"});
    ASSERT_EQ(playEntry(state, root(), 0), 1);
    ASSERT_TRUE(waitForVlc(libvlc_Playing));
    press(controlX(bar) + 8 + (w - 8) / 2, controlY(bar) + 9);
    // The player's own position takes the new value at once; libvlc follows later, hence the wait
    // below with a tolerance for the playback that goes on meanwhile.
    EXPECT_FLOAT_EQ(state->player->position.load(), 0.5f);
    EXPECT_TRUE(
        waitFor([&] { return std::fabs(playerGetPosition(state->player) - 0.5f) < 0.05f; }));

    // Fast forward and rewind move by a small step from libvlc's position.
    int x, y;
    centre(mc(state, kMcFastForward), &x, &y);
    // Read just before the press, because the step is measured from where the track is now; the
    // small tolerances below allow for the sound moving on between the calls.
    const float before = playerGetPosition(state->player);
    press(x, y);
    EXPECT_NEAR(state->player->position.load(), before + kMcSeekStep, 0.002f);
    centre(mc(state, kMcRewind), &x, &y);
    press(x, y);
    press(x, y);
    // One step forward and two back leave the track one step before the starting point.
    EXPECT_NEAR(state->player->position.load(), before - kMcSeekStep, 0.004f);

    // Stored directly instead of by a touch, so the knob's move in the next render turn comes from
    // the position alone.
    state->player->position.store(0.5f);
    renderTurn();
    // The bar starts at 10, and half of its 292 pixels of travel is 146, so the knob's left edge
    // lands on 154.
    EXPECT_EQ(controlX(mc(state, kMcKnob)), 10 + 6 + 146 - 8);
}

// A track cued paused at a kept place (as a resume at start-up does): libvlc
// says 0 until it plays, yet the bar, the time and the seeks start from the
// place, and a seek while cued is shown and played from.
TEST_F(MediaControls, ACuedTrackShowsItsPlaceAndSeeksFromItUntilItPlays) {
    queue({"album/03 third.flac"});
    // The cue applies to the next open, so it has to be set before playEntry. 6000 ms of a ten
    // second track is the 0.6 expected below.
    playerCueNextOpen(state->player, 6000);
    ASSERT_EQ(playEntry(state, root(), 0), 1);
    // Waits for the length as well as the pause, since the place as a fraction and the time text
    // both depend on it.
    ASSERT_TRUE(waitFor([&] {
        return state->player->playState.load() == kPlayPaused &&
               state->player->lengthSec.load() == 10;
    }));
    showPage(state, kPagePrimaryControl);
    auto timeText = [&] {
        char text[64];
        mediaControlTimeText(state->player, text, sizeof text);
        return std::string(text);
    };
    EXPECT_FLOAT_EQ(state->player->position.load(), 0.6f);
    EXPECT_EQ(timeText(), "0:06/0:10");
    EXPECT_EQ(playerGetTimeMs(state->player), 6000) << "what is kept at exit";
    renderTurn();
    // 0.6 of the 292 pixels of travel is 175.2, cut to 175, which puts the knob at 183.
    EXPECT_EQ(controlX(mc(state, kMcKnob)), 10 + 6 + 175 - 8);

    int x, y;
    centre(mc(state, kMcRewind), &x, &y);
    press(x, y);  // from the cued place, not from libvlc's 0
    EXPECT_NEAR(state->player->position.load(), 0.6f - kMcSeekStep, 0.001f);

    Control* bar = mc(state, kMcPosition);
    // A quarter of the travel is 73 pixels, and 73 / 292 is exactly 0.25. Of ten seconds that is
    // 2500 ms, which the text shows as 0:02 because it drops the part second.
    press(controlX(bar) + 8 + (controlWidth(bar) - 8) / 4, controlY(bar) + 9);
    EXPECT_FLOAT_EQ(state->player->position.load(), 0.25f);
    EXPECT_EQ(timeText(), "0:02/0:10");
    EXPECT_EQ(playerGetTimeMs(state->player), 2500);
    EXPECT_EQ(state->player->playState.load(), kPlayPaused);

    centre(mc(state, kMcPlay), &x, &y);
    press(x, y);
    ASSERT_TRUE(waitForVlc(libvlc_Playing));
    // libvlc reports 0 until the sound runs, so the time means something only once it has left 0.
    ASSERT_TRUE(waitFor([&] { return vlcPlayerGetTime(state->player) > 0; }));
    // Accepts 1000 to 4000 ms: wide enough for a slow start, yet it rules out both a start from
    // the beginning and one from the first cue at 6000.
    EXPECT_NEAR(static_cast<double>(vlcPlayerGetTime(state->player)), 2500.0, 1500.0)
        << "plays on from where the seek put it";
    // -1 stands for no cue. Once the track plays the cue must be gone, or positions would go on
    // being taken from it.
    EXPECT_TRUE(waitFor([&] { return state->player->cuedMs.load() == -1; }));
}

TEST_F(MediaControls, TheVolumeBarSetsOneHundredAtTheTopAndMutesAtTheBottom) {
    const Control* base = mc(state, kMcVolumeBase);
    const int h = controlHeight(mc(state, kMcVolumeFill));
    ASSERT_EQ(h, 96);
    showPage(state, kPagePrimaryControl);
    // With nothing loaded the touch changes no volume, but it still counts as a touch on the
    // controls and does not close them.
    press(controlX(base) + 5, controlY(base) + 1);  // stopped: kept
    EXPECT_EQ(state->player->volume.load(), 50);
    EXPECT_EQ(currentPage(state), kPagePrimaryControl);

    queue({"album/03 third.flac"});
    ASSERT_EQ(playEntry(state, root(), 0), 1);
    // The audio output takes a volume once the sound runs.
    ASSERT_TRUE(waitFor([&] { return playerGetPosition(state->player) > 0.0f; }));
    // Row 0 lies above the scale and is held at 100, and row 1 + 47 = 48 is the middle. The bottom
    // row, 96, leaves -1 in the player, the mark for muted, and not a plain 0.
    const struct { int y, volume; } rows[] = {{1, 100}, {0, 100}, {1 + 95 / 2, 50}, {h, -1}};
    for (const auto& r : rows) {
        press(controlX(base) + 5, controlY(base) + r.y);
        EXPECT_EQ(state->player->volume.load(), r.volume) << "row " << r.y;
    }
    // The conversion itself gives 0 at the bottom; turning that into -1 is done by the handling of
    // the press.
    EXPECT_EQ(mediaControlVolumeAt(h, h), 0);
}

// With the pages the buttons lead to there (stand-ins for those not built).
class MediaControlsWithPages : public PlayingFixture {
protected:
    void beforeOpen() override {
        PlayingFixture::beforeOpen();
        for (PageId id : {kPageBrowser, kPagePlaylistsShelf, kPageConfig}) stubPage(state, id);
    }
};

// The same pages left out, built or not, as if they did not exist yet.
class MediaControlsWithoutPages : public PlayingFixture {
protected:
    void beforeOpen() override {
        PlayingFixture::beforeOpen();
        for (PageRecord& rec : state->pages) {
            if (rec.id != kPageBrowser && rec.id != kPagePlaylistsShelf && rec.id != kPageConfig)
                continue;
            // The record keeps its id but loses all its callbacks, so the page can still be named
            // by the buttons and yet never opens.
            rec.open = nullptr;
            rec.close = nullptr;
            rec.render = nullptr;
            rec.input = nullptr;
        }
    }
};

TEST_F(MediaControlsWithoutPages, ButtonsOfPagesThatAreNotThereAreHiddenAndDoNothing) {
    // Checks the set-up first: if one of these pages were open, the hidden buttons below would
    // prove nothing.
    for (PageId id : {kPageBrowser, kPagePlaylistsShelf, kPageConfig})
        ASSERT_FALSE(pageIsOpen(state, id)) << "page " << id;
    showPage(state, kPagePrimaryControl);
    renderTurn();
    ControlList* list = controlListOf(&state->ui, kPagePrimaryControl);
    EXPECT_FALSE(isControlEnabled(list, kMcOpen));
    EXPECT_FALSE(isControlEnabled(list, kMcShelf));
    int x, y;
    centre(mc(state, kMcTime), &x, &y);
    // The same touch leads to kPageConfig in the next test, where that page exists; here it must
    // leave the current page alone.
    press(x, y);
    EXPECT_EQ(currentPage(state), kPagePrimaryControl) << "the time leads nowhere yet";
}

TEST_F(MediaControlsWithPages, PageButtonsLeadToTheirPages) {
    const struct {
        int id;
        PageId page, overlay;
    } buttons[] = {
        {kMcOpen, kPageBrowser, kPageNone},        {kMcShelf, kPagePlaylistsShelf, kPageNone},
        {kMcTime, kPageConfig, kPageNone},         {kMcHome, kPageAccess, kPageNone},
        {kMcExit, kPagePrimaryControl, kPageExit},
    };
    for (const auto& b : buttons) {
        // Each button starts from the same state, because the press before it has left another
        // page showing. Only the exit button raises an overlay, and the page under it stays.
        showPage(state, kPagePrimaryControl);
        setOverlay(state, kPageNone);
        int x, y;
        centre(mc(state, b.id), &x, &y);
        press(x, y);
        EXPECT_EQ(currentPage(state), b.page) << "button " << b.id;
        EXPECT_EQ(currentOverlay(state), b.overlay) << "button " << b.id;
    }
}

TEST_F(MediaControls, TheSecondaryPanelPlaysTheSelectionPausesResumesAndCloses) {
    queue({"album/01 first.wav", "album/03 third.flac"});
    // Selects the second entry, so that finding "third" in the title shows the selection was
    // played and not simply the first track.
    root()->view->selected = 1;
    showPage(state, kPagePlaylist);
    setOverlay(state, kPageSecondaryControl);
    auto at = [&](int slot) {
        int x, y;
        centre(controlAt(&state->ui, kPageSecondaryControl, slot), &x, &y);
        press(x, y);
    };
    at(kScPlay);
    ASSERT_TRUE(waitForVlc(libvlc_Playing));
    EXPECT_EQ(state->library.playingPlaylist, state->library.displayedPlaylist);
    char title[256];
    EXPECT_TRUE(waitFor([&] {
        // Polled, since the metadata may arrive after libvlc already reports that it is playing.
        return vlcMediaGetMeta(state->player, libvlc_meta_Title, title, sizeof title) &&
               std::string(title).find("third") != std::string::npos;
    })) << "the selection plays";
    at(kScPause);
    ASSERT_TRUE(waitForVlc(libvlc_Paused));
    // The same button that started the selection now continues the paused track, so its effect
    // depends on the player's state.
    at(kScPlay);  // paused: resumes
    ASSERT_TRUE(waitForVlc(libvlc_Playing));
    at(kScStop);
    EXPECT_EQ(state->player->playState.load(), kPlayStopped);

    // With the selection at -1 the details page has only the playing entry to go by, so it must
    // show entry 1.
    root()->view->selected = -1;
    root()->view->playing = 1;
    at(kScMeta);  // nothing selected: the playing track's details
    EXPECT_EQ(currentPage(state), kPageMeta);
    EXPECT_EQ(metaPageEntry(state), 1);

    // The details button has left the playlist page, so both the page and the panel are put back
    // before the close button is tried.
    showPage(state, kPagePlaylist);
    setOverlay(state, kPageSecondaryControl);
    at(kScClose);
    EXPECT_EQ(currentOverlay(state), kPageNone);
}

TEST_F(MediaControls, TheSecondaryPanelScrollsAndZoomsThePlaylistPage) {
    queue({"album/01 first.wav", "album/02 second.ogg"});
    showPage(state, kPagePlaylist);
    setOverlay(state, kPageSecondaryControl);
    PlaylistPageData* page = playlistPageData(state);
    ASSERT_NE(page, nullptr);
    auto at = [&](int slot) {
        int x, y;
        centre(controlAt(&state->ui, kPageSecondaryControl, slot), &x, &y);
        press(x, y);
    };
    const int offset = page->pixelOffset;
    at(kScScrollUp);
    // One press moves the list 5 pixels and also leaves a velocity of 5; the press the other way
    // must bring the offset back to exactly where it began.
    EXPECT_EQ(page->pixelOffset, offset - 5);
    EXPECT_FLOAT_EQ(page->velocity, 5.0f);
    at(kScScrollDown);
    EXPECT_EQ(page->pixelOffset, offset);

    const float zoom = playlistPageZoom(state);
    at(kScArtZoom);
    EXPECT_NEAR(playlistPageZoom(state), zoom + 0.1f, 1e-5f);
    // The panel stays up after a zoom, so the button can be pressed again for the next step.
    EXPECT_EQ(currentOverlay(state), kPageSecondaryControl);
}

// A video that cannot be played, with nothing after it: the media controls
// come up and name it, and so does the panel once they hid again; the next
// track played clears it.
TEST_F(MediaControls, WhereNothingIsLeftToPlayTheyNameTheTrackThatFailed) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    // Plain text under a video's name: the file exists and can be opened, but holds nothing to
    // play. The temporary stream closes at the end of the statement, so the text is on disk before
    // the player looks.
    std::ofstream(dir.file("notes.mp4")) << "a shopping list\n";
    // The index must be 0: this is the only entry, so the player has nothing to move on to when it
    // fails.
    ASSERT_EQ(playlistAdd(root(), dir.file("notes.mp4").c_str()), 0);
    state->library.playingPlaylist = 0;
    mediaSetPlayingIndex(root(), 0);
    ASSERT_EQ(playEntry(state, root(), 0), 1);
    ASSERT_TRUE(waitFor([&] { return state->player->failureShown.load(); }, 8000));
    EXPECT_EQ(currentPage(state), kPagePrimaryControl);
    EXPECT_STREQ(state->player->failureText, "could not play 'notes.mp4'");
    // Later, when the status line ("error playing ...") has gone.
    state->loop.lastFrameTime = static_cast<float>(nowMs(state) + 60000);
    renderTurn();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "media_control_failure"));
    showPage(state, kPageVideo);
    renderTurn();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "video_failure"));

    // Added after the failed video, so the playable track is entry 1.
    queue({"album/01 first.wav"});
    mediaSetPlayingIndex(root(), 1);
    ASSERT_EQ(playEntry(state, root(), 1), 1);
    // Checked without a wait: starting another track has to clear the failure by itself, before
    // libvlc reports that it plays.
    EXPECT_FALSE(state->player->failureShown.load());
}

}  // namespace

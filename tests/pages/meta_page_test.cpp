// The Meta page and the track details display: what they draw of a track's
// tags and artwork, the four arrows and the ways the page closes.
#include <cstring>

#include "core/notify.h"
#include "display/display.h"
#include "media/vlc_ops.h"
#include "pages/meta_page.h"
#include "pages/track_details.h"
#include "playing_fixture.h"
#include "playlist/path_hash.h"
#include "ui/controls.h"

namespace {

class MetaPage : public PlayingFixture {
protected:
    // Three tracks in a playlist named party; the second has tags, options
    // and an artwork of four coloured squares, 64 x 64 unless said.
    void fill(int artSide = 64) {
        queue({"album/01 first.wav", "album/02 second.ogg", "album/03 third.flac"});
        playlistSetName(root(), "party");
        const std::string path = file("album/02 second.ogg");
        playlistSetOptions(root(), 1, "<start-time=1>", true);
        TrackTagStore* store = state->library.tagStore;
        const struct {
            int id;
            const char* value;
        } tags[] = {{kTagTitle, "Second Song"},
                    {kTagArtist, "The Testers"},
                    {kTagAlbum, "Sine Waves"},
                    {kTagLength, "0:03"},
                    {kTagPosition, "2"}};
        for (const auto& t : tags) ASSERT_TRUE(tagAdd(store, path.c_str(), t.id, t.value, true));
        tagStoreSetArtFree(store, [](void* image) { lDeleteFrame(static_cast<Frame*>(image)); });
        Frame* art = lNewFrame(state->display.handle, artSide, artSide, kPixFormatArgb);
        ASSERT_NE(art, nullptr);
        const uint32_t colours[4] = {0xFFD04040, 0xFF40D040, 0xFF4040D0, 0xFFE0E0E0};
        for (int y = 0; y < artSide; ++y)
            for (int x = 0; x < artSide; ++x)
                art->ops->setPixel(art, x, y, colours[(y * 2 / artSide) * 2 + x * 2 / artSide]);
        ASSERT_TRUE(tagStoreLock(store));
        ArtSlot* slot = artSlotAcquire(store, pathHash(path.c_str()));
        ASSERT_NE(slot, nullptr);
        slot->image = art;
        ASSERT_TRUE(tagAttachArt(store, path.c_str(), slot));
        tagStoreUnlock(store);
    }
    void tapAt(int id) {
        Control* c = controlAt(&state->ui, kPageMeta, id);
        press(controlX(c) + controlWidth(c) / 2, controlY(c) + controlHeight(c) / 2);
    }
    int selected() { return root()->view->selected; }
};

TEST_F(MetaPage, DrawsTheLabelsValuesAndArtworkOfTheShownEntryInAFrame) {
    fill();
    metaPageSetEntry(state, 1);
    showPage(state, kPageMeta);
    renderTurn();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "meta_page"));
}

// A cover as big as the fetcher makes them (219 x 219) leaves the text
// most of the box: whole words, every line inside it.
TEST_F(MetaPage, ABigCoverLeavesTheTextItsColumn) {
    fill(219);
    metaPageSetEntry(state, 1);
    showPage(state, kPageMeta);
    renderTurn();
    EXPECT_TRUE(matchesPageReference(state->display.mainFrame, "meta_page_big_art"));
}

// The audio display, drawn directly and as the player asks for it through
// the notification list while no video picture shows (the open Meta page
// answers): the same picture either way.
TEST_F(MetaPage, TheTrackDisplayDrawsThePlayingEntryWithoutFrameOrButtons) {
    fill();
    state->library.playingPlaylist = 0;
    mediaSetPlayingIndex(root(), 1);
    Frame* frame = state->display.mainFrame;
    for (bool throughNote : {false, true}) {
        SCOPED_TRACE(throughNote ? "notifyTrackDetails" : "drawPlayingTrackDetails");
        metaPageSetEntry(state, 0);
        lDrawRectangleFilled(frame, 0, 0, frame->width - 1, frame->height - 1, 0xFF202830);
        if (throughNote)
            notifyTrackDetails(state, frame);
        else
            drawPlayingTrackDetails(state, frame);
        EXPECT_EQ(metaPageEntry(state), 1);
        EXPECT_TRUE(matchesPageReference(frame, "track_display"));
    }
}

TEST_F(MetaPage, AnEntryWithoutTagsShowsOnlyTheFrame) {
    fill();
    metaPageSetEntry(state, 0);
    showPage(state, kPageMeta);
    renderTurn();
    // No text: the shaded box is one colour inside, away from the arrows.
    Frame* frame = state->display.mainFrame;
    const uint32_t inside = frame->ops->getPixel(frame, 40, 40);
    for (int y = 20; y < 90; ++y)
        for (int x = 20; x < 120; ++x)
            ASSERT_EQ(frame->ops->getPixel(frame, x, y), inside) << x << ", " << y;
}

// By touch, and by the panel's soft keys with the page shown on its own or
// over the launcher.
TEST_F(MetaPage, UpAndDownStepTheShownEntryWithWrapAndLeftAndRightAlsoPlayIt) {
    fill();
    const struct {
        int arrow, softKey, shown;
        bool plays;
    } steps[] = {
        {kMetaUp, 4096, 2, false},    // from the first entry to the last
        {kMetaDown, 8192, 0, false},  // from the last back to the first
        {kMetaDown, 8192, 1, false}, {kMetaRight, 512, 2, true},
        {kMetaRight, 512, 0, true},  // past the last plays the first
        {kMetaLeft, 256, 2, true},
    };
    PixKeyCallbackRecord record{nullptr, state};
    enum Way { kTouch, kSoftKey, kSoftKeyOverlay };
    for (Way way : {kTouch, kSoftKey, kSoftKeyOverlay}) {
        SCOPED_TRACE(way == kTouch ? "touch" : way == kSoftKey ? "soft key" : "soft key, overlay");
        metaPageSetEntry(state, 0);
        if (way == kSoftKeyOverlay) {
            showPage(state, kPageAccess);
            setOverlay(state, kPageMeta);
        } else {
            showPage(state, kPageMeta);
        }
        for (const auto& s : steps) {
            if (way == kTouch)
                tapAt(s.arrow);
            else
                displaySoftKey(s.softKey, &record);
            EXPECT_EQ(metaPageEntry(state), s.shown) << "arrow " << s.arrow;
            EXPECT_EQ(selected(), s.shown) << "arrow " << s.arrow;
            if (s.plays) {
                EXPECT_EQ(mediaPlayingIndex(root()), s.shown) << "arrow " << s.arrow;
            }
        }
        EXPECT_EQ(currentPage(state), way == kSoftKeyOverlay ? kPageAccess : kPageMeta);
    }
    EXPECT_TRUE(waitForVlc(libvlc_Playing));
}

// The launcher's icon points the page at the playing track, whichever
// playlist is viewed and whatever entry the page showed before.
TEST_F(MetaPage, TheLauncherIconShowsThePlayingTrackElseTheViewedPlaylistsCurrentOne) {
    fill();
    Playlist* other = playlistManagerCreate(state->library.playlists, "other");
    ASSERT_NE(other, nullptr);
    for (const char* name : {"album/01 first.wav", "album/03 third.flac"})
        ASSERT_GE(playlistAdd(other, file(name).c_str()), 0);
    const int otherSlot = playlistManagerIndexOf(state->library.playlists, other);
    const struct Case {
        const char* name;
        int displayed, playing, playingEntry;
        Playlist* shown;
        int entry;
    } cases[] = {
        {"another playlist is viewed", otherSlot, 0, 2, root(), 2},
        {"the viewed one plays", 0, 0, 1, root(), 1},
        {"nothing plays", otherSlot, -1, -1, other, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->library.displayedPlaylist = c.displayed;
        state->library.playingPlaylist = c.playing;
        mediaSetPlayingIndex(root(), c.playingEntry);
        mediaSetPlayingIndex(other, -1);
        metaPageSetEntry(state, 1);  // what an earlier visit left
        showPage(state, kPageAccess);
        renderTurn();
        const Control* icon = controlAt(&state->ui, kPageAccess, kPageMeta);
        press(controlX(icon) + 10, controlY(icon) + 10);
        ASSERT_EQ(currentOverlay(state), kPageMeta);
        EXPECT_EQ(metaPageEntry(state), c.entry);
        // The arrows step through the playlist shown.
        tapAt(kMetaDown);
        const int count = playlistGetCount(c.shown);
        EXPECT_EQ(c.shown->view->selected, (c.entry + 1) % count);
    }
}

TEST_F(MetaPage, ATouchOffTheArrowsClosesTheOverlayOrGoesBack) {
    fill();
    const struct { int x, y; } spots[] = {{160, 120}, {40, 40}, {300, 220}};
    for (const auto& s : spots) {
        showPage(state, kPageAccess);
        setOverlay(state, kPageMeta);
        press(s.x, s.y);
        EXPECT_EQ(currentOverlay(state), kPageNone) << s.x << ", " << s.y;
        EXPECT_EQ(currentPage(state), kPageAccess);

        showPage(state, kPageMeta);
        press(s.x, s.y);
        EXPECT_EQ(currentPage(state), kPageAccess) << s.x << ", " << s.y;
    }
}

}  // namespace

// libvlc's events as onMediaEvent turns them into state, tags, notices and
// deferred actions. The events are made here, addressed to a real medium and
// media player, so each case is exact.
#include <string>

#include "media/vlc_ops.h"
#include "media_fixture.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"

namespace {

// Builds libvlc events on the stack, hands them straight to onMediaEvent() and checks what they
// leave in the player session, the tag store, the banner list and the action slots. SetUp() puts
// one track into a playlist, marks it as playing and opens a medium and a player for it, so an
// event can name a sender that the handler accepts. send() serves events that need no value or a
// fixed one, sendMeta() the metadata events, and tests with a table of values build the event
// themselves. No test here pumps the main loop, so armed actions stay pending and can be counted.
class EventsTest : public MediaFixture {
protected:
    void SetUp() override {
        MediaFixture::SetUp();
        // The base fixture makes neither a playlist manager nor a tag store. It does make the
        // state, so it has to run first.
        state->library.playlists = playlistManagerNew();
        state->library.tagStore = tagStoreNew();
        playlist = playlistManagerCreate(state->library.playlists, "tracks");
        ASSERT_NE(playlist, nullptr);
        track = mediaFile("tone.ogg");
        ASSERT_EQ(playlistAdd(playlist, track.c_str()), 0);
        // Entry 0 of this playlist is the playing one; the error texts below count it from one, as
        // "error playing 1:".
        playlist->view->playing = 0;
        state->library.playingPlaylist = playlistManagerIndexOf(state->library.playlists, playlist);
        // The banner list, as the media control page publishes it.
        banners = noticeListNew(12, 1);
        // The state only borrows this list: TearDown() frees it here, while the base fixture frees
        // the status notices.
        state->ui.trackNotices = banners;
        PlayerSession* p = state->player;
        // Both objects are needed because the tests use them as event senders, and an event from
        // another object is ignored.
        ASSERT_NE(vlcMediaNew(p, track.c_str()), nullptr);
        ASSERT_NE(vlcPlayerNew(p), nullptr);
    }
    void TearDown() override {
        // The player goes first, while the banners, the playlist and the tag store that its events
        // write to still exist.
        playerRelease(state->player);
        noticeListFree(banners);
        playlistManagerFree(state->library.playlists);
        tagStoreFree(state->library.tagStore);
        // The base TearDown() still shuts the player down and frees the state, so the state must
        // not keep pointers to what was just freed.
        state->library.playlists = nullptr;
        state->library.tagStore = nullptr;
        MediaFixture::TearDown();
    }
    // `fill` is a plain function pointer, so a lambda passed here cannot capture anything. The
    // braces zero the event, so fields that are not filled read as 0.
    void send(libvlc_event_type_t type, void* object, void (*fill)(libvlc_event_t*) = nullptr) {
        libvlc_event_t event{};
        event.type = type;
        event.p_obj = object;
        if (fill != nullptr) fill(&event);
        onMediaEvent(&event, state);
    }
    // The event only says which kind of metadata changed. The text is read from the medium, so a
    // test sets it there before it calls this.
    void sendMeta(libvlc_meta_t meta) {
        libvlc_event_t event{};
        event.type = libvlc_MediaMetaChanged;
        event.p_obj = state->player->media;
        event.u.media_meta_changed.meta_type = meta;
        onMediaEvent(&event, state);
    }
    // This is a count and not a flag: two events that ask for the same action make it 2.
    int armed(ActionId id) { return state->actions[id].pendingCount.load(); }
    void disarmAll() {
        for (ActionSlot& slot : state->actions) slot.pendingCount.store(0);
    }
    std::string tag(int id) {
        char text[kTextMax];
        tagGetByPath(state->library.tagStore, track.c_str(), id, text, sizeof text);
        return text;
    }
    std::string newestBanner() { return banners->lines[banners->lineCount - 1].text; }
    // Lines with an empty text are not banners, so lineCount alone would not do as the number of
    // posted ones.
    int bannerCount() {
        int n = 0;
        for (int i = 0; i < banners->lineCount; ++i) n += banners->lines[i].text[0] != '\0';
        return n;
    }

    Playlist* playlist = nullptr;
    NoticeList* banners = nullptr;
    std::string track;
};

TEST_F(EventsTest, DurationSetsTheLengthAndItsTag) {
    // Part seconds are cut off, so 2500 ms is 2 s. 3725000 ms is 3600 + 120 + 5 s, shown as
    // "1:02:05", and a length of 0 gives an empty tag instead of "0:00".
    const struct {
        int64_t ms;
        int64_t seconds;
        const char* tag;
    } cases[] = {{0, 0, ""}, {2500, 2, "0:02"}, {3725000, 3725, "1:02:05"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        // Without this the count from the round before would add up and the check for exactly 1
        // would fail.
        disarmAll();
        libvlc_event_t event{};
        event.type = libvlc_MediaDurationChanged;
        event.p_obj = state->player->media;
        event.u.media_duration_changed.new_duration = c.ms;
        onMediaEvent(&event, state);
        EXPECT_EQ(state->player->lengthSec.load(), c.seconds);
        EXPECT_EQ(tag(kTagLength), c.tag);
        EXPECT_EQ(armed(kActionStreamInfo1), 1);
    }
}

// A reported position is clamped: 1.5 is stored as 1.0 and -0.5 as 0.0, while 0.25 passes
// unchanged.
TEST_F(EventsTest, PositionIsKeptBetweenZeroAndOne) {
    const struct { float reported, kept; } cases[] = {{1.5f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}};
    for (const auto& c : cases) {
        libvlc_event_t event{};
        event.type = libvlc_MediaPlayerPositionChanged;
        event.p_obj = state->player->mediaPlayer;
        event.u.media_player_position_changed.new_position = c.reported;
        onMediaEvent(&event, state);
        EXPECT_FLOAT_EQ(state->player->position.load(), c.kept) << c.reported;
    }
}

TEST_F(EventsTest, NowPlayingChangesPostABannerOnce) {
    libvlc_media_t* media = state->player->media;
    libvlc_media_set_meta(media, libvlc_meta_NowPlaying, "First song");
    sendMeta(libvlc_meta_NowPlaying);
    EXPECT_EQ(newestBanner(), "First song");
    EXPECT_EQ(tag(kTagNowPlaying), "First song");
    EXPECT_EQ(armed(kActionStreamInfo3), 1);

    sendMeta(libvlc_meta_NowPlaying);  // unchanged: no second banner, still a refresh
    EXPECT_EQ(bannerCount(), 1);
    EXPECT_EQ(armed(kActionStreamInfo3), 2);

    // The publisher goes into its own tag and is put before the next song's name, joined by " - ".
    libvlc_media_set_meta(media, libvlc_meta_Publisher, "Radio Nowhere");
    sendMeta(libvlc_meta_Publisher);
    EXPECT_EQ(tag(kTagPublisher), "Radio Nowhere");
    libvlc_media_set_meta(media, libvlc_meta_NowPlaying, "Second song");
    sendMeta(libvlc_meta_NowPlaying);
    EXPECT_EQ(newestBanner(), "Radio Nowhere - Second song");
    // Four events gave two banners: the repeated song and the change of publisher posted none of
    // their own.
    EXPECT_EQ(bannerCount(), 2);
}

// Two events take part in a normal end, the medium's change to libvlc_Ended and the player's
// EndReached. The follow-up action is armed only when EndReached comes second.
TEST_F(EventsTest, TheEndMovesOnOnlyAfterTheMediumEnded) {
    PlayerSession* p = state->player;
    // Without a stream having been added, EndReached would count as a playback error and arm the
    // action at once.
    send(libvlc_MediaPlayerESAdded, p->mediaPlayer);  // it plays a stream
    p->playState.store(kPlayPlaying);
    send(libvlc_MediaPlayerEndReached, p->mediaPlayer);  // not ended yet: only marks it
    EXPECT_EQ(armed(kActionTrackEnded), 0);
    EXPECT_EQ(p->playState.load(), kPlayEnded);
    EXPECT_EQ(p->ended.load(), 1);

    // Put back to a playing state with a position that is not 0, so the changes made by the next
    // event can be seen.
    p->playState.store(kPlayPlaying);
    p->position.store(0.9f);
    send(libvlc_MediaStateChanged, p->media,
         [](libvlc_event_t* e) { e->u.media_state_changed.new_state = libvlc_Ended; });
    EXPECT_EQ(p->playState.load(), kPlayEnded);
    EXPECT_FLOAT_EQ(p->position.load(), 0.0f);
    // The same event as before, but playState is already kPlayEnded when it arrives, so this time
    // it arms the action.
    send(libvlc_MediaPlayerEndReached, p->mediaPlayer);
    EXPECT_EQ(armed(kActionTrackEnded), 1);
}

TEST_F(EventsTest, AnErrorIsReportedWithTheTrackAndEndsIt) {
    // An error needs no ended medium before it: this one event posts the notice, ends the track
    // and arms the next step.
    send(libvlc_MediaPlayerEncounteredError, state->player->mediaPlayer);
    EXPECT_TRUE(posted(("error playing 1:'" + track + "'").c_str()));
    EXPECT_EQ(state->player->playState.load(), kPlayEnded);
    EXPECT_EQ(armed(kActionTrackEnded), 1);
}

TEST_F(EventsTest, AMediumThatEndsWithoutAnyStreamIsAnError) {
    // As libvlc "plays" a text file named .mp4: straight to its end.
    PlayerSession* p = state->player;
    p->playState.store(kPlayPlaying);
    // No stream was added since SetUp(), which is what turns this end into an error.
    send(libvlc_MediaPlayerEndReached, p->mediaPlayer);
    EXPECT_TRUE(posted(("error playing 1:'" + track + "'").c_str()));
    EXPECT_EQ(p->playState.load(), kPlayEnded);
    EXPECT_EQ(armed(kActionTrackEnded), 1);
    // A medium that became a list of others (a playlist location) is none.
    disarmAll();
    // The notice from the first half would still be found by posted(), so the old texts are
    // blanked before the check that no new one comes.
    for (int i = 0; i < state->ui.statusNotices->lineCount; ++i)
        state->ui.statusNotices->lines[i].text[0] = '\0';
    send(libvlc_MediaSubItemAdded, p->media);
    // Stands in for the medium's own Ended event, so that EndReached takes the normal way and arms
    // the action without an error.
    p->playState.store(kPlayEnded);
    send(libvlc_MediaPlayerEndReached, p->mediaPlayer);
    EXPECT_FALSE(posted("error playing"));
    EXPECT_EQ(armed(kActionTrackEnded), 1);
}

TEST_F(EventsTest, TheTrackBannerShowsOncePerMedium) {
    // Gives the entry a known title, since the banner is expected to show that and not the path.
    ASSERT_TRUE(playlistSetTitle(playlist, 0, "Tone", true));
    // libvlc 3 sends "parsed" twice for each medium.
    send(libvlc_MediaParsedChanged, state->player->media);
    send(libvlc_MediaParsedChanged, state->player->media);
    EXPECT_EQ(bannerCount(), 1);
    EXPECT_EQ(newestBanner(), "Tone");
    EXPECT_EQ(armed(kActionStreamInfo2), 2) << "the stream information is read each time";
}

TEST_F(EventsTest, ForeignEventsAndEventsAfterQuitChangeNothing) {
    // The address of a local is enough as a sender that is neither the session's medium nor its
    // player.
    int other = 0;
    send(libvlc_MediaPlayerPlaying, &other);  // the metadata worker's, say
    EXPECT_EQ(state->player->playState.load(), kPlayStopped);
    // Now the sender is right and only the stopped loop keeps the event out.
    state->loop.running.store(0);
    send(libvlc_MediaPlayerPlaying, state->player->mediaPlayer);
    EXPECT_EQ(state->player->playState.load(), kPlayStopped);
    state->loop.running.store(1);
    // The counter-check: with the loop running again the same call does take effect, so the two
    // refusals above were due to the sender and the loop.
    send(libvlc_MediaPlayerPlaying, state->player->mediaPlayer);
    EXPECT_EQ(state->player->playState.load(), kPlayPlaying);
    EXPECT_EQ(armed(kActionStreamInfo1), 1);
}

}  // namespace

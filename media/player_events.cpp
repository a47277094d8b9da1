// libvlc's events turned into the program's state, deferred actions, control
// visibility, notices and tags. Runs on libvlc's threads: nothing here drives
// or releases the engine (that waits for this very thread); work of that
// kind is handed to the main thread as a deferred action.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/actions.h"
#include "core/console_state.h"
#include "core/notify.h"
#include "core/pages.h"
#include "media/media_library.h"
#include "media/meta_worker.h"
#include "media/player_session.h"
#include "media/vlc_ops.h"
#include "platform/platform.h"
#include "playlist/playlist.h"
#include "playlist/tag_store.h"
#include "ui/controls.h"
#include "ui/draw.h"
#include "ui/notices.h"

namespace {

// These are subscribed on the medium, the others on the player. Attaching and detaching both walk
// this table, so a type added here is detached as well.
constexpr libvlc_event_type_t kMediaEventTypes[] = {
    libvlc_MediaMetaChanged, libvlc_MediaSubItemAdded, libvlc_MediaDurationChanged,
    libvlc_MediaParsedChanged, libvlc_MediaStateChanged};

// Controls of the media control pages that follow the play state.
constexpr int kPrimaryPlay = 0, kPrimaryPause = 1, kPrimaryHandOff = 24;
constexpr int kSecondaryPlay = 4, kSecondaryPause = 5;

constexpr int kNowPlayingNoticeMs = 7000;
constexpr int kTitleNoticeMs = 5000;

// The 16 player events from MediaChanged to TitleChanged, then
// LengthChanged and ESAdded; SnapshotTaken (272) is left out.
template <typename Fn>
void forEachPlayerEvent(Fn fn) {
    // Counts on libvlc numbering these types without a gap: 256 to 271 gives the 16 types.
    // Attaching and detaching both go through here, so the two sets cannot drift apart.
    for (int type = libvlc_MediaPlayerMediaChanged; type <= libvlc_MediaPlayerTitleChanged; ++type)
        fn(static_cast<libvlc_event_type_t>(type));
    fn(libvlc_MediaPlayerLengthChanged);
    fn(libvlc_MediaPlayerESAdded);
}

void schedule(AppState* state, ActionId id, int delayMs) {
    if (state->loop.running.load()) scheduleAction(state, id, delayMs);
}

void showControl(AppState* state, PageId page, int index, bool on) {
    ControlList* list = controlListOf(&state->ui, page);
    if (list != nullptr) showListControl(list, index, on);
}

// Play and pause are two controls of which one shows at a time, on both pages. The hand-off
// control is switched on the primary page alone and follows whether something is loaded.
void showTransport(AppState* state, bool loaded, bool playing) {
    showControl(state, kPagePrimaryControl, kPrimaryHandOff, loaded);
    showControl(state, kPagePrimaryControl, kPrimaryPlay, !playing);
    showControl(state, kPagePrimaryControl, kPrimaryPause, playing);
    showControl(state, kPageSecondaryControl, kSecondaryPlay, !playing);
    showControl(state, kPageSecondaryControl, kSecondaryPause, playing);
}

// The ended flag is kept beside the play state because playerPlay and playerTogglePause read it:
// they stop the engine first when the medium had run to its end.
void markEnd(PlayerSession* player) {
    player->ended.store(1);
    player->playState.store(kPlayEnded);
    player->position.store(0.0f);
}

void closeConsole(AppState* state) {
    if (consoleIsOpen(state)) consoleClose(state);
}

uint64_t expiryAfter(AppState* state, int ms) {
    return static_cast<uint64_t>(nowMs(state)) + static_cast<uint64_t>(ms);
}

void onDurationChanged(AppState* state, PlayerSession* player, int64_t durationMs) {
    // Whole seconds, rounded down: 125999 ms gives 125. Anything under 1000 ms gives 0, and then
    // no length tag is written below.
    player->lengthSec.store(durationMs / 1000);
    // A cued medium is shown at its place before libvlc reports one.
    const int64_t cued = player->cuedMs.load();
    // A cue at 30000 ms in a medium of 120000 ms gives 0.25, and a cue past the end is held at
    // 1.0. The test on the duration keeps a length of 0 out of the division.
    if (cued >= 0 && durationMs > 0)
        player->position.store(std::min(1.0f, static_cast<float>(cued) / durationMs));
    char path[kPathMax];
    int index = 0;
    TrackTagStore* store = mediaTagStore(state);
    if (player->lengthSec.load() != 0 && store != nullptr &&
        mediaPlayingTrack(state, path, sizeof path, &index)) {
        char text[64];
        if (formatSeconds(player->lengthSec.load(), text, sizeof text) > 0 && text[0] != '\0')
            tagAdd(store, path, kTagLength, text, true);
    }
    schedule(state, kActionStreamInfo1, 100);
}

// The event names only the field that changed, so its value is fetched first, and without one
// nothing happens. Artwork, publisher and now-playing text are handled separately and other fields
// are dropped. Tags go under the path of the playing track, so without such a track none is
// stored.
void onMetaChanged(AppState* state, PlayerSession* player, libvlc_meta_t meta) {
    char value[kTextMax];
    if (!vlcMediaGetMeta(player, meta, value, sizeof value)) return;
    TrackTagStore* store = mediaTagStore(state);
    char path[kPathMax];
    int index = 0;
    const bool known = mediaPlayingTrack(state, path, sizeof path, &index);
    if (meta == libvlc_meta_ArtworkURL) {
        if (known && isExistingFileUrl(value)) artFromPlayer(state, path, value);
        return;
    }
    if (meta == libvlc_meta_Publisher) {
        if (known && store != nullptr) tagAdd(store, path, kTagPublisher, value, true);
        return;
    }
    if (meta != libvlc_meta_NowPlaying) return;
    if (known && store != nullptr) {
        char stored[kTextMax];
        tagGetByPath(store, path, kTagNowPlaying, stored, sizeof stored);
        // The stored tag is the memory of the last text: a repeat posts no second notice, while an
        // empty tag lets the first text through.
        if (stored[0] == '\0' || std::strcmp(stored, value) != 0) {
            char publisher[kTextMax];
            // With publisher "Radio" and text "Song" the notice reads "Radio - Song"; without a
            // publisher it is the text alone.
            tagGetByPath(store, path, kTagPublisher, publisher, sizeof publisher);
            char text[2 * kTextMax + 4];  // the notice list keeps 2080 bytes of it
            if (publisher[0] != '\0')
                std::snprintf(text, sizeof text, "%s - %s", publisher, value);
            else
                std::snprintf(text, sizeof text, "%s", value);
            noticePost(mediaNoticeList(state), text, expiryAfter(state, kNowPlayingNoticeMs));
            tagAdd(store, path, kTagNowPlaying, value, true);
        }
    }
    // Scheduled for a repeated text as well, and also when no playing track is known.
    schedule(state, kActionStreamInfo3, 1000);
}

// The exchange lets only the first parse event through to the title notice, until bannerShown is
// cleared again, as playerSessionReset does. The flag is spent even when no playing track is
// found. The stream info action is scheduled on each event.
void onParsedChanged(AppState* state, PlayerSession* player) {
    schedule(state, kActionStreamInfo2, 50);
    if (player->bannerShown.exchange(true)) return;
    char path[kPathMax];
    int index = 0;
    if (!mediaPlayingTrack(state, path, sizeof path, &index)) return;
    char title[kTextMax];
    playlistGetTitle(mediaPlayingPlaylist(state), index, title, sizeof title);
    NoticeList* notices = mediaNoticeList(state);
    if (notices == nullptr || !mutexLock(notices->lock)) return;
    noticePush(notices, title[0] != '\0' ? title : path, expiryAfter(state, kTitleNoticeMs));
}

// Serves both libvlc's own error event and an end that was reached without a single stream.
void onError(AppState* state, PlayerSession* player) {
    char path[kPathMax];
    int index = 0;
    // The index counts from 0 and the message from 1: index 4 is shown as 5.
    if (mediaPlayingTrack(state, path, sizeof path, &index))
        postStatus(&state->ui, "error playing %i:'%s'", index + 1, path);
    closeConsole(state);
    notifyCloseOverlay(state);
    player->playState.store(kPlayEnded);
    // Stored before the track-ended action is scheduled, because the main thread may run that
    // action at once and would otherwise miss the failure.
    player->trackFailed.store(true);
    schedule(state, kActionTrackEnded, 0);
    markEnd(player);
}

// Does not write playState: playerPlay may also stop the engine on its way to playing, and a
// stopped state stored from here could overwrite the playing one. playerStop stores the stopped
// state itself.
void onStopped(AppState* state) {
    showControl(state, kPagePrimaryControl, kPrimaryHandOff, false);
    showControl(state, kPagePrimaryControl, kPrimaryPlay, true);
    showControl(state, kPagePrimaryControl, kPrimaryPause, false);
    showControl(state, kPageSecondaryControl, kSecondaryPlay, true);
    showControl(state, kPageSecondaryControl, kSecondaryPause, false);
    // No titles once stopped: the media controls drop their chapter marks.
    streamInfoStopped(&state->player->info);
    // The chapter overlay has nothing left to show.
    if (currentOverlay(state) == kPageChapter) {
        closeConsole(state);
        notifyCloseOverlay(state);
    }
}

}  // namespace

// The medium and the player have to be in the session already, since onMediaEvent drops events of
// other objects. The state is remembered as eventUser so that playerRelease can detach without
// being given it.
void playerAttachEvents(PlayerSession* player, AppState* state) {
    player->eventUser = state;
    libvlc_event_manager_t* events = vlcPlayerEventManager(player);
    forEachPlayerEvent(
        [&](libvlc_event_type_t type) { vlcAttach(events, type, onMediaEvent, state); });
    libvlc_event_manager_t* mediaEvents = vlcMediaEventManager(player);
    for (libvlc_event_type_t type : kMediaEventTypes)
        vlcAttach(mediaEvents, type, onMediaEvent, state);
}

void playerDetachEvents(PlayerSession* player, AppState* state) {
    // libvlc finds a subscription by its user data too: use the one given
    // when attaching.
    if (state == nullptr) state = player->eventUser;
    // A session with nothing attached has null managers and passes through without a detach.
    // Clearing them afterwards makes a second call do the same.
    if (player->playerEvents != nullptr) {
        libvlc_event_manager_t* events = player->playerEvents;
        forEachPlayerEvent(
            [&](libvlc_event_type_t type) { vlcDetach(events, type, onMediaEvent, state); });
    }
    player->playerEvents = nullptr;
    if (player->mediaEvents != nullptr) {
        for (libvlc_event_type_t type : kMediaEventTypes)
            vlcDetach(player->mediaEvents, type, onMediaEvent, state);
    }
    player->mediaEvents = nullptr;
    player->eventUser = nullptr;
}

// One callback takes the events of both the medium and the player. After the filters, one case
// updates the session's atomic fields, the controls or the tags, and a changed play state is
// reported at the end.
void onMediaEvent(const libvlc_event_t* event, void* user) {
    MediaCallbackScope scope;
    AppState* state = static_cast<AppState*>(user);
    if (state == nullptr || event == nullptr || !state->loop.running.load()) return;
    PlayerSession* player = state->player;
    if (player == nullptr) return;
    // A late event of a medium or player that the session no longer holds would otherwise change
    // the state of the current one.
    if (event->p_obj != player->media && event->p_obj != player->mediaPlayer) return;
    markActivity(state);
    // Compared after the switch, so a change is reported once per event, although onError stores
    // the play state twice.
    const int32_t playStateBefore = player->playState.load();

    switch (event->type) {
        case libvlc_MediaDurationChanged:
            onDurationChanged(state, player, event->u.media_duration_changed.new_duration);
            break;
        case libvlc_MediaMetaChanged:
            onMetaChanged(state, player, event->u.media_meta_changed.meta_type);
            break;
        case libvlc_MediaParsedChanged:
            onParsedChanged(state, player);
            break;
        case libvlc_MediaStateChanged:
            // The event carries the player's new state; asking the player
            // for it would be a call into libvlc from its own thread.
            if (event->u.media_state_changed.new_state == libvlc_Ended) markEnd(player);
            break;
        case libvlc_MediaPlayerPlaying:
            showTransport(state, true, true);
            player->playState.store(kPlayPlaying);
            schedule(state, kActionStreamInfo1, 500);
            break;
        case libvlc_MediaPlayerPaused:
            showTransport(state, true, false);
            player->playState.store(kPlayPaused);
            break;
        case libvlc_MediaPlayerStopped:
            onStopped(state);
            break;
        case libvlc_MediaPlayerESAdded:
        case libvlc_MediaSubItemAdded:
            // A stream or sub-item shows that libvlc got something out of the medium: reaching the
            // end then no longer counts as an error, and the count of failures in a row starts
            // over.
            player->streamsSeen.fetch_add(1);
            player->failuresInARow.store(0);
            break;
        case libvlc_MediaPlayerEndReached:
            // libvlc "plays" some files it cannot read (a text file named
            // .mp4) to their end without a single stream: that is an error.
            if (player->streamsSeen.load() == 0) {
                onError(state, player);
                break;
            }
            if (player->playState.load() == kPlayEnded) schedule(state, kActionTrackEnded, 0);
            markEnd(player);
            break;
        case libvlc_MediaPlayerEncounteredError:
            onError(state, player);
            break;
        case libvlc_MediaPlayerPositionChanged: {
            float position = event->u.media_player_position_changed.new_position;
            // Written as a negated comparison so that NaN, which fails every comparison of this
            // kind, becomes 0 too.
            if (!(position >= 0.0f)) position = 0.0f;
            if (position > 1.0f) position = 1.0f;
            // Until a cued medium plays libvlc says 0; the cued place stays shown.
            if (player->cuedMs.load() >= 0) {
                // With a cue of 30000 ms a report of 0.0 is dropped and the shown place stays; a
                // report of 0.25 clears the cue with -1 and is stored.
                if (position <= 0.0f) break;
                player->cuedMs.store(-1);
            }
            player->position.store(position);
            break;
        }
        case libvlc_MediaPlayerTitleChanged:
            schedule(state, kActionStreamInfo1, 100);
            schedule(state, kActionStreamInfo2, 750);
            schedule(state, kActionStreamInfo3, 2000);
            break;
        default:
            break;
    }
    if (player->playState.load() != playStateBefore) notifyPlayerState(state);
}

#include "media/media_open.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/main_loop.h"
#include "core/notify.h"
#include "media/media_library.h"
#include "media/video_sink.h"
#include "media/vlc_ops.h"
#include "platform/platform.h"
#include "playlist/fs_model.h"
#include "playlist/path_hash.h"
#include "playlist/playlist.h"
#include "playlist/text.h"

namespace {

// The stored options of the first entry with this path (duplicates share
// the first one's).
const char* entryOptions(Playlist* playlist, const char* path, char* buffer, size_t len) {
    buffer[0] = '\0';
    const int index = playlistHashToIndex(playlist, playlistKeyOf(playlist, path));
    if (index >= 0) playlistGetOptions(playlist, index, buffer, len);
    return buffer;
}

// Holds mediaMutex, the lock that serialises media changes. It comes before
// the session's own lock.
class MediaChange {
public:
    explicit MediaChange(AppState* state) : mutex_(state->mediaMutex) {
        if (mutex_ != nullptr && !mutexLock(mutex_)) mutex_ = nullptr;
    }
    ~MediaChange() {
        if (mutex_ != nullptr) mutexUnlock(mutex_);
    }
    MediaChange(const MediaChange&) = delete;
    MediaChange& operator=(const MediaChange&) = delete;

private:
    PlatMutex* mutex_;
};

// Playback stopped at a track that could not be played: the media controls
// come up and name it (its title, else its file name) until the next open.
void showFailure(AppState* state, Playlist* playlist, int index) {
    PlayerSession* player = state->player;
    char path[kPathMax] = "";
    char title[kTextMax] = "";
    if (playlist != nullptr && index >= 0) {
        playlistGetPath(playlist, index, path, sizeof path);
        playlistGetTitle(playlist, index, title, sizeof title);
    }
    const char* slash = std::strrchr(path, '/');
    const char* name = title[0] != '\0' ? title : slash != nullptr ? slash + 1 : path;
    char text[kPathMax + 32];
    if (name[0] != '\0')
        std::snprintf(text, sizeof text, "could not play '%s'", name);
    else
        std::snprintf(text, sizeof text, "could not play the track");
    textCopy(player->failureText, sizeof player->failureText, text);  // whole characters
    player->failureShown.store(true);
    notifyShowPage(state, kPagePrimaryControl);
}

}  // namespace

int playEntry(AppState* state, Playlist* playlist, int index) {
    if (playlist == nullptr || index < 0) return 0;
    char path[kPathMax];
    if (playlistGetPath(playlist, index, path, sizeof path)[0] == '\0') return 0;
    // Pictures, discs and every location count as video; the Browser then
    // lists videos, else audio files.
    const bool visual = isVisualMedia(path);
    state->audioOnly = visual ? 0 : 1;
    // The Browser then lists what plays: its filter icon and its list change
    // together, the folder shown stays.
    const bool held = lockRender(state);
    BrowserModel* browser = state->library.browser;
    const int filter = visual ? kFilterVideo : kFilterAudio;
    if (browser != nullptr && browser->filterId != filter) {
        setFilter(browser, filter);
        refreshTree(browser, browser->current);
    }
    if (held) unlockRender(state);
    char options[kTextMax];
    entryOptions(playlist, path, options, sizeof options);
    {
        MediaChange change(state);
        if (playerOpenAndPlay(state, path, options) == 0) return 0;
    }
    mediaPlayingChanged(state, playlist, index);
    return 1;
}

int playRandomEntry(AppState* state, Playlist* playlist) {
    const int count = playlistGetCount(playlist);
    if (count <= 0) return 0;
    int index = std::rand() % count;
    if (index >= count) index = 0;
    mediaSetPlayingIndex(playlist, index);
    return playEntry(state, playlist, index);
}

void trackEnded(AppState* state) {
    if (!state->loop.running.load()) return;
    PlayerSession* player = state->player;
    const bool failed = player->trackFailed.exchange(false);
    const int failures = failed ? player->failuresInARow.fetch_add(1) + 1 : 0;
    Playlist* playlist = mediaPlayingPlaylist(state);
    const int failedIndex = mediaPlayingIndex(playlist);
    playerStop(player);
    // Videos and streams end where they are; a track that could not be
    // played at all is passed over, whatever it is.
    if (!failed && state->audioOnly != 1) return;
    const int count = playlistGetCount(playlist);
    // Nothing left, or every track failed in turn (random play would go
    // round them for ever): say which one failed.
    if (playlist == nullptr || (failed && failures >= count)) {
        if (failed) showFailure(state, playlist, failedIndex);
        return;
    }
    int index = mediaPlayingIndex(playlist);
    if (!state->randomPlay && index >= count - 1) {  // the last track: playback ends here
        if (failed) showFailure(state, playlist, failedIndex);
        return;
    }
    player->openPassesOver.store(failed);
    int played = 0;
    if (state->randomPlay) {
        played = playRandomEntry(state, playlist);
        index = mediaPlayingIndex(playlist);
    } else {
        ++index;
        if (index >= count || index < 0) index = 0;
        mediaSetPlayingIndex(playlist, index);
        played = playEntry(state, playlist, index);
    }
    player->openPassesOver.store(false);
    if (!played && failed) showFailure(state, playlist, index);
    mediaPlayingChanged(state, playlist, index);
}

void restartInPlace(AppState* state) {
    PlayerSession* player = state->player;
    MediaChange change(state);  // the whole reopening is one media change
    PlayerLock lock(player);
    char path[kPathMax];
    int index = 0;
    if (!mediaPlayingTrack(state, path, sizeof path, &index)) return;
    const int volume = player->volume.load();
    if (player->playState.load() > kPlayStopped) playerSetVolume(player, 0);
    const float position = vlcPlayerGetPosition(player);
    // A medium still cued (the start-up resume) is reopened cued at its
    // place, paused; libvlc's position of it is still 0.
    const int64_t cued = player->cuedMs.load();
    playerStop(player);
    clearVideoFrames(state);
    char options[kTextMax];
    entryOptions(mediaPlayingPlaylist(state), path, options, sizeof options);
    if (cued >= 0) playerCueNextOpen(player, cued);
    playerOpenAndPlay(state, path, options);
    if (cued < 0) vlcPlayerSetPosition(player, position);
    if (player->playState.load() > kPlayStopped) playerSetVolume(player, volume < 0 ? 0 : volume);
}

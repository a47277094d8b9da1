#include "media/media_open.h"

#include <cstdlib>

#include "core/main_loop.h"
#include "media/media_library.h"
#include "media/video_sink.h"
#include "media/vlc_ops.h"
#include "platform/platform.h"
#include "playlist/fs_model.h"
#include "playlist/path_hash.h"
#include "playlist/playlist.h"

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

}  // namespace

int playEntry(AppState* state, Playlist* playlist, int index) {
    if (playlist == nullptr || index < 0) return 0;
    char path[kPathMax];
    if (playlistGetPath(playlist, index, path, sizeof path)[0] == '\0') return 0;
    // Pictures, discs and every location count as video; the Browser then
    // lists videos, else audio files.
    const bool visual = isVisualMedia(path);
    state->audioOnly = visual ? 0 : 1;
    const bool held = lockRender(state);
    if (state->library.browser != nullptr)
        setFilter(state->library.browser, visual ? kFilterVideo : kFilterAudio);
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
    playerStop(player);
    if (state->audioOnly != 1) return;
    Playlist* playlist = mediaPlayingPlaylist(state);
    if (playlist == nullptr) return;
    if (state->randomPlay) {
        playRandomEntry(state, playlist);
        mediaPlayingChanged(state, playlist, mediaPlayingIndex(playlist));
        return;
    }
    const int count = playlistGetCount(playlist);
    int index = mediaPlayingIndex(playlist);
    if (index >= count - 1) return;  // the last track: playback ends here
    ++index;
    if (index >= count || index < 0) index = 0;
    mediaSetPlayingIndex(playlist, index);
    playEntry(state, playlist, index);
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

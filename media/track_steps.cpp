/*
 * Moves playback within a playlist and starts it when idle. Each function settles on an index,
 * stores it as the playing index, hands the entry to playEntry and then reports it through
 * mediaPlayingChanged. The index is stored before playEntry runs, so it stays moved even if
 * playback fails.
 */
#include "media/track_steps.h"

#include "media/media_library.h"
#include "media/media_open.h"
#include "media/player_session.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"

// Both steps wrap around the playing playlist; with none nothing happens.
void trackStepPrevious(AppState* state) {
    Playlist* playlist = mediaPlayingPlaylist(state);
    if (playlist == nullptr) return;
    int index = mediaPlayingIndex(playlist) - 1;
    // With three entries, index 0 steps to -1 and wraps to 2; an empty playlist gives -1, which is
    // stored before the return below.
    if (index < 0) index = playlistGetCount(playlist) - 1;
    mediaSetPlayingIndex(playlist, index);
    if (index < 0) return;
    playEntry(state, playlist, index);
    mediaPlayingChanged(state, playlist, index);
}

void trackStepNext(AppState* state) {
    Playlist* playlist = mediaPlayingPlaylist(state);
    if (playlist == nullptr) return;
    int index = mediaPlayingIndex(playlist) + 1;
    if (index >= playlistGetCount(playlist)) index = 0;
    mediaSetPlayingIndex(playlist, index);
    if (index < 0) return;
    playEntry(state, playlist, index);
    mediaPlayingChanged(state, playlist, index);
}

int trackPlayCurrent(AppState* state) {
    PlayerSession* player = state->player;
    if (player == nullptr) return 0;
    // An existing media player is resumed without consulting any playlist.
    if (player->mediaPlayer != nullptr) {
        playerPlay(player);
        return 1;
    }
    Playlist* playlist = mediaPlayingPlaylist(state);
    if (playlist == nullptr) {
        // Nothing played yet: the playlist on show becomes the playing one.
        playlist = playlistManagerGet(mediaPlaylists(state), state->library.displayedPlaylist);
        // Set only after the lookup succeeds, so a failed one leaves the old value; an empty
        // playlist still becomes the playing one.
        if (playlist != nullptr) state->library.playingPlaylist = state->library.displayedPlaylist;
    }
    if (playlist == nullptr || playlistGetCount(playlist) <= 0) return 0;
    int index = mediaPlayingIndex(playlist);
    // Catches an unmarked entry and an index left beyond a shortened playlist.
    if (index < 0 || index >= playlistGetCount(playlist)) index = 0;
    mediaSetPlayingIndex(playlist, index);
    if (playEntry(state, playlist, index) != 1) return 0;
    mediaPlayingChanged(state, playlist, index);
    return 1;
}

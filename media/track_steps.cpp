/*
 * Moves the playing playlist one entry back or forward. Each step stores the wrapped index as the
 * playing one before it starts that entry and reports the change.
 */
#include "media/track_steps.h"

#include "media/media_library.h"
#include "media/media_open.h"
#include "playlist/playlist.h"

// Both steps wrap around the playing playlist; with none nothing happens.
void trackStepPrevious(AppState* state) {
    Playlist* playlist = mediaPlayingPlaylist(state);
    if (playlist == nullptr) return;
    int index = mediaPlayingIndex(playlist) - 1;
    // With five entries, stepping back from 0 gives -1, which wraps to 4. An empty playlist stays
    // at -1 and starts nothing.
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

/*
 * Answers which playlist and track are playing, from the library kept in AppState.
 * library.playingPlaylist picks the slot in the manager, and view->playing of that playlist picks
 * the entry. The index is read and written under the playlist's lock, and a lock that fails is
 * treated as having no playlist.
 */
#include "media/media_library.h"

#include "core/notify.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"
#include "ui/notices.h"

PlaylistManager* mediaPlaylists(AppState* state) {
    return state->library.playlists;
}
TrackTagStore* mediaTagStore(AppState* state) {
    return state->library.tagStore;
}
NoticeList* mediaNoticeList(AppState* state) {
    return state->ui.trackNotices;
}

Playlist* mediaPlayingPlaylist(AppState* state) {
    PlaylistManager* manager = mediaPlaylists(state);
    if (manager == nullptr || state->library.playingPlaylist < 0) return nullptr;
    return playlistManagerGet(manager, state->library.playingPlaylist);
}

int mediaPlayingIndex(Playlist* playlist) {
    if (!playlistLock(playlist)) return -1;
    const int index = playlist->view != nullptr ? playlist->view->playing : -1;
    playlistUnlock(playlist);
    return index;
}

void mediaSetPlayingIndex(Playlist* playlist, int index) {
    if (!playlistLock(playlist)) return;
    if (playlist->view != nullptr) playlist->view->playing = index;
    playlistUnlock(playlist);
}

void mediaPlayingChanged(AppState* state, Playlist* playlist, int index) {
    if (playlistLock(playlist)) {
        // An index outside the list, such as 5 among 5 entries, leaves the old mark in place.
        if (playlist->view != nullptr && index >= 0 && index < playlistGetCount(playlist))
            playlist->view->playing = index;
        playlistUnlock(playlist);
    }
    // Posted after the unlock, and even when nothing was marked.
    notifyPlayingTrack(state, playlist, index);
}

bool mediaPlayingTrack(AppState* state, char* path, size_t len, int* index) {
    if (len > 0) path[0] = '\0';
    *index = -1;
    PlaylistManager* manager = mediaPlaylists(state);
    // The manager's lock is taken before the playlist's and given back after it; keep that order.
    if (manager == nullptr || len == 0 || !playlistManagerLock(manager)) return false;
    bool known = false;
    Playlist* playlist = mediaPlayingPlaylist(state);
    if (playlistLock(playlist)) {
        const int playing = playlist->view != nullptr ? playlist->view->playing : -1;
        // An empty path counts as unknown, so *index stays -1.
        if (playing >= 0 && playlistGetPath(playlist, playing, path, len)[0] != '\0') {
            *index = playing;
            known = true;
        }
        playlistUnlock(playlist);
    }
    playlistManagerUnlock(manager);
    return known;
}

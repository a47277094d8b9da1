// The library as the commands see it: the displayed playlist, numbered
// playlists, view indices, copying tracks, and moving the pages.
#include "console/console_internal.h"
#include "core/pages.h"
#include "pages/playlist_page.h"
#include "pages/playlists_page.h"
#include "pages/shelf_page.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/text.h"

// Gives the console commands shared helpers for finding playlists, reading and writing their view
// state, copying tracks and moving pages. A typed playlist number becomes a manager slot through
// nthPlaylistSlot, while the selected and playing indices pass through viewWord and setViewWord,
// which hold the playlist's lock for the access. followPlaylistSlot changes the displayed playlist
// and keeps the manager's view and the playlists page in step with it. When there is no library,
// the lookups answer null, 0 or -1 instead of reporting an error.
Playlist* consoleDisplayed(AppState* state) {
    if (state->library.playlists == nullptr) return nullptr;
    playlistManagerLock(state->library.playlists);
    Playlist* playlist = playlistPageDisplayed(state);
    playlistManagerUnlock(state->library.playlists);
    return playlist;
}

int nthPlaylistSlot(AppState* state, long n) {
    // A number past the playlists names none, however large it is typed.
    if (state->library.playlists == nullptr || n < 1 || n > playlistTotal(state)) return -1;
    // The walk starts at -1, one before slot 0, so n = 1 takes one step to the first playlist and
    // n = 3 takes three.
    int slot = -1;
    for (long i = 0; i < n; ++i) {
        slot = playlistManagerNext(state->library.playlists, slot);
        if (slot < 0) return -1;
    }
    return slot;
}

int playlistTotal(AppState* state) {
    return state->library.playlists != nullptr ? playlistManagerGetTotal(state->library.playlists)
                                               : 0;
}

namespace {
// One index word of the playlist's view state, read or written under its lock.
int viewWord(Playlist* playlist, int32_t PlaylistViewState::*word) {
    // Stays -1 when the lock is refused or the playlist has no view state, which callers read as
    // no track.
    int index = -1;
    if (playlistLock(playlist)) {
        if (playlist->view != nullptr) index = playlist->view->*word;
        playlistUnlock(playlist);
    }
    return index;
}

void setViewWord(Playlist* playlist, int32_t PlaylistViewState::*word, int index) {
    if (!playlistLock(playlist)) return;
    if (playlist->view != nullptr) playlist->view->*word = index;
    playlistUnlock(playlist);
}
}  // namespace

int viewSelected(Playlist* playlist) {
    return viewWord(playlist, &PlaylistViewState::selected);
}

int viewPlaying(Playlist* playlist) {
    return viewWord(playlist, &PlaylistViewState::playing);
}

void setViewSelected(Playlist* playlist, int index) {
    setViewWord(playlist, &PlaylistViewState::selected, index);
}

void setViewPlaying(Playlist* playlist, int index) {
    setViewWord(playlist, &PlaylistViewState::playing, index);
}

int copyTrack(Playlist* from, int index, Playlist* to) {
    char path[kTextMax];
    char title[kTextMax];
    // An entry without a path cannot be copied; -1 goes back before anything is added to `to`.
    if (playlistGetPath(from, index, path, sizeof path)[0] == '\0') return -1;
    playlistGetTitle(from, index, title, sizeof title);
    const int added = playlistAdd(to, path);
    if (added >= 0 && title[0] != '\0') playlistSetTitle(to, added, title, true);
    return added;
}

void showIfOpen(AppState* state, PageId page) {
    if (pageIsOpen(state, page)) showPage(state, page);
}

void showAloneIfOpen(AppState* state, PageId page) {
    if (!pageIsOpen(state, page)) return;
    // The overlay is cleared first, so the page does not come up underneath it.
    setOverlay(state, kPageNone);
    showPage(state, page);
}

void overlayIfOpen(AppState* state, PageId page) {
    if (pageIsOpen(state, page)) setOverlay(state, page);
}

void followPlaylistSlot(AppState* state, int slot) {
    // A slot without a playlist leaves the view, the displayed slot and the page as they were.
    if (state->library.playlists == nullptr ||
        playlistManagerGet(state->library.playlists, slot) == nullptr)
        return;
    playlistManagerLock(state->library.playlists);
    if (state->library.playlists->view != nullptr) state->library.playlists->view->selected = slot;
    playlistManagerUnlock(state->library.playlists);
    state->library.displayedPlaylist = slot;
    playlistsPageMoveTo(state, slot);  // the playlists shelf moves with it
}

void followSelectedTrack(AppState* state) {
    const int selected = viewSelected(consoleDisplayed(state));
    if (selected < 0) return;
    // Shown, the shelf glides there; otherwise it is there when it is shown.
    if (currentPage(state) == kPageAlbumShelf) {
        albumShelfFollow(state, selected);
    } else {
        shelfMoveTo(state, kPageAlbumShelf, selected);
    }
}

void refreshPlaylistsShelf(AppState* state, int slot) {
    // A negative slot refreshes the shelf where it stands, while 0 and up also names the playlist
    // to move it to.
    if (slot < 0) {
        shelfRefresh(state, kPagePlaylistsShelf);
    } else {
        shelfMoveTo(state, kPagePlaylistsShelf, slot);
    }
}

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

Playlist* consoleDisplayed(AppState* state) {
    if (state->library.playlists == nullptr) return nullptr;
    playlistManagerLock(state->library.playlists);
    Playlist* playlist = playlistPageDisplayed(state);
    playlistManagerUnlock(state->library.playlists);
    return playlist;
}

int nthPlaylistSlot(AppState* state, int n) {
    if (state->library.playlists == nullptr || n < 1) return -1;
    int slot = -1;
    for (int i = 0; i < n; ++i) {
        slot = playlistManagerNext(state->library.playlists, slot);
        if (slot < 0) return -1;
    }
    return slot;
}

int playlistTotal(AppState* state) {
    return state->library.playlists != nullptr ? playlistManagerGetTotal(state->library.playlists)
                                               : 0;
}

int viewSelected(Playlist* playlist) {
    int index = -1;
    if (playlistLock(playlist)) {
        if (playlist->view != nullptr) index = playlist->view->selected;
        playlistUnlock(playlist);
    }
    return index;
}

int viewPlaying(Playlist* playlist) {
    int index = -1;
    if (playlistLock(playlist)) {
        if (playlist->view != nullptr) index = playlist->view->playing;
        playlistUnlock(playlist);
    }
    return index;
}

void setViewSelected(Playlist* playlist, int index) {
    if (!playlistLock(playlist)) return;
    if (playlist->view != nullptr) playlist->view->selected = index;
    playlistUnlock(playlist);
}

void setViewPlaying(Playlist* playlist, int index) {
    if (!playlistLock(playlist)) return;
    if (playlist->view != nullptr) playlist->view->playing = index;
    playlistUnlock(playlist);
}

int copyTrack(Playlist* from, int index, Playlist* to) {
    char path[kTextMax];
    char title[kTextMax];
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
    setOverlay(state, kPageNone);
    showPage(state, page);
}

void overlayIfOpen(AppState* state, PageId page) {
    if (pageIsOpen(state, page)) setOverlay(state, page);
}

void followPlaylistSlot(AppState* state, int slot) {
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
    if (slot < 0) {
        shelfRefresh(state, kPagePlaylistsShelf);
    } else {
        shelfMoveTo(state, kPagePlaylistsShelf, slot);
    }
}

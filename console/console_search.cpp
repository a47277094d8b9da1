// Finding tracks by text: in the displayed playlist from the selection on,
// or across the playlists from the displayed one upwards.
#include "console/console_internal.h"
#include "media/media_open.h"
#include "pages/playlist_page.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"

namespace {
// A negative field means a search without a chosen field; otherwise only that field is searched.
int findIn(AppState* state, Playlist* playlist, int field, const std::string& text, int start) {
    if (field < 0) return playlistSearch(playlist, state->library.tagStore, text.c_str(), start);
    return playlistSearchBy(playlist, state->library.tagStore, field, text.c_str(), start);
}
}  // namespace

// Repeating the same search steps onwards, because each hit becomes the selection and the next
// search begins one track after it. Returns the track index, or -1 when nothing is found.
int searchDisplayed(AppState* state, int field, const std::string& text) {
    Playlist* playlist = consoleDisplayed(state);
    if (playlist == nullptr || playlistGetCount(playlist) == 0 || text.empty()) return -1;
    int start = viewSelected(playlist) + 1;
    // After the last track the search starts over: with 10 tracks and index 9 selected, start is
    // 10 and becomes 0. No selection, -1, gives 0 directly.
    if (start < 0 || start >= playlistGetCount(playlist)) start = 0;
    const int index = findIn(state, playlist, field, text, start);
    if (index < 0) return -1;
    setViewSelected(playlist, index);
    playlistPageScrollTo(state, index);
    const PageId page = currentPage(state);
    // On these two pages a hit starts playing at once; on others the track is only selected and
    // metadata is requested for it and those after it.
    if (page == kPageVideo || page == kPagePrimaryControl) {
        state->library.playingPlaylist = playlistManagerIndexOf(state->library.playlists, playlist);
        setViewPlaying(playlist, index);
        playEntry(state, playlist, index);
    } else {
        playlistPageRequestMeta(state, playlist, index, index + 10);
    }
    return index;
}

// Goes upwards through the slots and does not wrap, so playlists below the displayed one are not
// searched. The result is the track index; the slot of the hit is left in displayedPlaylist.
int searchAllPlaylists(AppState* state, PlaylistManager* manager, int field,
                       const std::string& text) {
    if (manager == nullptr || text.empty()) return -1;
    int slot = state->library.displayedPlaylist;
    // The displayed slot may be empty, in which case the search starts at the next occupied one.
    if (playlistManagerGet(manager, slot) == nullptr) slot = playlistManagerNext(manager, slot);
    for (; slot >= 0; slot = playlistManagerNext(manager, slot)) {
        Playlist* playlist = playlistManagerGet(manager, slot);
        if (playlist == nullptr || playlistGetCount(playlist) == 0) continue;
        // Each playlist is searched from its first track, whatever is selected in it, so repeating
        // the search finds the same track again.
        const int index = findIn(state, playlist, field, text, 0);
        if (index < 0) continue;
        // The displayed playlist must change first, as playlistPageScrollTo is given only a track
        // index and no playlist.
        followPlaylistSlot(state, slot);
        setViewSelected(playlist, index);
        playlistPageScrollTo(state, index);
        playlistPageRequestMeta(state, playlist, index, index + 10);
        if (currentPage(state) == kPagePlaylists) showPage(state, kPagePlaylist);
        return index;
    }
    return -1;
}

// Where a file handed over by a second launch goes: the end of the playing
// playlist, or the displayed one when nothing plays.
#include "console/console_internal.h"
#include "pages/playlist_page.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "ui/notices.h"

int consoleQueuePath(AppState* state, const char* path) {
    PlaylistManager* manager = state->library.playlists;
    if (manager == nullptr || path == nullptr) return -1;
    Playlist* target = playlistManagerGet(manager, state->library.playingPlaylist);
    if (target == nullptr) target = consoleDisplayed(state);
    if (target == nullptr) return -1;
    const int index = playlistAdd(target, path);
    if (index < 0) return -1;
    setViewSelected(target, index);
    playlistSetTitle(target, index, path, true);
    playlistPageReset(state, target, index);
    postStatus(&state->ui, "Queued track #%i: %s", index + 1, path);
    return index;
}

// Commands that move between pages: close, open, playing and selected.
#include "console/console_internal.h"
#include "core/main_loop.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"

namespace {
constexpr int kShelfWaitMs = 500;
}  // namespace

QRB_COMMAND(cmdClose) {
    (void)args, (void)length, (void)arg1, (void)arg2;
    setOverlay(state, kPageNone);
    showPage(state, kPageVideo);
}

QRB_COMMAND(cmdOpen) {
    (void)arg1, (void)arg2;
    const std::string path = stripSpaces(argText(args, length));
    if (!path.empty()) {
        consoleLoadPath(state, path, true);
        return;
    }
    showAloneIfOpen(state, kPageBrowser);
}

// arg2 1 ("playing"): the playing playlist is displayed at its playing
// track; arg2 2 ("selected"): the album shelf follows the selection.
QRB_COMMAND(cmdPlaying) {
    (void)args, (void)length, (void)arg1;
    const PageId page = currentPage(state);
    if (arg2 == 2) {
        if (page == kPageAlbumShelf && viewSelected(consoleDisplayed(state)) >= 0)
            followSelectedTrack(state);
        return;
    }
    Playlist* playing =
        playlistManagerGet(state->library.playlists, state->library.playingPlaylist);
    if (playing == nullptr) return;
    setViewSelected(playing, viewPlaying(playing));
    followPlaylistSlot(state, state->library.playingPlaylist);
    if (page == kPagePlaylistsShelf) {
        waitForFrame(state, kShelfWaitMs);
        followSelectedTrack(state);
        waitForFrame(state, kShelfWaitMs);
        showIfOpen(state, kPageAlbumShelf);
    } else if (page == kPageAlbumShelf) {
        followSelectedTrack(state);
    }
}

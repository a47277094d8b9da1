// programsToPlaylist: a playlist of the programmes of the playing multiplex,
// each entry the multiplex's location with the option that picks one
// programme.
#include <cstdio>
#include <cstring>

#include "core/notify.h"
#include "media/media_actions.h"
#include "media/media_library.h"
#include "media/player_session.h"
#include "media/stream_info.h"
#include "platform/platform.h"
#include "playlist/playlist.h"
#include "playlist/playlist_manager.h"
#include "playlist/tag_store.h"

namespace {
// The playing entry's options without the brackets of a stored block.
void entryOptions(AppState* state, char* opts, size_t size) {
    // Set first, so that each early return leaves an empty string and callers can test the first
    // character.
    opts[0] = '\0';
    Playlist* playing = mediaPlayingPlaylist(state);
    const int index = mediaPlayingIndex(playing);
    if (playing == nullptr || index < 0) return;
    playlistGetOptions(playing, index, opts, size);
    if (opts[0] == '\0') return;
    // Drops the opening bracket by moving the rest one place to the left. The length counted from
    // the second character includes the terminator, so "<program=3>" becomes "program=3>", and the
    // cut below leaves "program=3".
    if (std::strchr(opts, '<') != nullptr) std::memmove(opts, opts + 1, std::strlen(opts));
    char* close = std::strrchr(opts, '>');
    if (close != nullptr) *close = '\0';
}
}  // namespace

// Reads the programme guide under the stream information's lock and fills a playlist named after
// the publisher tag, or after the location when there is none. An existing playlist of that name
// is emptied and used again, so repeated calls do not pile up entries.
void programsToPlaylist(AppState* state) {
    PlayerSession* player = state->player;
    StreamInfo* info = &player->info;
    PlaylistManager* manager = mediaPlaylists(state);
    TrackTagStore* store = mediaTagStore(state);
    if (manager == nullptr || !mutexLock(info->lock)) return;
    // A reference into the shared information, not a copy: the list and its names may be used only
    // until the lock is released, which is why the lock is held through the whole loop.
    const GuideState& guide = info->guide;
    char base[kTextMax];
    int playingIndex = 0;
    // With fewer than two programmes there is nothing to choose between.
    if (guide.list == nullptr || guide.count < 2 ||
        !mediaPlayingTrack(state, base, sizeof base, &playingIndex)) {
        mutexUnlock(info->lock);
        return;
    }
    char name[kTextMax] = "";
    if (store != nullptr) tagGetByPath(store, base, kTagPublisher, name, sizeof name);
    if (name[0] == '\0') std::snprintf(name, sizeof name, "%s", base);
    // The extra 16 bytes leave room for ",no-spu" behind options that fill their whole limit.
    char opts[kTextMax + 16];
    entryOptions(state, opts, kTextMax);
    if (player->spuCurrent == 0) std::strcat(opts, opts[0] != '\0' ? ",no-spu" : "no-spu");

    Playlist* playlist = playlistManagerFind(manager, name);
    if (playlist != nullptr)
        playlistClear(playlist);
    else
        playlist = playlistManagerCreate(manager, name);
    if (playlist == nullptr) {
        mutexUnlock(info->lock);
        return;
    }
    for (int p = 0; p < guide.count; ++p) {
        const GuideProgramme& programme = guide.list[p];
        if (programme.name == nullptr) continue;
        // Paths are cut at the library's limit, as every path is.
        char path[kTextMax];
        // With options "no-spu" and programme 5 the entry ends in " <no-spu,program=5>"; without
        // options it ends in " <program=5>".
        const int written = opts[0] != '\0' ? std::snprintf(path, sizeof path, "%s <%s,program=%i>",
                                                            base, opts, programme.number)
                                            : std::snprintf(path, sizeof path, "%s <program=%i>",
                                                            base, programme.number);
        if (written < 0) continue;
        const int i = playlistAdd(playlist, path);
        if (i < 0) continue;
        playlistSetTitle(playlist, i, programme.name, true);
        if (store != nullptr) {
            char position[16];
            // Positions are shown from 1, while playlistAdd returns an index from 0.
            std::snprintf(position, sizeof position, "%i", i + 1);
            tagAdd(store, path, kTagTitle, programme.name, true);
            tagAdd(store, path, kTagPath, path, true);
            tagAdd(store, path, kTagPosition, position, true);
        }
    }
    mutexUnlock(info->lock);
    const int slot = playlistManagerIndexOf(manager, playlist);
    // The page shows the playlist chosen here, so this is set before notifyShowPage is called.
    state->library.displayedPlaylist = slot;
    if (playlistLock(playlist)) {
        if (playlist->view != nullptr) playlist->view->selected = 0;
        playlistUnlock(playlist);
    }
    notifyShowPage(state, kPagePlaylist);
}

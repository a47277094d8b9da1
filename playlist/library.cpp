#include "playlist/library.h"

#include "playlist/m3u.h"
#include "playlist/playlist.h"
#include "playlist/playlist_load.h"
#include "playlist/playlist_manager.h"

int libraryCreateRoot(PlaylistManager* manager) {
    Playlist* root = playlistManagerCreate(manager, kRootPlaylistName);
    if (!root) return -1;
    playlistSetName(root, kRootPlaylistName);
    return playlistManagerIndexOf(manager, root);
}

LibraryRestore libraryRestore(PlaylistManager* manager, TrackTagStore* store, int rootSlot,
                              const char* path, PlaylistLoad* load) {
    LibraryRestore result{0, rootSlot};
    Playlist* root = playlistManagerGet(manager, rootSlot);
    PlaylistLoad ownLoad;
    if (!load) {
        playlistLoadInit(&ownLoad);
        load = &ownLoad;
    }
    result.tracks = playlistLoadFile(load, manager, root, store, path);
    result.displayed = libraryDropEmptyRoot(manager, rootSlot);
    return result;
}

int libraryDropEmptyRoot(PlaylistManager* manager, int rootSlot) {
    Playlist* root = playlistManagerGet(manager, rootSlot);
    if (root && playlistGetCount(root) == 0 && playlistManagerGetTotal(manager) > 1) {
        playlistManagerDelete(manager, root);
        return playlistManagerFirst(manager);
    }
    return rootSlot;
}

int librarySave(PlaylistManager* manager, TrackTagStore* store, const char* path) {
    if (!playlistManagerLock(manager)) return -1;
    // The manager lock keeps the slot layout from changing between the test
    // and the write.
    Playlist* first = playlistManagerGet(manager, playlistManagerFirst(manager));
    int result = 0;
    if (playlistGetCount(first) >= 1) {
        result = -1;
        PlaylistFile* file = playlistFileNew();
        if (file && playlistFileOpen(file, path, kM3uWrite) == 1) {
            int written = m3uWriteAll(file, manager, store);
            if (playlistFileClose(file)) result = written;
        }
        playlistFileFree(file);
    }
    playlistManagerUnlock(manager);
    return result;
}

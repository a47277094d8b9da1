#include "playlist/library.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/fs_replace.h"
#include "playlist/m3u.h"
#include "playlist/playlist.h"
#include "playlist/playlist_load.h"
#include "playlist/playlist_manager.h"

// A restore never cuts what a save of a full library wrote.
static_assert(kLoadMaxTracks >= kLibraryMaxTracks, "the library must read back whole");

namespace {
// Why the file at path, which exists, cannot be read: "" when it can.
std::string unreadableWhy(const char* path) {
    struct stat st {};
    if (lstat(path, &st) != 0) return std::strerror(errno);
    if (S_ISLNK(st.st_mode) && stat(path, &st) != 0) return "it is a link to a missing file";
    return "it is not a regular file";
}

// Nothing but an empty root playlist (or nothing at all). Manager lock held.
bool onlyEmptyRoot(PlaylistManager* manager) {
    const int total = playlistManagerGetTotal(manager);
    if (total == 0) return true;
    if (total > 1) return false;
    Playlist* first = playlistManagerGet(manager, playlistManagerFirst(manager));
    char name[kTextMax];
    return playlistGetCount(first) == 0 &&
           std::strcmp(playlistGetName(first, name, sizeof name), kRootPlaylistName) == 0;
}

int writeLibrary(PlaylistManager* manager, TrackTagStore* store, const char* path, int* error) {
    int result = kLibrarySaveFailed;
    int failure = ENOMEM;
    PlaylistFile* file = playlistFileNew();
    if (file && playlistFileOpen(file, path, kM3uWrite) == 1) {
        const int written = m3uWriteAll(file, manager, store);
        if (playlistFileClose(file)) result = written;
        failure = file->error;
    } else if (file) {
        failure = file->error;
        const FsTargetKind kind = fsTargetKind(path);
        if (kind == kFsTargetReadOnly || kind == kFsTargetOther) result = kLibrarySaveRefused;
    }
    playlistFileFree(file);
    if (error) *error = result < 0 ? failure : 0;
    return result;
}
}  // namespace

int libraryCreateRoot(PlaylistManager* manager) {
    Playlist* root = playlistManagerCreate(manager, kRootPlaylistName);
    if (!root) return -1;
    playlistSetName(root, kRootPlaylistName);
    return playlistManagerIndexOf(manager, root);
}

LibraryRestore libraryRestore(PlaylistManager* manager, TrackTagStore* store, int rootSlot,
                              const char* path, PlaylistLoad* load) {
    LibraryRestore result{0, rootSlot, kLibraryReplace, std::string()};
    Playlist* root = playlistManagerGet(manager, rootSlot);
    PlaylistLoad ownLoad;
    if (!load) {
        playlistLoadInit(&ownLoad);
        load = &ownLoad;
    }
    const FsTargetKind kind = fsTargetKind(path);
    if (kind == kFsTargetOther) {
        result.keep = kLibraryUnread;
        result.why = unreadableWhy(path);
        return result;
    }
    if (kind == kFsTargetMissing) return result;
    result.tracks = playlistLoadFile(load, manager, root, store, path);
    if (root && playlistGetCount(root) == 0 && playlistManagerGetTotal(manager) > 1) {
        playlistManagerDelete(manager, root);
        result.displayed = playlistManagerFirst(manager);
    }
    char cut[256];
    if (load->readError != 0) {
        result.keep = kLibraryUnread;
        result.why = std::strerror(load->readError);
    } else if (load->cut & kLoadCutQuit) {
        result.keep = kLibraryUnfinished;
        result.why = "a quit stopped its reading";
    } else if ((load->cut & ~kLoadCutRepeats) != 0) {
        // What was left out would be lost by a save over the file.
        result.keep = kLibraryUnread;
        result.why = (load->cut & kLoadCutFull) || !playlistLoadCutText(load, cut, sizeof cut)
                         ? "the library is full"
                         : cut;
    } else if (kind == kFsTargetReadOnly) {
        result.keep = kLibraryReadOnly;
        result.why = "it is read-only";
    }
    return result;
}

std::string libraryAsidePath(const char* path) {
    std::string aside = path ? path : "";
    const size_t slash = aside.rfind('/');
    const size_t dot = aside.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        aside.resize(dot);
    return aside + "-not-replaced.m3u8";
}

int librarySave(PlaylistManager* manager, TrackTagStore* store, const char* path, int* error) {
    if (error) *error = 0;
    if (!playlistManagerLock(manager)) return kLibrarySaveFailed;
    // The manager lock keeps the slot layout from changing between the test
    // and the write.
    int result = 0;
    if (!onlyEmptyRoot(manager) || fsTargetKind(path) != kFsTargetMissing)
        result = writeLibrary(manager, store, path, error);
    playlistManagerUnlock(manager);
    return result;
}

int librarySaveAside(PlaylistManager* manager, TrackTagStore* store, const char* path, int* error) {
    if (error) *error = 0;
    if (!playlistManagerLock(manager)) return kLibrarySaveFailed;
    int result = 0;
    if (!onlyEmptyRoot(manager)) result = writeLibrary(manager, store, path, error);
    playlistManagerUnlock(manager);
    return result;
}

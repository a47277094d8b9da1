#include "playlist/library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_set>
#include <vector>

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

// From here on the tracks other threads add are noted (in case the read is
// cut short), until notesEnd; adds of this thread are the read.
void notesBegin(PlaylistManager* manager) {
    LibraryAddNotes& notes = manager->count.notes;
    std::lock_guard<std::mutex> g(notes.lock);
    notes.added.clear();
    notes.reader = std::this_thread::get_id();
    notes.on.store(true, std::memory_order_release);
}

void notesEnd(PlaylistManager* manager) {
    LibraryAddNotes& notes = manager->count.notes;
    std::lock_guard<std::mutex> g(notes.lock);
    notes.on.store(false);
}

void notesClear(PlaylistManager* manager) {
    LibraryAddNotes& notes = manager->count.notes;
    std::lock_guard<std::mutex> g(notes.lock);
    std::vector<std::pair<Playlist*, TrackEntry*>>().swap(notes.added);
}

// The lines of the noted tracks still in their playlists, a section per run
// of one playlist, in the order they were added. Manager lock held.
int notedText(PlaylistManager* manager, TrackTagStore* store, std::string* out) {
    std::vector<std::pair<Playlist*, TrackEntry*>> noted;
    {
        LibraryAddNotes& notes = manager->count.notes;
        std::lock_guard<std::mutex> g(notes.lock);
        noted = notes.added;
    }
    // A playlist deleted since, or a track removed since, is not written.
    std::unordered_set<const Playlist*> live(manager->slots.begin(), manager->slots.end());
    std::unordered_set<const TrackEntry*> entries;
    for (const auto& n : noted) {
        if (!live.count(n.first) || !playlistLock(n.first)) continue;
        for (const TrackEntry* e : n.first->tracks)
            if (e == n.second) entries.insert(e);
        playlistUnlock(n.first);
    }
    int tracks = 0;
    for (size_t i = 0; i < noted.size();) {
        Playlist* playlist = noted[i].first;
        std::vector<const TrackEntry*> run;
        for (; i < noted.size() && noted[i].first == playlist; ++i)
            if (entries.count(noted[i].second)) run.push_back(noted[i].second);
        if (!run.empty()) tracks += m3uAppendSection(out, playlist, store, run);
    }
    return tracks;
}

// Replaces the file at path by its own bytes followed by text.
int appendToFile(const char* path, const std::string& text, int* error) {
    FsReplace save;
    if (!fsReplaceBegin(&save, path)) {
        *error = save.error;
        return save.error == EACCES || save.error == EEXIST ? kLibrarySaveRefused
                                                            : kLibrarySaveFailed;
    }
    bool ok = true;
    // The first step that fails gives the error; the later ones are skipped.
    auto step = [&](bool done, int why) {
        if (ok && !done) {
            *error = why;
            ok = false;
        }
        return ok;
    };
    const int in = open(path, O_RDONLY | O_CLOEXEC);
    step(in >= 0, errno);
    std::string chunk(1 << 20, '\0');
    char last = '\n';
    while (ok) {
        const ssize_t n = read(in, &chunk[0], chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            step(n == 0, errno);
            break;
        }
        last = chunk[static_cast<size_t>(n) - 1];
        step(fsWriteAll(save.fd, chunk.substr(0, static_cast<size_t>(n))), errno);
    }
    if (in >= 0) close(in);
    // The file's last line may lack its line end.
    if (ok) step(fsWriteAll(save.fd, (last == '\n' ? "" : "\r\n") + text), errno);
    if (ok) step(fsync(save.fd) == 0, errno);
    step(close(save.fd) == 0, errno);
    const bool placed = fsReplaceFinish(&save, ok);
    step(placed, save.error);
    return ok ? 0 : kLibrarySaveFailed;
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
    notesBegin(manager);
    result.tracks = playlistLoadFile(load, manager, root, store, path);
    notesEnd(manager);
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
        return result;  // the notes are what a save adds to the file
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
    // The library in memory holds the whole file: the notes are not needed.
    notesClear(manager);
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

int librarySaveNoted(PlaylistManager* manager, TrackTagStore* store, const char* path, int* error) {
    int failure = 0;
    if (!playlistManagerLock(manager)) return kLibrarySaveFailed;
    std::string text;
    const int tracks = notedText(manager, store, &text);
    playlistManagerUnlock(manager);
    const int result = tracks > 0 ? appendToFile(path, text, &failure) : 0;
    if (error) *error = failure;
    return result < 0 ? result : tracks;
}

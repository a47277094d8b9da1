#include "playlist/playlist.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "playlist/path_hash.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr uint8_t kHeapTitle = 1, kHeapOptions = 2;

// Frees what the entry holds on the heap; the entry's own block stays in
// the arena.
void entryFree(TrackEntry* e) {
    if (!e) return;
    if (e->heapText & kHeapTitle) free(e->title);
    if (e->heapText & kHeapOptions) free(e->options);
    e->title = e->options = nullptr;
    e->heapText = 0;
}

bool inRange(const Playlist* p, int index) {
    return index >= 0 && static_cast<size_t>(index) < p->tracks.size();
}

// Sets a text of the entry: the first one goes into the arena, one that
// replaces it onto the heap, so texts that keep changing (the metadata
// worker's) never pile up in the arena. Under the playlist's lock.
bool setText(Playlist* p, TrackEntry* e, char** slot, uint8_t heapBit, const char* value,
             bool overwrite) {
    if (*slot && !overwrite) return true;
    const size_t n = strlen(value) + 1;
    char* copy = *slot ? static_cast<char*>(malloc(n)) : arenaTake(&p->arena, n);
    if (!copy) return false;
    memcpy(copy, value, n);
    if (e->heapText & heapBit) free(*slot);
    if (*slot) {
        e->heapText |= heapBit;
    } else {
        e->heapText &= static_cast<uint8_t>(~heapBit);
    }
    *slot = copy;
    return true;
}

}  // namespace

Playlist* playlistNew(const char* name) {
    auto* p = new (std::nothrow) Playlist();
    if (!p) return nullptr;
    p->view = static_cast<PlaylistViewState*>(calloc(1, sizeof(PlaylistViewState)));
    if (!p->view) {
        delete p;
        return nullptr;
    }
    p->view->selected = -1;
    p->view->playing = -1;
    p->view->followed = -2;
    textCopy(p->name, kTextMax, name);
    return p;
}

void playlistFree(Playlist* playlist) {
    if (!playlist) return;
    playlist->lock.lock();
    for (TrackEntry* e : playlist->tracks) entryFree(e);
    playlist->tracks.clear();
    arenaRelease(&playlist->arena);
    free(playlist->view);
    playlist->lock.unlock();
    delete playlist;
}

bool playlistLock(Playlist* playlist) {
    if (!playlist) return false;
    playlist->lock.lock();
    return true;
}

void playlistUnlock(Playlist* playlist) {
    if (playlist) playlist->lock.unlock();
}

int playlistAdd(Playlist* playlist, const char* path) {
    return playlistAddHashed(playlist, path, path ? pathHash(path) : 0);
}

int playlistAddHashed(Playlist* playlist, const char* path, uint32_t hash) {
    if (!playlist || !path || !*path) return -1;
    size_t n = strlen(path);
    if (n >= kPathMax) return -1;
    Guard g(playlist->lock);
    auto* e = reinterpret_cast<TrackEntry*>(
        arenaTake(&playlist->arena, sizeof(TrackEntry) + n + 1, alignof(TrackEntry)));
    if (!e) return -1;
    e->path = reinterpret_cast<char*>(e + 1);
    memcpy(e->path, path, n + 1);
    e->title = nullptr;
    e->options = nullptr;
    e->hash = hash;
    e->heapText = 0;
    try {
        playlist->tracks.push_back(e);
    } catch (const std::bad_alloc&) {
        return -1;  // the block stays in the arena until the playlist is freed
    }
    return static_cast<int>(playlist->tracks.size() - 1);
}

int playlistGetCount(Playlist* playlist) {
    if (!playlist) return 0;
    Guard g(playlist->lock);
    return static_cast<int>(playlist->tracks.size());
}

TrackEntry* playlistGetTrack(Playlist* playlist, int index) {
    if (!playlist) return nullptr;
    Guard g(playlist->lock);
    return inRange(playlist, index) ? playlist->tracks[index] : nullptr;
}

bool playlistSetTitle(Playlist* playlist, int index, const char* title, bool overwrite) {
    if (!playlist || !title) return false;
    Guard g(playlist->lock);
    if (!inRange(playlist, index)) return false;
    TrackEntry* e = playlist->tracks[index];
    return setText(playlist, e, &e->title, kHeapTitle, title, overwrite);
}

char* playlistGetTitle(Playlist* playlist, int index, char* buffer, size_t len) {
    if (!buffer || len == 0) return buffer;
    buffer[0] = '\0';
    if (!playlist) return buffer;
    Guard g(playlist->lock);
    if (inRange(playlist, index)) textCopy(buffer, len, playlist->tracks[index]->title);
    return buffer;
}

bool playlistSetOptions(Playlist* playlist, int index, const char* options, bool overwrite) {
    if (!playlist || !options) return false;
    Guard g(playlist->lock);
    if (!inRange(playlist, index)) return false;
    TrackEntry* e = playlist->tracks[index];
    return setText(playlist, e, &e->options, kHeapOptions, options, overwrite);
}

bool playlistGetOptions(Playlist* playlist, int index, char* buffer, size_t len) {
    if (buffer && len) buffer[0] = '\0';
    if (!playlist) return false;
    Guard g(playlist->lock);
    if (!inRange(playlist, index) || !playlist->tracks[index]->options) return false;
    textCopy(buffer, len, playlist->tracks[index]->options);
    return true;
}

char* playlistGetPath(Playlist* playlist, int index, char* buffer, size_t len) {
    if (!buffer || len == 0) return buffer;
    buffer[0] = '\0';
    if (!playlist) return buffer;
    Guard g(playlist->lock);
    if (inRange(playlist, index)) textCopy(buffer, len, playlist->tracks[index]->path);
    return buffer;
}

bool playlistSetName(Playlist* playlist, const char* name) {
    if (!playlist || !name || !*name) return false;
    Guard g(playlist->lock);
    textCopy(playlist->name, kTextMax, name);
    return true;
}

char* playlistGetName(Playlist* playlist, char* buffer, size_t len) {
    if (!buffer || len == 0) return buffer;
    buffer[0] = '\0';
    if (!playlist) return buffer;
    Guard g(playlist->lock);
    textCopy(buffer, len, playlist->name);
    return buffer;
}

uint32_t playlistGetHash(Playlist* playlist, int index) {
    if (!playlist) return 0;
    Guard g(playlist->lock);
    return inRange(playlist, index) ? playlist->tracks[index]->hash : 0;
}

int playlistHashToIndexFrom(Playlist* playlist, uint32_t hash, int start) {
    if (!playlist || hash == 0) return -1;
    Guard g(playlist->lock);
    if (!inRange(playlist, start)) return -1;
    for (size_t i = start; i < playlist->tracks.size(); ++i)
        if (playlist->tracks[i]->hash == hash) return static_cast<int>(i);
    return -1;
}

int playlistHashToIndex(Playlist* playlist, uint32_t hash) {
    if (!playlist) return -1;
    Guard g(playlist->lock);
    for (size_t i = 0; i < playlist->tracks.size(); ++i)
        if (playlist->tracks[i]->hash == hash) return static_cast<int>(i);
    return -1;
}

bool playlistMove(Playlist* playlist, int from, int to) {
    if (from == to) return true;
    if (!playlist) return false;
    Guard g(playlist->lock);
    if (!inRange(playlist, from) || !inRange(playlist, to)) return false;
    auto& t = playlist->tracks;
    if (from < to)
        std::rotate(t.begin() + from, t.begin() + from + 1, t.begin() + to + 1);
    else
        std::rotate(t.begin() + to, t.begin() + from, t.begin() + from + 1);
    return true;
}

bool playlistRemove(Playlist* playlist, int index) {
    if (!playlist) return false;
    Guard g(playlist->lock);
    if (!inRange(playlist, index)) return false;
    entryFree(playlist->tracks[index]);
    playlist->tracks.erase(playlist->tracks.begin() + index);
    return true;
}

int playlistPrune(Playlist* playlist, bool remove) {
    if (!playlist) return 0;
    Guard g(playlist->lock);
    int missing = 0;
    size_t kept = 0;
    auto& t = playlist->tracks;
    for (size_t i = 0; i < t.size(); ++i) {
        // Non-blocking so a FIFO named in a playlist cannot stall the prune.
        int fd = open(t[i]->path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        bool present = fd >= 0;
        if (present) close(fd);
        if (!present) {
            ++missing;
            if (remove) {
                entryFree(t[i]);
                continue;
            }
        }
        t[kept++] = t[i];
    }
    t.resize(kept);
    return missing;
}

void playlistClear(Playlist* playlist) {
    if (!playlist) return;
    Guard g(playlist->lock);
    for (TrackEntry* e : playlist->tracks) entryFree(e);
    playlist->tracks.clear();
    arenaRelease(&playlist->arena);
}

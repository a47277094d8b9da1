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

void entryFree(TrackEntry* e) {
    if (!e) return;
    free(e->title);
    free(e->options);
    free(e);  // the path lives in the same block
}

bool inRange(const Playlist* p, int index) {
    return index >= 0 && static_cast<size_t>(index) < p->tracks.size();
}

bool setText(char** slot, const char* value, bool overwrite) {
    if (*slot && !overwrite) return true;
    char* copy = textDup(value);
    if (!copy) return false;
    free(*slot);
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
    if (!playlist || !path || !*path) return -1;
    size_t n = strlen(path);
    if (n >= kTextMax) return -1;
    auto* e = static_cast<TrackEntry*>(malloc(sizeof(TrackEntry) + n + 1));
    if (!e) return -1;
    e->path = reinterpret_cast<char*>(e + 1);
    memcpy(e->path, path, n + 1);
    e->title = nullptr;
    e->options = nullptr;
    e->hash = pathHash(e->path);
    Guard g(playlist->lock);
    try {
        playlist->tracks.push_back(e);
    } catch (const std::bad_alloc&) {
        free(e);
        return -1;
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
    return setText(&playlist->tracks[index]->title, title, overwrite);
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
    return setText(&playlist->tracks[index]->options, options, overwrite);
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
}

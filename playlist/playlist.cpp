/*
 * Holds playlists as ordered lists of pointers to track entries, each list guarded by its own
 * recursive lock. An add first takes a place in the count the library's playlists share, then puts
 * entry and path in one arena block, gets the entry's key and appends it. Removing an entry frees
 * its heap texts and gives back its place, but the arena block stays until the playlist is cleared
 * or freed. The text getters copy into the caller's buffer under the lock, while playlistGetTrack
 * hands out the entry itself. Locks are taken playlist first, then the tag store's or the add
 * notes'.
 */
#include "playlist/playlist.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "playlist/path_hash.h"
#include "playlist/tag_store.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Bits of heapText, telling which texts came from malloc. Only those may go to free(); the others
// lie in the arena.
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

// Call with the playlist's lock held and keep it while the index is used, or the list may shrink
// in between.
bool inRange(const Playlist* p, int index) {
    return index >= 0 && static_cast<size_t>(index) < p->tracks.size();
}

// Sets a text of the entry: the first one goes into the arena, one that
// replaces it onto the heap, so texts that keep changing (the metadata
// worker's) never pile up in the arena. Under the playlist's lock.
bool setText(Playlist* p, TrackEntry* e, char** slot, uint8_t heapBit, const char* value,
             bool overwrite) {
    // True here means that the entry has a text, not that value was stored.
    if (*slot && !overwrite) return true;
    const size_t n = strlen(value) + 1;
    // The copy is made before the old text is freed, so running out of memory leaves the old text
    // in place, and value may even be the entry's own text.
    char* copy = *slot ? static_cast<char*>(malloc(n)) : arenaTake(&p->arena, n);
    if (!copy) return false;
    memcpy(copy, value, n);
    if (e->heapText & heapBit) free(*slot);
    // slot still holds the old pointer here, which tells a first text from a replacement. Setting
    // "A", "B", "C" in turn puts "A" in the arena with the bit clear, "B" on the heap with the bit
    // set, then "C" on the heap after freeing "B".
    if (*slot) {
        e->heapText |= heapBit;
    } else {
        e->heapText &= static_cast<uint8_t>(~heapBit);
    }
    *slot = copy;
    return true;
}

// The library's count gives back n tracks.
void countDown(Playlist* p, size_t n) {
    if (!p->library || n == 0) return;
    // fetch_sub gives the count before the change, so n is taken off again to compare the new one.
    // With a limit of 100, going from 100 to 99 clears said, and the next refusal is reported
    // again.
    if (p->library->tracks.fetch_sub(static_cast<int>(n)) - static_cast<int>(n) < p->library->limit)
        p->library->said.store(false);
}

// Takes room for one more track in the library; false (said once) when full.
bool countUp(Playlist* p) {
    LibraryCount* c = p->library;
    if (!c) return true;
    // Adding first and checking the old value lets only one of two threads have the last place: at
    // 99 of 100, one gets 99 and stays, the other gets 100 and takes its step back.
    if (c->tracks.fetch_add(1) < c->limit) return true;
    c->tracks.fetch_sub(1);
    // exchange lets a single thread through to make the call. The callback runs with the adding
    // playlist's lock held.
    if (!c->said.exchange(true) && c->full) c->full(c->user, c->limit);
    return false;
}

// An add by another thread than the one reading the library file. The
// entry is already in place: a note that cannot be made is not worth
// undoing the add for.
void noteAdd(Playlist* p, TrackEntry* e) {
    LibraryCount* library = p->library;
    // Looked at without the mutex first, so adds made while no notes are taken do not pay for it.
    if (library == nullptr || !library->notes.on.load(std::memory_order_acquire)) return;
    LibraryAddNotes& notes = library->notes;
    std::lock_guard<std::mutex> g(notes.lock);
    // Asked again under the mutex, since note taking may have ended while this thread waited.
    if (!notes.on.load() || std::this_thread::get_id() == notes.reader) return;
    try {
        notes.added.emplace_back(p, e);
    } catch (const std::bad_alloc&) {
    }
}

// The key of a new entry; its library's store makes it unique. Lock order:
// the playlist's lock (held), then the store's.
uint32_t keyFor(Playlist* p, const char* path, const PathHashes* hashes) {
    TrackTagStore* store = p->library ? p->library->store : nullptr;
    // Without a store nothing makes keys unique: two paths with the same pathHash share one.
    if (!store) return hashes ? hashes->hash : pathHash(path);
    tagStoreLock(store);
    const uint32_t key = hashes ? _tagKeyForHashes(store, path, *hashes) : _tagKeyFor(store, path);
    tagStoreUnlock(store);
    return key;
}

}  // namespace

// Chooses between store and plain hash as keyFor does, so a path is looked up by the same kind of
// key it was added with. A null playlist gives the plain hash.
uint32_t playlistKeyOf(Playlist* playlist, const char* path) {
    TrackTagStore* store = playlist && playlist->library ? playlist->library->store : nullptr;
    return store ? tagKeyOf(store, path) : pathHash(path);
}

Playlist* playlistNew(const char* name) {
    auto* p = new (std::nothrow) Playlist();
    if (!p) return nullptr;
    p->view = static_cast<PlaylistViewState*>(calloc(1, sizeof(PlaylistViewState)));
    if (!p->view) {
        delete p;
        return nullptr;
    }
    // calloc's zeros would be valid indexes, naming the first track as selected and playing.
    p->view->selected = -1;
    p->view->playing = -1;
    p->view->followed = -2;
    textCopy(p->name, kTextMax, name);
    return p;
}

void playlistFree(Playlist* playlist) {
    if (!playlist) return;
    // Waits for a call still running in another thread, but cannot hold off later ones: the caller
    // must see to it that nobody uses the playlist any more.
    playlist->lock.lock();
    for (TrackEntry* e : playlist->tracks) entryFree(e);
    countDown(playlist, playlist->tracks.size());
    playlist->tracks.clear();
    arenaRelease(&playlist->arena);
    free(playlist->view);
    // A mutex must not be destroyed while locked, so it is released before the delete.
    playlist->lock.unlock();
    delete playlist;
}

// False only for a null playlist, otherwise it waits. The lock is recursive, so its holder can go
// on calling the functions here.
bool playlistLock(Playlist* playlist) {
    if (!playlist) return false;
    playlist->lock.lock();
    return true;
}

void playlistUnlock(Playlist* playlist) {
    if (playlist) playlist->lock.unlock();
}

namespace {

// Returns the new entry's index, or -1 with the list unchanged. When hashes are given, their
// length must be the path's strlen: that many bytes and the terminator are copied without
// measuring again.
int add(Playlist* playlist, const char* path, const PathHashes* hashes) {
    if (!playlist || !path || !*path) return -1;
    const size_t n = hashes ? hashes->length : strlen(path);
    if (n >= kPathMax) return -1;
    Guard g(playlist->lock);
    if (!countUp(playlist)) return -1;
    // The path lies right behind the entry in the same block: "/a.mp3" takes sizeof(TrackEntry) +
    // 7 bytes. It therefore lives as long as the entry and is never freed by itself.
    auto* e = reinterpret_cast<TrackEntry*>(
        arenaTake(&playlist->arena, sizeof(TrackEntry) + n + 1, alignof(TrackEntry)));
    if (!e) {
        // The place was taken before the block, so each failure from here on has to give it back,
        // or the library would fill up with tracks that do not exist.
        countDown(playlist, 1);
        return -1;
    }
    e->path = reinterpret_cast<char*>(e + 1);
    memcpy(e->path, path, n + 1);
    e->title = nullptr;
    e->options = nullptr;
    e->hash = keyFor(playlist, e->path, hashes);
    e->heapText = 0;
    try {
        playlist->tracks.push_back(e);
    } catch (const std::bad_alloc&) {
        countDown(playlist, 1);
        return -1;  // the block stays in the arena until the playlist is freed
    }
    noteAdd(playlist, e);
    return static_cast<int>(playlist->tracks.size() - 1);
}

}  // namespace

int playlistAdd(Playlist* playlist, const char* path) {
    return add(playlist, path, nullptr);
}

int playlistAddHashed(Playlist* playlist, const char* path, PathHashes hashes) {
    return add(playlist, path, &hashes);
}

// Reads the shared count without a lock, so the answer may be out of date at once. countUp alone
// decides whether an add gets in.
bool playlistLibraryFull(Playlist* playlist) {
    return playlist && playlist->library &&
           playlist->library->tracks.load() >= playlist->library->limit;
}

int playlistGetCount(Playlist* playlist) {
    if (!playlist) return 0;
    Guard g(playlist->lock);
    return static_cast<int>(playlist->tracks.size());
}

// The lock is released on return. Where other threads may change the playlist, hold playlistLock
// around this call and the use of the entry: removing it frees its heap texts, clearing the
// playlist its memory.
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

// Empties the buffer first, so a bad index or null playlist reads as "". Returning the buffer lets
// the call stand inside an expression.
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

// The result tells an entry without options from one whose options are empty, which the buffer
// alone cannot.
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

// start itself is searched, so pass the last hit plus one to find the next. Once that runs past
// the end, the result is -1 and such a loop stops.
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

// to is the index the track ends up at. Equal indexes succeed before anything is checked.
bool playlistMove(Playlist* playlist, int from, int to) {
    if (from == to) return true;
    if (!playlist) return false;
    Guard g(playlist->lock);
    if (!inRange(playlist, from) || !inRange(playlist, to)) return false;
    auto& t = playlist->tracks;
    // Rotates just the span between the two places, leaving the rest alone. In A B C D, moving 0
    // to 2 gives B C A D, and moving 2 to 0 gives C A B D.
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
    // Later tracks move down by one, so indexes kept from before no longer match.
    playlist->tracks.erase(playlist->tracks.begin() + index);
    countDown(playlist, 1);
    return true;
}

// Returns how many files are missing, and takes them out only if remove is set. A file that exists
// but cannot be opened for reading counts as missing. The lock is held through all the opens, so a
// slow disk keeps other users of the playlist waiting.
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
        // Closes the gaps in place and in order; kept never passes i, so no unread entry is
        // overwritten. Of five tracks with 1 and 3 removed, 0, 2 and 4 land at 0, 1 and 2.
        t[kept++] = t[i];
    }
    // Must come before the resize, while t.size() is still the old count. Without remove the
    // difference is 0 and nothing is given back.
    countDown(playlist, t.size() - kept);
    t.resize(kept);
    return missing;
}

// Pointers from playlistGetTrack are dead after this, as the arena goes with the entries. The name
// and the view state are left as they were.
void playlistClear(Playlist* playlist) {
    if (!playlist) return;
    Guard g(playlist->lock);
    for (TrackEntry* e : playlist->tracks) entryFree(e);
    // Takes the size before the list is emptied, or nothing would be given back to the library.
    countDown(playlist, playlist->tracks.size());
    playlist->tracks.clear();
    arenaRelease(&playlist->arena);
}

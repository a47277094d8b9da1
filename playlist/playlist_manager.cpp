/*
 * Keeps a library's playlists in a slot array whose indices serve as their identifiers. The public
 * functions that touch the slots take the manager's recursive lock, so they can call one another
 * while holding it. Creating fills the lowest gap or appends a slot, while moving and deleting
 * shift neighbours and so renumber them. The playlists point back to the manager's shared track
 * count, which therefore has to outlive them. A returned pointer or slot number stays dependable
 * only while the caller holds playlistManagerLock, since another thread may delete or move
 * playlists.
 */
#include "playlist/playlist_manager.h"

#include <cstdlib>
#include <new>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;
constexpr int kFirstSlots = 16;

// Takes no lock itself: callers hold the manager's lock, or the size could change under them.
int capacity(const PlaylistManager* m) {
    return static_cast<int>(m->slots.size());
}

// Takes the playlist out of slot i: later slots move down, the last is nulled.
Playlist* takeOut(PlaylistManager* m, int i) {
    Playlist* p = m->slots[i];
    // Gaps move down along with the playlists and the array keeps its size: taking slot 1 from [A,
    // B, C, -] leaves [A, C, -, -].
    for (int k = i; k + 1 < capacity(m); ++k) m->slots[k] = m->slots[k + 1];
    m->slots.back() = nullptr;
    return p;
}

// Slot insertion: the playlist goes to slot i and the slots from i up to the
// highest free slot above it move up by one (normally the free last slot).
// When no slot at or above i is free, one slot is appended first, so an
// occupied slot is never overwritten.
bool insertAt(PlaylistManager* m, int i, Playlist* p) {
    // The search runs from the top, so gaps lower down survive: inserting P at 0 into [A, -, B, -]
    // uses slot 3 and gives [P, A, -, B].
    int hole = capacity(m) - 1;
    while (hole >= i && m->slots[hole] != nullptr) --hole;
    if (hole < i) {
        try {
            m->slots.push_back(nullptr);
        } catch (const std::bad_alloc&) {
            return false;
        }
        hole = capacity(m) - 1;
    }
    // Copies from the hole downwards, so each slot is read before it is overwritten. When the hole
    // is slot i itself nothing moves.
    for (int k = hole; k > i; --k) m->slots[k] = m->slots[k - 1];
    m->slots[i] = p;
    return true;
}

}  // namespace

PlaylistManager* playlistManagerNew() {
    auto* m = new (std::nothrow) PlaylistManager();
    if (!m) return nullptr;
    m->view = static_cast<PlaylistViewState*>(calloc(1, sizeof(PlaylistViewState)));
    bool ok = m->view != nullptr;
    if (ok) {
        try {
            m->slots.assign(kFirstSlots, nullptr);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) {
        free(m->view);
        delete m;
        return nullptr;
    }
    // calloc has zeroed the page words, but 0 is a valid slot number, so "none" has to be written
    // as -1.
    m->view->selected = -1;
    m->view->playing = -1;
    m->view->followed = -2;
    return m;
}

void playlistManagerFree(PlaylistManager* manager) {
    if (!manager) return;
    manager->lock.lock();
    // Playlists go before the manager because their `library` points into it. Empty slots are
    // passed on as null, so playlistFree has to accept null.
    for (int i = capacity(manager) - 1; i >= 0; --i) playlistFree(manager->slots[i]);
    manager->slots.clear();
    free(manager->view);
    // A mutex must not be destroyed while held, so it is released before the delete.
    manager->lock.unlock();
    delete manager;
}

bool playlistManagerLock(PlaylistManager* manager) {
    if (!manager) return false;
    manager->lock.lock();
    return true;
}

void playlistManagerUnlock(PlaylistManager* manager) {
    if (manager) manager->lock.unlock();
}

int playlistManagerCapacity(PlaylistManager* manager) {
    if (!manager) return 0;
    Guard g(manager->lock);
    return capacity(manager);
}

Playlist* playlistManagerFind(PlaylistManager* manager, const char* name) {
    if (!manager || !name) return nullptr;
    Guard g(manager->lock);
    for (Playlist* p : manager->slots) {
        if (!p) continue;
        // The name can be changed under the playlist's own lock, so that lock is held for the
        // comparison, taken after the manager's as the lock order asks.
        std::lock_guard<std::recursive_mutex> pg(p->lock);
        if (textEqualFold(p->name, name)) return p;
    }
    return nullptr;
}

int playlistManagerGetTotal(PlaylistManager* manager) {
    if (!manager) return 0;
    Guard g(manager->lock);
    int n = 0;
    for (Playlist* p : manager->slots) n += (p != nullptr);
    return n;
}

int playlistManagerNext(PlaylistManager* manager, int index) {
    if (!manager) return -1;
    Guard g(manager->lock);
    // An index below -1 starts at slot 0, just as -1 does.
    for (int i = index < -1 ? 0 : index + 1; i < capacity(manager); ++i)
        if (manager->slots[i]) return i;
    return -1;
}

int playlistManagerFirst(PlaylistManager* manager) {
    return playlistManagerNext(manager, -1);
}

int playlistManagerPrev(PlaylistManager* manager, int index) {
    if (!manager) return -1;
    Guard g(manager->lock);
    // An index past the end is brought down to the capacity: with 16 slots, 100 starts the search
    // at slot 15.
    for (int i = (index > capacity(manager) ? capacity(manager) : index) - 1; i >= 0; --i)
        if (manager->slots[i]) return i;
    return -1;
}

Playlist* playlistManagerGet(PlaylistManager* manager, int index) {
    if (!manager) return nullptr;
    Guard g(manager->lock);
    return index >= 0 && index < capacity(manager) ? manager->slots[index] : nullptr;
}

int playlistManagerIndexOf(PlaylistManager* manager, Playlist* playlist) {
    if (!manager || !playlist) return -1;
    Guard g(manager->lock);
    for (int i = 0; i < capacity(manager); ++i)
        if (manager->slots[i] == playlist) return i;
    return -1;
}

Playlist* playlistManagerCreate(PlaylistManager* manager, const char* name) {
    if (!manager || !name || !*name) return nullptr;
    Guard g(manager->lock);
    // The lock is held from this lookup until the new playlist has its slot, so two threads
    // creating the same name end up with one playlist.
    if (Playlist* existing = playlistManagerFind(manager, name)) return existing;
    Playlist* p = playlistNew(name);
    if (!p) return nullptr;
    // Set before the playlist becomes reachable through a slot, so that its very first add already
    // counts towards the library's limit.
    p->library = &manager->count;
    for (Playlist*& s : manager->slots) {
        if (!s) {
            s = p;
            return p;
        }
    }
    try {
        manager->slots.push_back(p);
    } catch (const std::bad_alloc&) {
        playlistFree(p);
        return nullptr;
    }
    return p;
}

void playlistManagerSetTagStore(PlaylistManager* manager, TrackTagStore* store) {
    if (!manager) return;
    Guard g(manager->lock);
    // Playlists hold a pointer to `count`, not a copy, so those created earlier see the store too.
    manager->count.store = store;
}

void playlistManagerSetFullNotice(PlaylistManager* manager, LibraryFullFn fn, void* user) {
    if (!manager) return;
    Guard g(manager->lock);
    manager->count.full = fn;
    manager->count.user = user;
}

int playlistManagerMove(PlaylistManager* manager, int from, int to) {
    if (from == to) return 1;
    if (!manager) return 0;
    Guard g(manager->lock);
    int cap = capacity(manager);
    if (from < 0 || from >= cap || !manager->slots[from] || to < 0 || to >= cap) return 0;
    // `to` is a position in the array after the gap has closed: moving slot 0 of [A, B, C, -] to 2
    // first gives [B, C, -, -], then [B, C, A, -].
    Playlist* p = takeOut(manager, from);
    if (!insertAt(manager, to, p)) {
        insertAt(manager, from, p);  // no memory to grow: put it back
        return 0;
    }
    return capacity(manager);
}

bool playlistManagerSwap(PlaylistManager* manager, int a, int b) {
    if (a == b) return true;
    if (!manager) return false;
    Guard g(manager->lock);
    int cap = capacity(manager);
    if (a < 0 || b < 0 || a >= cap || b >= cap || !manager->slots[a] || !manager->slots[b])
        return false;
    // Taking both out and inserting the higher one at the lower index and the
    // other at the higher index comes down to exchanging the two slots.
    std::swap(manager->slots[a], manager->slots[b]);
    return true;
}

bool playlistManagerDelete(PlaylistManager* manager, Playlist* playlist) {
    if (!manager || !playlist) return false;
    Guard g(manager->lock);
    // Looking the pointer up first means a playlist that is not in this manager is never freed
    // here. Later slot numbers drop by one, while the numbers in manager->view stay as they were.
    int i = playlistManagerIndexOf(manager, playlist);
    if (i < 0) return false;
    playlistFree(takeOut(manager, i));
    return true;
}

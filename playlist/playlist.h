// Playlists: ordered lists of tracks under their own recursive lock.
//
// Tracks are kept in an array of entry pointers: appends and indexed access
// are constant time and entry pointers stay valid until the entry is removed.
// Entries, their paths and their first titles and options live in the
// playlist's arena, without an allocation header each; a removed entry's
// block is given back when the playlist is cleared or freed.
// Every operation locks the playlist for its own duration; callers that need
// a sequence to be atomic hold playlistLock around it. Lock order: manager,
// then playlist, then tag store.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "playlist/path_hash.h"
#include "playlist/text.h"
#include "playlist/text_arena.h"

struct TrackTagStore;

/** Per-playlist view state kept by the pages. */
struct PlaylistViewState {
    int32_t pageWords[200];  // named by the pages that use them; zero at creation
    int32_t selected;        // highlighted track, -1 none (manager: the displayed playlist)
    int32_t playing;         // track being or last played, -1 none
    int32_t followed;        // track the metadata page follows; -2 at creation
};

struct TrackEntry {
    char* path;        // never null; stored in the same block as the entry
    char* title;       // owned or null
    char* options;     // owned or null: extra media options for this track
    uint32_t hash;     // the track's key: pathHash(path), unless another path of the
                       // library has that (tag_store.h)
    uint8_t heapText;  // bit 0: title, bit 1: options are heap blocks (else in the arena)
};

/** Tracks the playlists of one library may hold together: one limit for
 *  the whole library, so that whatever it saves reads back whole. */
constexpr int kLibraryMaxTracks = 1000000;

/** Called once when an add is refused because the library is full (again
 *  after the library had room once more). Any thread, under the lock of the
 *  playlist that refused. */
using LibraryFullFn = void (*)(void* user, int limit);

struct Playlist;

/** The tracks other threads add to a library while one thread reads its
 *  file into it: what a save must add to the file when that read stops
 *  short. */
struct LibraryAddNotes {
    std::atomic<bool> on{false};
    std::mutex lock;         // a leaf: taken under a playlist's lock
    std::thread::id reader;  // adds of this thread are the read itself
    std::vector<std::pair<Playlist*, TrackEntry*>> added;
};

/** What the playlists of one library share: their track count and its
 *  limit, the tag store that gives their entries their keys, and the notes
 *  of adds made during a read of its file. */
struct LibraryCount {
    TrackTagStore* store = nullptr;  // null: entries are keyed by pathHash alone
    std::atomic<int> tracks{0};
    int limit = kLibraryMaxTracks;
    LibraryFullFn full = nullptr;
    void* user = nullptr;
    std::atomic<bool> said{false};
    LibraryAddNotes notes;
};

struct Playlist {
    std::recursive_mutex lock;
    LibraryCount* library = nullptr;  // the count of the library holding it; null: one of its own
    std::vector<TrackEntry*> tracks;  // play order
    char name[kTextMax + 3];
    PlaylistViewState* view;
    uint32_t coverHash;  // track whose artwork stands for the playlist, 0 none
    TextArena arena;     // the entries and their first texts, under `lock`
};

/** Fields of playlistSearchBy and playlistSort besides the TagIds. */
constexpr int kFieldTitle = 0;
constexpr int kFieldPath = 20;

/** A new empty playlist named `name` (cut at 2080 bytes), or null. */
Playlist* playlistNew(const char* name);
/** Frees every entry, the view state and the playlist. */
void playlistFree(Playlist* playlist);
/** Takes / releases the lock (recursive). Lock is false for a null playlist. */
bool playlistLock(Playlist* playlist);
void playlistUnlock(Playlist* playlist);

/** Appends a track (path copied, no title or options). Returns its index;
 *  -1 when out of memory, the playlist's library is full, or the path is
 *  null, empty or longer than kPathMax - 1 bytes (the system would refuse it
 *  too). */
int playlistAdd(Playlist* playlist, const char* path);
/** As playlistAdd with the path's hashes taken already (pathHashes(path)),
 *  as a big load takes them ahead of its adds. */
int playlistAddHashed(Playlist* playlist, const char* path, PathHashes hashes);
/** The key entries of this path get in this playlist (as playlistAdd gives
 *  it): for a playlist of a library the key its tag store knows for the path
 *  (0 when the path is in none of its playlists), else pathHash(path). */
uint32_t playlistKeyOf(Playlist* playlist, const char* path);
/** True when the playlist belongs to a library that holds its limit of
 *  tracks: no add succeeds. */
bool playlistLibraryFull(Playlist* playlist);
/** Number of tracks; 0 for a null playlist. */
int playlistGetCount(Playlist* playlist);
/** The entry at index (borrowed; valid until removed), or null. Its path and
 *  hash never change; read title and options through the getters or while
 *  holding playlistLock, since another thread may replace them. */
TrackEntry* playlistGetTrack(Playlist* playlist, int index);
/** Sets the title. With overwrite false an existing title is kept (true).
 *  False for a bad index or a null title. */
bool playlistSetTitle(Playlist* playlist, int index, const char* title, bool overwrite);
/** Copies the title into buffer (empty when none or a bad index). */
char* playlistGetTitle(Playlist* playlist, int index, char* buffer, size_t len);
/** As playlistSetTitle for the media options; false for null options. */
bool playlistSetOptions(Playlist* playlist, int index, const char* options, bool overwrite);
/** Copies the options; true when the entry has some. */
bool playlistGetOptions(Playlist* playlist, int index, char* buffer, size_t len);
/** Copies the path (empty for a bad index: callers iterate until empty). */
char* playlistGetPath(Playlist* playlist, int index, char* buffer, size_t len);
/** Renames; false for a null or empty name. */
bool playlistSetName(Playlist* playlist, const char* name);
char* playlistGetName(Playlist* playlist, char* buffer, size_t len);
/** Hash of the entry at index; 0 for a bad index. */
uint32_t playlistGetHash(Playlist* playlist, int index);
/** Index of the first entry with this hash, -1 when none. */
int playlistHashToIndex(Playlist* playlist, uint32_t hash);
/** As playlistHashToIndex, looking from index start on (-1 also for hash 0
 *  or a start outside the list). Used to find a track by its id. */
int playlistHashToIndexFrom(Playlist* playlist, uint32_t hash, int start);
/** Moves one track to index `to`; the others keep their order. False for
 *  indices out of range. */
bool playlistMove(Playlist* playlist, int from, int to);
/** Removes and frees the entry at index; true on success. */
bool playlistRemove(Playlist* playlist, int index);
/** Counts the entries whose path cannot be opened for reading as a local
 *  file (URLs count as missing); removes them when `remove`. */
int playlistPrune(Playlist* playlist, bool remove);
/** Removes every entry; name, view state and cover hash stay. */
void playlistClear(Playlist* playlist);

/** Free-text search from index start: titles, then paths, then the artist,
 *  album, genre, description, date and length tags, each pass to the end of
 *  the list; the first pass that matches wins. ASCII case is ignored.
 *  Returns the index or -1 (also for a start outside 0..count-1). Takes the
 *  playlist lock, then the store lock. */
int playlistSearch(Playlist* playlist, TrackTagStore* store, const char* text, int start);
/** Search of one field: kFieldPath, kFieldTitle or a TagId. */
int playlistSearchBy(Playlist* playlist, TrackTagStore* store, int field, const char* text,
                     int start);
/** Sorts by kFieldPath, kFieldTitle (the path stands in for a missing title)
 *  or a TagId; direction 1 ascending, 2 descending. Entries without the tag
 *  go to the end in both directions. Not stable. */
void playlistSort(Playlist* playlist, TrackTagStore* store, int field, int direction);

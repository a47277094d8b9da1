// The playlist manager: the library's named playlists in numbered slots.
//
// Slot numbers are the playlist identifiers used everywhere. The slot array
// starts at 16, grows by one when a new playlist finds no free slot and never
// shrinks; a slot may be empty. Lock order: manager, then playlist, then tag
// store.
#pragma once

#include <mutex>
#include <vector>

#include "playlist/playlist.h"

struct PlaylistManager {
    std::recursive_mutex lock;
    std::vector<Playlist*> slots;  // capacity == slots.size()
    PlaylistViewState* view;       // selected: the playlist shown by the playlist pages
    LibraryCount count;            // the tracks of all its playlists, and their limit
};

/** A manager with 16 empty slots, or null. */
PlaylistManager* playlistManagerNew();
/** Frees every playlist, last slot first, then the manager. */
void playlistManagerFree(PlaylistManager* manager);
bool playlistManagerLock(PlaylistManager* manager);
void playlistManagerUnlock(PlaylistManager* manager);
/** Number of slots. */
int playlistManagerCapacity(PlaylistManager* manager);
/** Lowest-slot playlist whose name equals `name` ignoring ASCII case; null
 *  when none or name is null. */
Playlist* playlistManagerFind(PlaylistManager* manager, const char* name);
/** Number of occupied slots. */
int playlistManagerGetTotal(PlaylistManager* manager);
/** Lowest occupied slot, -1 when none. */
int playlistManagerFirst(PlaylistManager* manager);
/** Lowest occupied slot above index (-1 gives the first), -1 when none. */
int playlistManagerNext(PlaylistManager* manager, int index);
/** Highest occupied slot below index, -1 when none. */
int playlistManagerPrev(PlaylistManager* manager, int index);
/** The playlist in slot index, null for an empty or invalid slot. */
Playlist* playlistManagerGet(PlaylistManager* manager, int index);
/** Slot holding playlist, -1 when none. */
int playlistManagerIndexOf(PlaylistManager* manager, Playlist* playlist);
/** Find-or-create ignoring ASCII case: an existing playlist of that name, or a
 *  new one in the lowest empty slot (a new slot when none is empty). Null
 *  when out of memory or name is null or empty. */
Playlist* playlistManagerCreate(PlaylistManager* manager, const char* name);
/** The tag store whose keys the library's entries take (tag_store.h):
 *  set before any playlist fills. */
void playlistManagerSetTagStore(PlaylistManager* manager, TrackTagStore* store);
/** Sets who is told when an add is refused because the library holds
 *  count.limit tracks (kLibraryMaxTracks). Before any playlist fills. */
void playlistManagerSetFullNotice(PlaylistManager* manager, LibraryFullFn fn, void* user);
/** Moves the playlist of slot `from` to slot `to` (closing the gap at from,
 *  opening one at to). Returns the capacity afterwards; 1 when from == to;
 *  0 for an empty or invalid from or a to outside 0..capacity-1. */
int playlistManagerMove(PlaylistManager* manager, int from, int to);
/** Exchanges the playlists of two occupied slots; true on success. */
bool playlistManagerSwap(PlaylistManager* manager, int a, int b);
/** Frees playlist and moves the later slots down by one. True when found. */
bool playlistManagerDelete(PlaylistManager* manager, Playlist* playlist);

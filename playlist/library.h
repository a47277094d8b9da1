// The library file "qrbplaylist.m3u8": restored at start-up into the root
// playlist "qrbplaylist", written back at exit.
#pragma once

struct PlaylistLoad;
struct PlaylistManager;
struct TrackTagStore;

constexpr const char kLibraryFileName[] = "qrbplaylist.m3u8";
constexpr const char kRootPlaylistName[] = "qrbplaylist";

/** Creates (or finds) the root playlist and gives it its exact name.
 *  Returns its slot (the first displayed playlist), -1 when out of memory. */
int libraryCreateRoot(PlaylistManager* manager);

struct LibraryRestore {
    int tracks;     // tracks read; 0 when the file is missing or unreadable
    int displayed;  // slot of the playlist to display from index 0
};

/** Reads the library file at path into the root playlist in slot rootSlot
 *  (and the playlists its #EXTPYL lines name). When the root playlist is then
 *  empty while other playlists exist, it is deleted and the first playlist is
 *  displayed instead. The caller points the Playlist page at `displayed` and
 *  shows the media controls when tracks > 0, else the page launcher. The
 *  read keeps within `load`'s budget (null: a default one of its own). */
LibraryRestore libraryRestore(PlaylistManager* manager, TrackTagStore* store, int rootSlot,
                              const char* path, PlaylistLoad* load = nullptr);

/** The step libraryRestore ends with: when the root playlist in rootSlot is
 *  empty while other playlists exist, it is deleted. Returns the slot to
 *  display (rootSlot, or the first playlist's once the root is gone). */
int libraryDropEmptyRoot(PlaylistManager* manager, int rootSlot);

/** Writes the whole library to path when the first occupied slot's playlist
 *  holds at least one track; otherwise writes nothing and the old file stays.
 *  The old file is replaced only by a complete new one. Returns the tracks
 *  written, 0 when nothing was to be saved, -1 when the save failed (the old
 *  file is then unchanged). */
int librarySave(PlaylistManager* manager, TrackTagStore* store, const char* path);

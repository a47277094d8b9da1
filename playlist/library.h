// The library file "qrbplaylist.m3u8": restored at start-up into the root
// playlist "qrbplaylist", written back at exit.
#pragma once

#include <string>

struct PlaylistLoad;
struct PlaylistManager;
struct TrackTagStore;

constexpr const char kLibraryFileName[] = "qrbplaylist.m3u8";
constexpr const char kRootPlaylistName[] = "qrbplaylist";

/** Creates (or finds) the root playlist and gives it its exact name.
 *  Returns its slot (the first displayed playlist), -1 when out of memory. */
int libraryCreateRoot(PlaylistManager* manager);

/** What exit does with the library file. */
enum LibraryKeep : int {
    kLibraryReplace = 0,  // it is replaced by the library in memory (or made)
    kLibraryReadOnly,     // the user froze it: this run's changes are not saved
    kLibraryUnread,       // it was not read whole: this run's library is saved aside
    kLibraryUnfinished,   // a quit stopped its reading: nothing is saved
};

struct LibraryRestore {
    int tracks;        // tracks read; 0 when the file is missing or unreadable
    int displayed;     // slot of the playlist to display from index 0
    LibraryKeep keep;  // what exit may do with the file
    std::string why;   // the reason when keep is not kLibraryReplace
};

/** Reads the library file at path into the root playlist in slot rootSlot
 *  (and the playlists its #EXTPYL lines name). When the root playlist is then
 *  empty while other playlists exist, it is deleted and the first playlist is
 *  displayed instead. The caller points the Playlist page at `displayed` and
 *  shows the media controls when tracks > 0, else the page launcher. The
 *  read keeps within `load`'s budget (null: a default one of its own). A
 *  file that exists but could not be read, or was read only in part, is
 *  marked kLibraryUnread; a read-only one kLibraryReadOnly. */
LibraryRestore libraryRestore(PlaylistManager* manager, TrackTagStore* store, int rootSlot,
                              const char* path, PlaylistLoad* load = nullptr);

/** Where a run's library goes when the library file at path must not be
 *  replaced: "<name>-not-replaced.m3u8" beside it. */
std::string libraryAsidePath(const char* path);

constexpr int kLibrarySaveFailed = -1;   // a step of the write failed
constexpr int kLibrarySaveRefused = -2;  // the file is read-only or not a file

/** Writes the whole library to path, every playlist (empty ones too), unless
 *  there is nothing to keep: no file at path and a library of only an empty
 *  root playlist. The old file is replaced only by a complete new one, and
 *  never when it is read-only or not a regular file. Returns the tracks
 *  written (0 also when nothing was to be saved), kLibrarySaveFailed or
 *  kLibrarySaveRefused; `error` (may be null) gets the errno of a failure. */
int librarySave(PlaylistManager* manager, TrackTagStore* store, const char* path,
                int* error = nullptr);

/** As librarySave, but writes only a library that holds more than an empty
 *  root playlist, so that an earlier run's file there is not emptied. */
int librarySaveAside(PlaylistManager* manager, TrackTagStore* store, const char* path,
                     int* error = nullptr);

/** After a read of the library file at path that a quit stopped: the file
 *  keeps every byte it held, and the tracks other threads added to the
 *  library while it was read (those still there) are added at its end,
 *  under #EXTPYL lines naming their playlists, so that the next start has
 *  both. Returns the tracks added (0: the file is left untouched),
 *  kLibrarySaveFailed or kLibrarySaveRefused; `error` (may be null) gets
 *  the errno of a failure. */
int librarySaveNoted(PlaylistManager* manager, TrackTagStore* store, const char* path,
                     int* error = nullptr);
